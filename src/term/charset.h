// The locale's character set on the terminal: what each code page 437 byte
// is sent as, and typed bytes back to UTF-8 for the key parser. Conversions
// go through iconv, from the codeset the locale names (nl_langinfo(CODESET)),
// so a Latin-1 or KOI8-R terminal shows the letters it has; only what the
// charset lacks falls back to the terminal's line drawing set or an ASCII
// look-alike.
#pragma once
#include <iconv.h>

#include <string>

#include "term/frame_renderer.h"

namespace gzt {

enum class CharsetKind { Utf8, Ascii, Other };

// UTF-8, plain ASCII (the C locale), or another charset iconv is asked about.
CharsetKind KindOfCodeset(const std::string& codeset);

// The glyph of every code page 437 byte in that charset: the charset's own
// character where it has one, else what MakeGlyphs gives a terminal without
// UTF-8 (line drawing by acsc, an ASCII look-alike, '?').
GlyphTable MakeCharsetGlyphs(const std::string& codeset, const std::string& acsc);

// Typed bytes of a charset other than UTF-8 as UTF-8. A character split
// between two reads waits for its rest; a byte that is no character of the
// charset is dropped. Bytes below 0x80 pass at once (escape sequences).
class CharsetInput {
 public:
  explicit CharsetInput(const std::string& codeset);
  ~CharsetInput();
  CharsetInput(const CharsetInput&) = delete;
  CharsetInput& operator=(const CharsetInput&) = delete;

  // False when iconv does not know the charset.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  std::string ToUtf8(const char* data, size_t n);

 private:
  bool Convert(std::string* out);  // false: pending_ holds an incomplete character
  iconv_t cd_;
  std::string pending_;
};

}  // namespace gzt
