// Writing the ANSI and the ASCII bulletin files from the news file.
#pragma once
#include <string>

#include "config/news_config.h"
#include "bulletin/style_template.h"
#include "sys/program_exit.h"

namespace gzt {

// Both output files anew from the whole news file, in the configured style,
// text centred or left-justified. Each file is written to a temporary file
// beside it and renamed over it once complete, so the BBS never shows a half
// bulletin and a failed rebuild leaves the previous files as they were.
// Reads the news file as the index does. I/O failures stop the program; an
// output file that cannot be made at all throws OutputFileError.
enum class RebuildOutcome { Built, EmptyNewsFile };
struct OutputFileError : ProgramExit {};
RebuildOutcome RebuildOutputFiles(StyleTemplate& tpl, const NewsConfig& config, bool centerText);

// A text line laid out in 73 columns.
std::string JustifyLine(const std::string& line, bool centred);

}  // namespace gzt
