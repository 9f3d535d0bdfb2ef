/*
 * Checks the conversion of outside text into the CR LF, code page 437 form used by the engine, and
 * the test that tells binary data apart. HostTextToEditorText first has to decide whether its
 * bytes are UTF-8 or already code page 437, and then settles line ends, tabs and no-break spaces.
 * Utf8TextToCp437 makes no such decision: it treats its input as UTF-8 and replaces what it cannot
 * read. The same malformed bytes therefore give different results in the two tables.
 */
#include "editor/host_text.h"

#include <gtest/gtest.h>

namespace gzt {
namespace {

// Valid multi-byte sequences are weighed against stray bytes. Two valid quotes outweigh one stray
// 0xE9, so that text is converted and the stray becomes a question mark; one valid pair against
// three strays leaves the bytes as code page 437. With no valid sequence at all, malformed bytes
// pass through unchanged.
TEST(HostTextTest, ConvertsLineEndsAndUtf8) {
  // Tabs are measured in converted columns, starting afresh on each line: an ellipsis becomes
  // three dots, so the tab behind it adds five blanks to reach column 8.
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"CR LF untouched", "ab\r\ncd\r\n", "ab\r\ncd\r\n"},
      {"bare LF gets a CR", "ab\ncd\n", "ab\r\ncd\r\n"},
      {"mixed ends", "a\r\nb\nc", "a\r\nb\r\nc"},
      {"leading LF", "\nx", "\r\nx"},
      {"blank lines", "a\n\n\nb", "a\r\n\r\n\r\nb"},
      {"lone CR stays", "a\rb", "a\rb"},
      {"UTF-8 with code page 437 forms", "caf\xC3\xA9 \xE2\x95\x90 \xC2\xBD\n", "caf\x82 \xCD \xAB\r\n"},
      {"UTF-8 without a form: a look-alike, else ?", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80", "EUR 5 ?"},
      {"typographic punctuation", "\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\xA6\n", "\"Hi\" - ...\r\n"},
      {"tab to the next multiple of 8", "a\tb\n\tc", "a       b\r\n        c"},
      {"tab after a look-alike counts its columns", "\xE2\x80\xA6\tx", "...     x"},
      {"tabs in a code page 437 text", "\xCD\t\xCD", "\xCD       \xCD"},
      {"byte order mark dropped", "\xEF\xBB\xBFhi\n", "hi\r\n"},
      {"code page 437 bytes are not UTF-8", "caf\x82 \xCD\xCD", "caf\x82 \xCD\xCD"},
      {"overlong form is not UTF-8", "\xC0\xAF\xE9", "\xC0\xAF\xE9"},
      {"truncated sequence is not UTF-8", "ok \xE2\x95", "ok \xE2\x95"},
      {"surrogate is not UTF-8", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"UTF-8 with a stray Latin-1 byte: the byte a ?, the rest converted",
       "\xE2\x80\x9CHi\xE2\x80\x9D caf\xE9\n", "\"Hi\" caf?\r\n"},
      {"code page 437 with one chance UTF-8 pair and more stray bytes", "\xC3\xA9 \xCD \xCD \xBA",
       "\xC3\xA9 \xCD \xCD \xBA"},
      {"plain ASCII", "abc", "abc"},
      {"empty", "", ""},
      {"UTF-8 no-break spaces are blanks", "1\xC2\xA0" "000\xC2\xA0\xE2\x82\xAC\n", "1 000 EUR\r\n"},
      {"code page 437 no-break space (0xFF) is a blank", "caf\x82\xFF\xCD\xFF\n", "caf\x82 \xCD \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HostTextToEditorText(c.in), c.out);
  }
}

// Each row one character (or byte) of a UTF-8 text and its code page 437 form.
TEST(HostTextTest, Utf8ConversionGivesLookAlikes) {
  // Each byte that fits no valid sequence gives its own question mark, so a surrogate's three
  // bytes give three. A well-formed character with nothing alike gives just one, even the
  // four-byte emoji.
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"left double quote", "\xE2\x80\x9C", "\""},
      {"right double quote", "\xE2\x80\x9D", "\""},
      {"left single quote", "\xE2\x80\x98", "'"},
      {"right single quote (apostrophe)", "\xE2\x80\x99", "'"},
      {"low double quote", "\xE2\x80\x9E", ",,"},
      {"en dash", "\xE2\x80\x93", "-"},
      {"em dash", "\xE2\x80\x94", "--"},
      {"ellipsis", "\xE2\x80\xA6", "..."},
      {"bullet: a letter, not the control byte of its glyph", "\xE2\x80\xA2", "o"},
      {"euro sign", "\xE2\x82\xAC", "EUR"},
      {"trade mark", "\xE2\x84\xA2", "(TM)"},
      {"ligature oe", "\xC5\x93", "oe"},
      {"e acute, in code page 437", "\xC3\xA9", "\x82"},
      {"one half, in code page 437", "\xC2\xBD", "\xAB"},
      {"double horizontal line, in code page 437", "\xE2\x95\x90", "\xCD"},
      {"full block, in code page 437", "\xE2\x96\x88", "\xDB"},
      {"no-break space: a blank, not the telnet command byte 0xFF", "\xC2\xA0", " "},
      {"emoji: nothing alike", "\xF0\x9F\x98\x80", "?"},
      {"CJK ideograph: nothing alike", "\xE4\xB8\xAD", "?"},
      {"ASCII unchanged", "plain ASCII", "plain ASCII"},
      {"stray continuation byte", "a\x80" "b", "a?b"},
      {"overlong form", "\xC0\xAF", "??"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"cut-off sequence", "x\xE2\x80", "x??"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8TextToCp437(c.in), c.out) << c.what;
}

TEST(HostTextTest, ANulByteMakesAFileBinary) {
  // The length is passed explicitly because a string built from the bare literal would end at the
  // first NUL, losing the very byte under test.
  EXPECT_TRUE(IsPlainlyBinary(std::string("text\0more", 9)));
  EXPECT_TRUE(IsPlainlyBinary(std::string("\x89PNG\r\n\x1A\n\0\0", 10)));
  // Other control bytes, even 0x1A, and high bytes do not make a text binary, since code page 437
  // texts may hold them.
  EXPECT_FALSE(IsPlainlyBinary("caf\x82 \x1A\xFF\x01"));
  EXPECT_FALSE(IsPlainlyBinary(""));
}

}  // namespace
}  // namespace gzt
