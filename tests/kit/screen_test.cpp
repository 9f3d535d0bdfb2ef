#include "term/screen.h"

#include <gtest/gtest.h>

#include "sys/cp437.h"
#include "kit/kit.h"
#include "sys/line_reader.h"
#include "support/test_env.h"

namespace gzt {
namespace {

TEST(ScreenTest, WritesOutsideTheScreenAreClipped) {
  Screen s;
  s.Write(78, 1, "abcdef", 0x1F);
  s.Write(-2, 2, "xyz12", 0x1F);
  s.Write(1, 0, "never", 0x1F);
  s.Write(1, 26, "never", 0x1F);
  s.Fill(79, 24, 90, 30, '#', 0x20);
  EXPECT_EQ(s.RowText(1, 78, 80), "abc");
  EXPECT_EQ(s.RowText(2, 1, 3), "12 ");
  EXPECT_EQ(s.At(80, 25).ch, '#');
  EXPECT_EQ(s.At(79, 24).attr, 0x20);
  EXPECT_EQ(s.At(81, 1).ch, ' ');
}

TEST(ScreenTest, ScrollMovesRowsInsideTheRectangleOnly) {
  Screen s;
  for (int r = 1; r <= 5; ++r) s.Write(1, r, std::string(10, static_cast<char>('0' + r)), 0x07);
  s.Scroll(3, 2, 6, 4, 1, 0x1F);  // up one row within columns 3-6, rows 2-4
  EXPECT_EQ(s.RowText(1, 1, 10), "1111111111");
  EXPECT_EQ(s.RowText(2, 1, 10), "2233332222");
  EXPECT_EQ(s.RowText(3, 1, 10), "3344443333");
  EXPECT_EQ(s.RowText(4, 1, 10), "44    4444");
  EXPECT_EQ(s.At(3, 4).attr, 0x1F);
  s.Scroll(3, 2, 6, 4, -2, 0x70);
  EXPECT_EQ(s.RowText(2, 1, 10), "22    2222");
  EXPECT_EQ(s.RowText(4, 1, 10), "4433334444");
  s.Scroll(1, 1, 10, 5, 9, 0x00);
  EXPECT_EQ(s.RowText(5, 1, 10), std::string(10, ' '));
}

TEST(ScreenTest, SaveAndRestoreGiveBackCellsAndAttributes) {
  Screen s;
  s.Write(5, 5, "hello", 0x4E);
  Screen before = s;
  SavedRect r = s.Save(4, 4, 10, 6);
  s.Fill(1, 1, 80, 25, 'x', 0x11);
  s.Restore(r);
  for (int row = 4; row <= 6; ++row)
    for (int col = 4; col <= 10; ++col) EXPECT_EQ(s.At(col, row), before.At(col, row));
  EXPECT_EQ(s.At(1, 1).ch, 'x');
}

class WindowTest : public test::KitTest {};

TEST_F(WindowTest, StackedWindowsRestoreInReverseOrderWithFramesAndShadow) {
  kit.screen.Fill(1, 1, 80, 25, '.', 0x07);
  const Screen start = kit.screen;
  WindowSpec a{10, 5, 30, 10, true, true, 0x13, 0x13, 0x4F, " Title ", true, 0x39};
  ASSERT_TRUE(kit.OpenWindow(a));
  EXPECT_EQ(kit.screen.At(10, 5).ch, 0xD5);   // ╒ at start
  EXPECT_EQ(kit.screen.At(30, 10).ch, 0xBE);  // ╛
  EXPECT_EQ(kit.screen.At(10, 7).ch, 0xB3);   // │
  EXPECT_EQ(test::Row(kit.screen, 5, 17, 23), " Title ");
  EXPECT_EQ(kit.screen.At(17, 5).attr, 0x4F);
  // Shadow: two columns right from the second row to one below, the row below from the third column.
  EXPECT_EQ(kit.screen.At(31, 6).attr, 0x39);
  EXPECT_EQ(kit.screen.At(32, 11).attr, 0x39);
  EXPECT_EQ(kit.screen.At(12, 11).attr, 0x39);
  EXPECT_EQ(kit.screen.At(11, 11).attr, 0x07);
  EXPECT_EQ(kit.screen.At(31, 5).attr, 0x07);
  EXPECT_EQ(kit.screen.At(31, 6).ch, '.');  // the shadow keeps the characters
  const Screen afterA = kit.screen;
  kit.frame = kDoubleFrame;
  ASSERT_TRUE(kit.OpenWindow(WindowSpec{20, 8, 50, 12, true, true, 0x70, 0x71, 0x4F, "", false, 0}));
  EXPECT_EQ(kit.screen.At(20, 8).ch, 0xC9);  // ╔ once the frame characters changed
  kit.WindowWrite(1, 1, std::string(40, 'w'), 0x70);
  EXPECT_EQ(kit.screen.At(49, 9).ch, 'w');
  EXPECT_EQ(kit.screen.At(50, 9).ch, 0xBA);  // cut at the inner area's edge
  kit.CloseWindow();
  EXPECT_EQ(test::ScreenDiff(kit.screen, afterA), "");
  kit.CloseWindow();
  EXPECT_EQ(test::ScreenDiff(kit.screen, start), "");
  kit.CloseWindow();  // none open: nothing happens
  WindowSpec tooWide;
  tooWide.left = 70;
  tooWide.right = 81;
  EXPECT_FALSE(kit.OpenWindow(tooWide));
}

TEST(CentreTest, OddBlankGoesRightAndLongTextsStay) {
  EXPECT_EQ(Centre("ab", 5), " ab  ");
  EXPECT_EQ(Centre("", 4), "    ");
  EXPECT_EQ(Centre("abcd", 4), "abcd");
  EXPECT_EQ(Centre("abcdef", 4), "abcdef");
  EXPECT_EQ(Centre("ThreeDee", 19), "     ThreeDee      ");
}

TEST(LineReaderTest, LineEndsFileEndsAndTheLengthLimit) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    LineEnds ends = LineEnds::Cr;
  };
  const std::string longLine(300, 'x');
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r\r\nc", {"a", "b", "", "c"}},
      {"a\nb\r\n\nc\r", {"a\nb", "\nc"}},  // LF only belongs to a CR before it
      {"ab\x1A" "cd\r\n", {"ab"}},
      {"\x1A", {}},
      {longLine + "\r\nnext", {std::string(255, 'x'), "next"}},
      // A file edited on the host: a bare LF ends a line too, LF CR is two ends.
      {"a\nb\r\n\nc\rd\n\re", {"a", "b", "", "c", "d", "", "e"}, LineEnds::CrOrLf},
      {longLine + "\nnext\x1A\nx", {std::string(255, 'x'), "next"}, LineEnds::CrOrLf},
  };
  for (const Case& c : cases) {
    LineReader r;
    r.OpenBytes(c.bytes, c.ends);
    std::vector<std::string> got;
    while (!r.AtEnd()) got.push_back(r.ReadLine());
    EXPECT_EQ(got, c.lines) << "input of " << c.bytes.size() << " bytes";
    EXPECT_EQ(r.ReadLine(), "");  // past the end every line is empty
  }
}

