// The seven style commands.
#pragma once
#include <string>

#include "config/news_config.h"
#include "kit/kit.h"

namespace gzt {

// Sets the configuration's style and confirms it with a half-second notice.
void SelectStyle(Kit& kit, NewsConfig& config, int style, const std::string& displayName);

}  // namespace gzt
