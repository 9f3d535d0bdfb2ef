// The bytes no message line holds, and their removal where text comes in.
#include "store/control_bytes.h"

#include <gtest/gtest.h>

namespace gzt {
namespace {

TEST(ControlBytesTest, EveryC0ByteButTabAndDelAreNoText) {
  // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
  // never end.
  for (int c = 0; c < 0x100; ++c) {
    const bool control = (c < 0x20 && c != '\t') || c == 0x7F;
    EXPECT_EQ(IsNonTextControlByte(static_cast<unsigned char>(c)), control) << c;
    EXPECT_EQ(NonTextControlBytes().find(static_cast<char>(c)) != std::string::npos, control) << c;
  }
  // 32 C0 codes less the tab, plus DEL, make 32; the size also rules out duplicates, which the
  // find above cannot see.
  EXPECT_EQ(NonTextControlBytes().size(), 32u);
}

TEST(ControlBytesTest, StrippingKeepsLineEndsTabsAndCodePage437) {
  const struct {
    const char* what;
    std::string in, out;
    // Counts dropped bytes only: a lone CR grows to CR LF, so "a\rb" gets longer and still expects
    // 0.
    size_t removed;
  } cases[] = {
      {"an OSC 52 clipboard write", "a\x1b]52;c;eA==\x07z\r\n", "a]52;c;eA==z\r\n", 2},
      {"CSI and SO/SI", "\x1b[2J\x0eX\x0f", "[2JX", 3},
      {"line ends and tabs stay", "a\tb\r\nc\nd", "a\tb\r\nc\nd", 0},
      {"a lone CR is a line end", "a\rb", "a\r\nb", 0},
      {"code page 437 and C1 bytes stay", "\x80\x9b\xcd\xff", "\x80\x9b\xcd\xff", 0},
      {"NUL, BEL, BS, ENQ, DEL", std::string("\0\x07\x08\x05\x7fok", 7), "ok", 5},
      {"empty", "", "", 0},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(StripNonTextControlBytes(text), c.removed) << c.what;
    EXPECT_EQ(text, c.out) << c.what;
  }
  // In a single line the line end goes too: ESC, CR, LF and 0x1A make the 4, while the printable
  // "[5m" stays.
  std::string headline = "Big\x1b[5m news\r\n\x1a";
  EXPECT_EQ(StripNonTextControlBytesFromLine(headline), 4u);
  EXPECT_EQ(headline, "Big[5m news");
}

}  // namespace
}  // namespace gzt
