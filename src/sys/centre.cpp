/*
 * Pads text with blanks on both sides; width counts bytes, and the string-returning form relies on
 * the appending one.
 */
#include "sys/centre.h"

namespace gzt {

std::string Centre(const std::string& text, int width) {
  std::string out;
  AppendCentred(&out, text, width);
  return out;
}

void AppendCentred(std::string* out, std::string_view text, int width) {
  const int len = static_cast<int>(text.size());
  // Halving rounds down, so an odd blank goes after: 5 bytes in width 10 get 2 before, 3 after.
  const int before = len >= width ? 0 : (width - len) / 2;
  out->append(static_cast<size_t>(before), ' ');
  out->append(text);
  if (len < width) out->append(static_cast<size_t>(width - len - before), ' ');
}

}  // namespace gzt
