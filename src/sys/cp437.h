// Code page 437 <-> Unicode, by the standard table in which 0x01-0x1F are the
// PC glyphs (☺☻♥...) and 0x7F is ⌂.
#pragma once
#include <cstdint>
#include <string>

namespace gzt {

char32_t Cp437ToUnicode(uint8_t ch);
// The code page 437 byte of a Unicode character, or -1 when it has none.
// Plain ASCII 0x00-0x7F maps to itself.
int UnicodeToCp437(char32_t u);
// A code page 437 byte string as UTF-8 (every byte, controls included, as its glyph).
std::string Cp437ToUtf8(const std::string& bytes);
// The program's one rule for UTF-8 (RFC 3629): the length (1-4) of the
// well-formed sequence at s[i], storing its character in *u; 0 when none
// starts there (a stray continuation byte, an overlong form, a surrogate,
// a value above U+10FFFF, a cut-off sequence).
size_t Utf8SequenceAt(const std::string& s, size_t i, char32_t* u);
// A UTF-8 string as code page 437 by the table above; characters without a
// form become '?'. Bytes that are not well-formed UTF-8 are kept as they are.
std::string Utf8ToCp437(const std::string& utf8);
void AppendUtf8(std::string& out, char32_t u);

}  // namespace gzt