TEST(Cp437Test, EveryByteRoundTripsThroughUnicode) {
  for (int b = 0; b < 256; ++b) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(u, static_cast<char32_t>(b));
    }
    if (b != 0 && (b < 0x20 || b >= 0x7F)) {  // glyphs, not controls
      EXPECT_EQ(UnicodeToCp437(u), b) << b;
    }
  }
  EXPECT_EQ(Cp437ToUnicode(0xFE), U'\u25A0');  // ■
  EXPECT_EQ(Cp437ToUnicode(0xB0), U'\u2591');  // ░
  EXPECT_EQ(Utf8ToCp437("caf\xC3\xA9 \xE2\x96\x88 \xE2\x82\xAC"), "caf\x82 \xDB ?");  // é █ €
  EXPECT_EQ(Cp437ToUtf8("\xFE\xFD"), "\xE2\x96\xA0\xC2\xB2");
  // Bytes that start no UTF-8 sequence, or a cut-off one, are kept as they are.
  EXPECT_EQ(Utf8ToCp437("a\xF8\x80\x80\x80" "b"), "a\xF8\x80\x80\x80" "b");
  EXPECT_EQ(Utf8ToCp437("x\xE2\x96"), "x\xE2\x96");
}

// Characters that are not glyphs of the table: the look-alikes it takes, and
// misses below, between and above the characters it knows.
TEST(Cp437Test, LookAlikesMapAndOtherCharactersAreMissing) {
  const struct {
    char32_t u;
    int byte;
  } cases[] = {
      {U'\u03B2', 0xE1}, {U'\u2211', 0xE4}, {U'\u00B5', 0xE6}, {U'\u2208', 0xEE}, {U'\u2205', 0xED},
      {U'\u0080', -1},   {U'\u20AC', -1},   {U'\u2661', -1},   {U'\u266C', -1},   {U'\U0010FFFF', -1},
  };
  for (const auto& c : cases) EXPECT_EQ(UnicodeToCp437(c.u), c.byte) << std::hex << static_cast<uint32_t>(c.u);
}

// The one UTF-8 rule: each row a byte string and the sequence found at its start.
TEST(Utf8Test, SequencesAreWellFormedOrNothing) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t length;
    char32_t u;
  } cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"two bytes", "\xC3\xA9", 2, U'\u00E9'},
      {"three bytes", "\xE2\x80\x9C", 3, U'\u201C'},
      {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"last character", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"overlong two bytes", "\xC1\xBF", 0, 0},
      {"overlong three bytes", "\xE0\x9F\xBF", 0, 0},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"stray continuation byte", "\x80", 0, 0},
      {"cut off", "\xE2\x80", 0, 0},
      {"second byte not a continuation", "\xC3(", 0, 0},
      {"no lead byte beyond F4", "\xF8\x88\x80\x80\x80", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t u = 0;
    EXPECT_EQ(Utf8SequenceAt(c.bytes, 0, &u), c.length) << c.what;
    if (c.length) {
      EXPECT_EQ(u, c.u) << c.what;
    }
  }
}

}  // namespace
}  // namespace gzt
