// Text files the Sysop brings from the host system into the editor (Import
// Text): they may end lines in LF alone, be written in UTF-8 and hold tabs,
// while the editor and the news file hold code page 437 with CR LF line ends
// and the bulletins have no tab stops.
#pragma once
#include <string>

namespace gzt {

// True when text holds characters beyond ASCII in well-formed UTF-8, more of
// them than bytes that are not UTF-8 (so plain ASCII and code page 437 texts
// are not UTF-8 here, and a UTF-8 text with a stray Latin-1 byte still is).
bool LooksLikeUtf8(const std::string& text);

// A file that no text editor wrote: it holds a NUL byte.
bool IsPlainlyBinary(const std::string& bytes);

// One UTF-8 text as code page 437, by iconv's UTF-8 to CP437//TRANSLIT in
// the C locale (so the result does not depend on the Sysop's locale):
// characters code page 437 lacks become their look-alikes (typographic
// quotes plain quotes, dashes hyphens, an ellipsis three dots) and "?" where
// even that has nothing; a byte that is not well-formed UTF-8 becomes "?".
// A no-break space (U+00A0) becomes a blank, never byte 0xFF.
std::string Utf8TextToCp437(const std::string& utf8);

// The editor's form of a host text: a UTF-8 text (with or without a byte
// order mark) becomes code page 437 as above; every LF not preceded by CR
// gets a CR before it; every tab becomes blanks to the next multiple of 8
// columns; a byte 0xFF (the no-break space of a code page 437 text, and the
// telnet command byte) becomes a blank. Other bytes, a lone CR included, stay
// as they are.
std::string HostTextToEditorText(const std::string& text);

}  // namespace gzt
