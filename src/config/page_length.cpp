/*
 * Turns the page length into its Setup text and its line in gzt.cnf, and back. Typed text and file
 * text go through the same ParsePageLength, so both keep one range.
 */
#include "config/page_length.h"

namespace gzt {

namespace {
const std::string kKey = "PageLength=";
constexpr char kEndMark = '\x1A';

std::string Trimmed(const std::string& s) {
  const size_t from = s.find_first_not_of(' ');
  if (from == std::string::npos) return "";
  return s.substr(from, s.find_last_not_of(' ') - from + 1);
}
}  // namespace

std::optional<int> ParsePageLength(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return 0;
  // Checked before the arithmetic: three digits reach 999 at most, so value cannot overflow.
  // Leading zeros count, so "0012" is refused.
  if (t.size() > kPageLengthWidth) return std::nullopt;
  int value = 0;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  if (value > kPageLengthMax) return std::nullopt;
  return value;
}

std::string PageLengthText(int pageLength) { return pageLength > 0 ? std::to_string(pageLength) : ""; }

std::string ConfigTailBytes(const NewsConfig& config) {
  if (config.pageLength <= 0) return "";
  return std::string(1, kEndMark) + kKey + std::to_string(config.pageLength) + "\r\n";
}

int PageLengthFromConfigBytes(const std::string& bytes) {
  const size_t mark = bytes.find(kEndMark);
  if (mark == std::string::npos) return 0;
  size_t at = mark + 1;
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    // The first line with the key decides; a bad number there reads as 0 and later lines are not
    // tried.
    if (line.compare(0, kKey.size(), kKey) == 0) return ParsePageLength(line.substr(kKey.size())).value_or(0);
    // After CR LF this lands on the LF, which gives one empty line that matches no key.
    at = end + 1;
  }
  return 0;
}

}  // namespace gzt
