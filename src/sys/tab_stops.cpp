/*
 * Rebuilds a text with blanks for tabs, tracking the output column.
 */
#include "sys/tab_stops.h"

namespace gzt {

void ExpandTabs(std::string& text) {
  if (text.find('\t') == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + kTabWidth);
  size_t column = 0;
  for (char ch : text) {
    if (ch == '\t') {
      // At column 10 this gives 8 - 2 = 6 blanks; at 8, a full 8.
      out.append(kTabWidth - column % kTabWidth, ' ');
      column += kTabWidth - column % kTabWidth;
      continue;
    }
    out.push_back(ch);
    column = ch == '\r' || ch == '\n' ? 0 : column + 1;
  }
  text.swap(out);
}

}  // namespace gzt
