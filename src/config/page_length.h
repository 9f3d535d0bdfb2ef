// The page length of page-fit: the rows a BBS shows between two pauses.
//
// gzt.cnf keeps it after the file's 0x1A end mark, where every reader of the
// sixteen lines stops (an older Gazetron among them: it reads lines past the
// sixteenth as further groups of control codes), as the line
// "PageLength=" and the number, CR LF. A file without it, and a value that
// is not a number of 0 to kPageLengthMax, read as 0 (off); with 0 nothing is
// written there and the file holds its sixteen lines alone.
#pragma once
#include <optional>
#include <string>

#include "config/news_config.h"

namespace gzt {

constexpr int kPageLengthMax = 255;
constexpr size_t kPageLengthWidth = 3;  // digits of the Setup field

// A page length as typed: blanks around it are dropped, empty is 0; nothing
// for anything but a number of 0 to kPageLengthMax.
std::optional<int> ParsePageLength(const std::string& text);

// The page length as Setup shows it: empty for 0 (off).
std::string PageLengthText(int pageLength);

// What follows the sixteen lines of gzt.cnf: empty when the page length is 0,
// else 0x1A and the "PageLength=" line.
std::string ConfigTailBytes(const NewsConfig& config);

// The page length from the bytes of a whole gzt.cnf: from the first line
// "PageLength=<n>" after its first 0x1A; 0 without one.
int PageLengthFromConfigBytes(const std::string& bytes);

}  // namespace gzt
