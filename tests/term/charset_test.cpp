// The locale's charset on the terminal: code page 437 bytes as the charset's
// own characters where it has them, line drawing or look-alikes where it has
// not; typed bytes of the charset back to UTF-8 for the key parser, and
// through it to code page 437.
#include "term/charset.h"

#include <gtest/gtest.h>

#include "term/key_parser.h"

namespace gzt {
namespace {

const std::string kAcsc = "``aaffggjjkkllmmnnooqqttuuvvwwxx~~";

struct GlyphCase {
  const char* codeset;
  uint8_t cp437;
  const char* bytes;
  bool acs;
};

const GlyphCase kGlyphs[] = {
    // Latin-1 has the accented letters, the degree sign and the middle dot...
    {"ISO-8859-1", 0x82, "\xE9", false},  // é
    {"ISO-8859-1", 0x8A, "\xE8", false},  // è
    {"ISO-8859-1", 0x88, "\xEA", false},  // ê
    {"ISO-8859-1", 0xE1, "\xDF", false},  // ß
    {"ISO-8859-1", 0xF8, "\xB0", false},  // °
    {"ISO-8859-1", 0xFA, "\xB7", false},  // ·
    {"ISO-8859-1", 'A', "A", false},
    // ... but no frames, blocks or PC glyphs: line drawing, else a look-alike.
    {"ISO-8859-1", 0xC9, "l", true},   // ╔
    {"ISO-8859-1", 0xCD, "q", true},   // ═
    {"ISO-8859-1", 0xB0, "a", true},   // ░
    {"ISO-8859-1", 0xFE, "`", true},   // ■
    {"ISO-8859-1", 0x01, "?", false},  // ☺
    {"ISO-8859-1", 0x00, " ", false},
    // KOI8-R has the single-line frame pieces and shades of its own.
    {"KOI8-R", 0xC4, "\x80", false},  // ─
    {"KOI8-R", 0xB3, "\x81", false},  // │
    {"KOI8-R", 0xDA, "\x82", false},  // ┌
    {"KOI8-R", 0xB0, "\x90", false},  // ░
    {"KOI8-R", 0x82, "?", false},     // é: none, and no look-alike
    // Spellings of UTF-8 and of plain ASCII.
    {"utf8", 0x82, "\xC3\xA9", false},
    {"UTF-8", 0xC9, "\xE2\x95\x94", false},
    {"ANSI_X3.4-1968", 0x82, "?", false},
    {"ANSI_X3.4-1968", 0xC9, "l", true},
    // A charset iconv does not know: as plain ASCII.
    {"NO-SUCH-CHARSET", 0x82, "?", false},
    {"NO-SUCH-CHARSET", 0xC9, "l", true},
};

TEST(CharsetGlyphs, EachByteAsTheCharsetHasItOrItsFallback) {
  for (const GlyphCase& c : kGlyphs) {
    const GlyphTable g = MakeCharsetGlyphs(c.codeset, kAcsc);
    EXPECT_EQ(g[c.cp437].bytes, c.bytes) << c.codeset << " byte " << int(c.cp437);
    EXPECT_EQ(g[c.cp437].acs, c.acs) << c.codeset << " byte " << int(c.cp437);
  }
}

TEST(CharsetGlyphs, NoGlyphIsAControlByte) {
  for (const char* codeset : {"ISO-8859-1", "ISO-8859-15", "KOI8-R", "CP1252", "ISO-8859-2"}) {
    const GlyphTable g = MakeCharsetGlyphs(codeset, kAcsc);
    for (int b = 0; b < 256; ++b) {
      ASSERT_FALSE(g[static_cast<size_t>(b)].bytes.empty()) << codeset << " " << b;
      for (unsigned char x : g[static_cast<size_t>(b)].bytes)
        EXPECT_TRUE(x >= 0x20 && x != 0x7F) << codeset << " byte " << b << " sends " << int(x);
    }
  }
}

TEST(CharsetGlyphs, WithoutLineDrawingTheFramesAreAsciiLookAlikes) {
  const GlyphTable g = MakeCharsetGlyphs("ISO-8859-1", "");
  EXPECT_EQ(g[0xC9].bytes, "+");
  EXPECT_EQ(g[0xCD].bytes, "-");
  EXPECT_FALSE(g[0xC9].acs);
  EXPECT_EQ(g[0x82].bytes, "\xE9");
}

// What the key parser makes of typed bytes once they are UTF-8.
std::string TypedAsCp437(CharsetInput& in, const std::vector<std::string>& reads) {
  KeyParser parser(25, true);
  std::string typed;
  int64_t t = 1000;
  for (const std::string& r : reads) parser.Feed(in.ToUtf8(r.data(), r.size()), t++);
  KeyWord k;
  while (parser.Next(t + 100, &k)) typed += static_cast<char>(KeyChar(k));
  return typed;
}

TEST(CharsetInput, TypedLettersOfTheCharsetBecomeTheirCodePage437Bytes) {
  CharsetInput latin1("ISO-8859-1");
  ASSERT_TRUE(latin1.ok());
  EXPECT_EQ(TypedAsCp437(latin1, {"Caf\xE9", " cr\xE8me"}), "Caf\x82 cr\x8Ame");
  CharsetInput koi8("KOI8-R");
  EXPECT_EQ(TypedAsCp437(koi8, {"\x9C"}), "\xF8");  // °
  // A letter code page 437 lacks (Cyrillic a) is dropped, as in UTF-8.
  EXPECT_EQ(TypedAsCp437(koi8, {"x\xC1y"}), "xy");
}

TEST(CharsetInput, ACharacterSplitBetweenReadsWaitsForItsRest) {
  CharsetInput eucjp("EUC-JP");
  ASSERT_TRUE(eucjp.ok());
  // あ is A4 A2 in EUC-JP.
  EXPECT_EQ(eucjp.ToUtf8("a\xA4", 2), "a");
  EXPECT_EQ(eucjp.ToUtf8("\xA2" "b", 2), "\xE3\x81\x82" "b");
}

TEST(CharsetInput, EscapeSequencesPassAndBytesOfNoCharacterAreDropped) {
  CharsetInput eucjp("EUC-JP");
  EXPECT_EQ(eucjp.ToUtf8("\x1b[A", 3), "\x1b[A");
  // 0xFF is no character of EUC-JP; what follows it still arrives.
  EXPECT_EQ(eucjp.ToUtf8("\xFFx", 2), "x");
  CharsetInput unknown("NO-SUCH-CHARSET");
  EXPECT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.ToUtf8("a\xE9" "b", 3), "ab");
}

}  // namespace
}  // namespace gzt
