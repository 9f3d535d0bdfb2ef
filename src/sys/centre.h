// The centring rule every part of the program shares, screen or file.
#pragma once
#include <string>

namespace gzt {

// (w - len) / 2 blanks before, blanks after up to w; a text of w or more
// characters is returned unchanged.
std::string Centre(const std::string& text, int width);

}  // namespace gzt
