// Text from files, the environment or the command line made safe to show in
// a message on a terminal: no byte of it can start an escape sequence.
#pragma once
#include <string>

namespace gzt {

// The bytes with every control byte (0x00-0x1F, 0x7F), every C1 control
// (U+0080-U+009F in UTF-8) and every byte that is not part of well-formed
// UTF-8 written as \xNN (two lower-case hex digits); the rest unchanged.
std::string Printable(const std::string& bytes);

}  // namespace gzt
