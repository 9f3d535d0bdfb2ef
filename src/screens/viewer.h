// Viewing the output files: the ANSI or ASCII file listed through the
// console device, one screen page at a time.
#pragma once
#include <string>

#include "config/news_config.h"
#include "kit/console.h"
#include "kit/kit.h"

namespace gzt {

// Lists outputPath + ansiFileName, starting one row down.
void ViewAnsiFile(Kit& kit, const NewsConfig& config);
// Lists outputPath + asciiFileName from the top row.
void ViewAsciiFile(Kit& kit, const NewsConfig& config);
// Copies the file to the console line by line with "-More-" after every 24
// counted lines; returns true (stopped) after Esc at the pause or when the
// file does not exist.
bool ViewFile(Kit& kit, const std::string& fileName, Console& device);

// True for a line that continues a marquee row: a cursor-forward sequence
// directly followed by another escape sequence. Such a line puts its blocks
// on the screen row already counted.
bool IsContinuationLine(const std::string& line);

}  // namespace gzt
