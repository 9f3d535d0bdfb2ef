/*
 * A bad headline is refused with a reason, while a text line is never refused, only split and
 * padded.
 */
#include "store/message_checks.h"

#include "store/news_file.h"

namespace gzt {

namespace {

struct RefusedByte {
  char byte;
  const char* name;
};
const RefusedByte kRefusedInHeadline[] = {
    {'\r', "a line break (CR)"},
    {'\n', "a line break (LF)"},
    {'\x1A', "an end-of-file byte (0x1A)"},
    {'\0', "a NUL byte"},
};

}  // namespace

std::string HeadlineProblem(const std::string& headline) {
  // Table order decides: "a\nb\r" is reported for its CR.
  for (const RefusedByte& r : kRefusedInHeadline)
    if (headline.find(r.byte) != std::string::npos) return std::string("the headline holds ") + r.name;
  return std::string();
}

void AppendStoredTextLines(const std::string& line, std::vector<std::string>& out) {
  size_t at = 0;
  // An empty line yields one empty piece, and "a\n" yields "a" and "".
  for (;;) {
    const size_t lf = line.find('\n', at);
    std::string piece = line.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
    // Tested per piece, as a split can expose a marker line.
    if (piece == kMessageMarker) piece += ' ';
    out.push_back(std::move(piece));
    if (lf == std::string::npos) return;
    at = lf + 1;
  }
}

}  // namespace gzt
