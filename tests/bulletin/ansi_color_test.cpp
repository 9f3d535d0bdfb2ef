/*
 * Tests the escape codes for PC text attributes, first against written-out samples, then by taking
 * the code of each of the 256 attributes apart and rebuilding the attribute from it.
 */
#include "bulletin/ansi_color.h"

#include <gtest/gtest.h>

#include <set>

namespace gzt {
namespace {

TEST(AnsiColorTest, SampleEntries) {
  const std::pair<int, const char*> cases[] = {
      {0x00, "\x1b[0;40m\x1b[30m"},   {0x04, "\x1b[0;40m\x1b[31m"},   {0x07, "\x1b[0;40m\x1b[37m"},
      {0x08, "\x1b[0;40m\x1b[1;30m"}, {0x0F, "\x1b[0;40m\x1b[1;37m"}, {0x1E, "\x1b[0;44m\x1b[1;33m"},
      {0x1F, "\x1b[0;44m\x1b[1;37m"}, {0x30, "\x1b[0;46m\x1b[30m"},   {0x47, "\x1b[0;41m\x1b[37m"},
      {0x70, "\x1b[0;47m\x1b[30m"},   {0x80, "\x1b[0;5;40m\x1b[30m"}, {0x8C, "\x1b[0;5;40m\x1b[1;31m"},
      {0x8F, "\x1b[0;5;40m\x1b[1;37m"}, {0xE1, "\x1b[0;5;43m\x1b[34m"}, {0xFF, "\x1b[0;5;47m\x1b[1;37m"},
  };
  for (const auto& [attr, code] : cases) EXPECT_EQ(AnsiColorCode(static_cast<TextAttr>(attr)), code) << attr;
}

// Every entry read back as a terminal would gives the attribute it stands
// for, and starts from a reset: ESC "[0", then ";5" for blink.
TEST(AnsiColorTest, EveryEntryDecodesToItsAttribute) {
  // PC colours have blue at 1 and red at 4, ANSI digits the other way round, so 1 and 4 swap, as
  // do 3 and 6.
  const int pcColourOfAnsiDigit[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::set<std::string> seen;
  for (int a = 0; a < 256; ++a) {
    const std::string& s = AnsiColorCode(static_cast<TextAttr>(a));
    seen.insert(s);
    const bool blinking = s.compare(0, 5, "\x1b[0;5") == 0;
    const std::string back = s.substr(blinking ? 5 : 3);  // ";4" background "m" ESC "[" ...
    // Nine characters remain for a plain foreground (";40m", ESC, "[30m"); the "1;" of a bright
    // one makes eleven.
    const bool bright = back.size() == 11;
    ASSERT_EQ(s.substr(0, 3), "\x1b[0");
    ASSERT_TRUE(back.size() == 9 || bright) << a;
    ASSERT_EQ(back.substr(0, 2), ";4");
    ASSERT_EQ(back.substr(3, 3), "m\x1b[");
    const int bg = pcColourOfAnsiDigit[back[2] - '0'];
    const size_t fgAt = bright ? 8 : 6;
    if (bright) {
      EXPECT_EQ(back.substr(6, 2), "1;");
    }
    EXPECT_EQ(back[fgAt], '3');
    const int fg = pcColourOfAnsiDigit[back[fgAt + 1] - '0'];
    EXPECT_EQ(s.back(), 'm');
    // For 0x8C: blinking gives 128, bright 8, and the foreground digit 1 maps to 4, which makes
    // 140.
    EXPECT_EQ((blinking ? 0x80 : 0) | bg << 4 | (bright ? 8 : 0) | fg, a);
  }
  // A full set means that no two attributes share a code.
  EXPECT_EQ(seen.size(), 256u);
}

}  // namespace
}  // namespace gzt
