// Tabs as blanks: a text that reaches a bulletin or the editor holds no tab
// byte, since every terminal would put the next character at its own tab
// stop and move a frame's right edge.
#pragma once
#include <string>

namespace gzt {

constexpr int kTabWidth = 8;

// Every tab becomes the blanks up to the next multiple of 8 columns, counted
// from the start of its line (a line starts after CR or LF); one byte is one
// column. A text without tabs is left as it is.
void ExpandTabs(std::string& text);

}  // namespace gzt
