// The centring rule every part of the program shares, screen or file.
#pragma once
#include <string>
#include <string_view>

namespace gzt {

// (w - len) / 2 blanks before, blanks after up to w; a text of w or more
// characters is returned unchanged.
std::string Centre(const std::string& text, int width);
// The same, appended to out (no string of its own: for lines drawn on
// every key).
void AppendCentred(std::string* out, std::string_view text, int width);

}  // namespace gzt
