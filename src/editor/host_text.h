// Text files the Sysop brings from the host system into the editor (Import
// Text): they may end lines in LF alone and may be written in UTF-8, while the
// editor and the news file hold code page 437 with CR LF line ends.
#pragma once
#include <string>

namespace gzt {

// True when text is well-formed UTF-8 and holds at least one character
// beyond ASCII (so plain ASCII and code page 437 texts are not UTF-8 here).
bool LooksLikeUtf8(const std::string& text);

// The editor's form of a host text: a UTF-8 text (with or without a byte
// order mark) becomes code page 437, characters without a code page 437 form
// becoming "?"; every LF not preceded by CR gets a CR before it. Other
// bytes, a lone CR included, stay as they are.
std::string HostTextToEditorText(const std::string& text);

}  // namespace gzt
