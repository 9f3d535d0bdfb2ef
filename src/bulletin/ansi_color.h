// The ANSI escape string of every PC text attribute, and the reset.
#pragma once
#include <array>
#include <string>

#include "sys/text_attr.h"

namespace gzt {

// ESC "[0m": ends every frame, date, headline and text line of the ANSI file.
constexpr char kAnsiReset[] = "\x1b[0m";

// ESC "[0" [";5" for blink] ";4" background "m" ESC "[" ["1;"] "3" foreground "m":
// each code starts from a reset, so it sets the whole colour.
const std::array<std::string, 256>& AnsiColorTable();
const std::string& AnsiColorCode(TextAttr attr);

}  // namespace gzt
