/*
 * Turns readable fixture text into file bytes, and converts between such bytes and lists of lines.
 */
#include "support/fixture_text.h"

#include "sys/cp437.h"
#include "support/test_env.h"

namespace gzt::test {

std::string DecodeTextFixture(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    // A last line without a newline still gets its CR LF; start then lies past the end and the
    // loop stops.
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(start, nl - start);
    // A fixture cannot hold the letters ESC as plain text, since each occurrence is replaced.
    for (size_t p; (p = line.find("ESC")) != std::string::npos;) line.replace(p, 3, "\x1b");
    out += Utf8ToCp437(line) + "\r\n";
    start = nl + 1;
  }
  return out;
}

std::string TextFixture(const std::string& name) { return DecodeTextFixture(Fixture(name)); }

// "a\r\nb" and "a\r\nb\r\n" both give a and b, so JoinCrLf gives back only the second form
// exactly.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace gzt::test
