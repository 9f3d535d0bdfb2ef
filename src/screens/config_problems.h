#pragma once
#include "config/news_config.h"
#include "kit/kit.h"

namespace gzt {

// At start: each unusable value of gzt.cnf on row 1, saying which default is
// used instead, with a beep; the Sysop presses a key to go on.
void ShowConfigProblems(Kit& kit, const NewsConfig& config);

}  // namespace gzt
