// Writing the ANSI and the ASCII bulletin files from the news file.
#pragma once
#include <string>

#include "config/news_config.h"
#include "output/style_template.h"
#include "screen/kit.h"

namespace gzt {

// Both output files anew from the whole news file, in the configured style,
// text centred or left-justified. Each file is written to a temporary file
// beside it and renamed over it once complete, so the BBS never shows a half
// bulletin and a failed rebuild leaves the previous files as they were.
void RebuildOutputFiles(Kit& kit, StyleTemplate& tpl, const NewsConfig& config, bool centerText);

// A text line laid out in 73 columns.
std::string JustifyLine(const std::string& line, bool centred);

}  // namespace gzt
