#include "kit/console.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace gzt {
namespace {

using test::KitTest;
using test::Row;

const std::string E = "\x1B";

// An expected block of cells from the top-left corner: characters row by
// row, and for every cell a letter naming its attribute in the legend.
struct Grid {
  std::vector<std::string> chars;
  std::vector<std::string> attrs;
  std::map<char, TextAttr> legend;
};

std::string CheckGrid(const Screen& s, const Grid& g) {
  std::ostringstream out;
  for (size_t r = 0; r < g.chars.size(); ++r) {
    for (size_t c = 0; c < g.chars[r].size(); ++c) {
      const Cell got = s.At(static_cast<int>(c) + 1, static_cast<int>(r) + 1);
      const TextAttr want = g.legend.at(g.attrs[r][c]);
      const uint8_t wantCh = static_cast<uint8_t>(g.chars[r][c]);
      if (got.ch != wantCh || got.attr != want)
        out << "(" << c + 1 << "," << r + 1 << ") got '" << got.ch << "'/0x" << std::hex << int(got.attr)
            << " want '" << wantCh << "'/0x" << int(want) << std::dec << "\n";
    }
  }
  return out.str();
}

class ConsoleTest : public KitTest {
 protected:
  Console con{kit};
};

TEST_F(ConsoleTest, ControlCharactersActAsOnAPcConsole) {
  // CR returns without a new line, LF goes down without returning, BS moves
  // back without erasing, TAB fills blanks to the next multiple of eight.
  con.Write("AB\rC\nD\bE\tF\x07");
  EXPECT_EQ(CheckGrid(kit.screen, {{"CB         ", " E      F  "},
                                   {"...........", "..........."},
                                   {{'.', 0x07}}}),
            "");
  EXPECT_EQ(con.col(), 10);
  EXPECT_EQ(con.row(), 2);
  EXPECT_EQ(term.beeps, 1);
  EXPECT_EQ(kit.screen.cursorCol, 10);
  EXPECT_EQ(kit.screen.cursorRow, 2);
}

TEST_F(ConsoleTest, TabNearTheRightEdgeWrapsToTheNextRow) {
  con.Write(E + "[1;78Hx\ty");
  EXPECT_EQ(Row(kit.screen, 1, 78, 80), "x  ");
  EXPECT_EQ(kit.screen.At(1, 2).ch, 'y');
}

TEST_F(ConsoleTest, WritingColumn80WrapsAtOnce) {
  con.Write(std::string(80, 'x'));
  EXPECT_EQ(con.col(), 1);
  EXPECT_EQ(con.row(), 2);
  // So an 80-character line followed by CR LF leaves an empty row.
  con.Write("\r\ny");
  EXPECT_EQ(Row(kit.screen, 1), std::string(80, 'x'));
  EXPECT_EQ(Row(kit.screen, 2), std::string(80, ' '));
  EXPECT_EQ(kit.screen.At(1, 3).ch, 'y');
}

TEST_F(ConsoleTest, LineFeedOnTheBottomRowScrollsTheWholeScreen) {
  con.Write("top\r\n2nd" + E + "[25;1Hlast" + E + "[0;44m\n");
  EXPECT_EQ(Row(kit.screen, 1, 1, 3), "2nd");
  EXPECT_EQ(Row(kit.screen, 24, 1, 4), "last");
  EXPECT_TRUE(test::AllAttr(kit.screen, 1, 25, 80, 25, 0x17)) << "new row in the current colours";
  EXPECT_EQ(Row(kit.screen, 25), std::string(80, ' '));
  EXPECT_EQ(con.col(), 5);
  EXPECT_EQ(con.row(), 25);
}

TEST_F(ConsoleTest, TheLastCellScrollsAsSoonAsItIsWritten) {
  con.Write(E + "[25;80HQ");
  EXPECT_EQ(kit.screen.At(80, 24).ch, 'Q');
  EXPECT_EQ(kit.screen.At(80, 25).ch, ' ');
  EXPECT_EQ(con.col(), 1);
  EXPECT_EQ(con.row(), 25);
}

TEST_F(ConsoleTest, SelectGraphicRendition) {
  struct Case {
    std::string seq;
    TextAttr want;
  };
  const Case cases[] = {
      {"", 0x07},
      // The forms the colour table of the output files uses.
      {E + "[0;44m" + E + "[1;33m", 0x1E},
      {E + "[0;41m" + E + "[37m", 0x47},
      {E + "[0;46m" + E + "[30m", 0x30},
      {E + "[5;40m" + E + "[30m", 0x80},
      {E + "[5;47m" + E + "[1;37m", 0xFF},
      // "0;" resets intensity, "5;" does not: a console keeps it.
      {E + "[1;37m" + E + "[0;41m" + E + "[30m", 0x40},
      {E + "[1;37m" + E + "[5;41m" + E + "[30m", 0xC8},
      // One sequence, several parameters, any order; unknown ones ignored.
      {E + "[42;1;34;4m", 0x29},
      {E + "[31m" + E + "[m", 0x07},
      {E + "[31m" + E + "[0m", 0x07},
      {E + "[22;39;90;107m", 0x07},
      // Reverse swaps the colours, intensity stays with the foreground.
      {E + "[7m", 0x70},
      {E + "[0;44m" + E + "[1;33m" + E + "[7m", 0x69},
      {E + "[7m" + E + "[32m", 0x20},
      // Concealed: foreground as background, nothing visible.
      {E + "[8m", 0x00},
      {E + "[0;44m" + E + "[1;33m" + E + "[8m", 0x11},
      {E + "[8m" + E + "[0mx", 0x07},
  };
  for (const Case& c : cases) {
    Console fresh(kit);
    fresh.Write(c.seq);
    EXPECT_EQ(int(fresh.attr()), int(c.want)) << "sequence " << c.seq.substr(std::min<size_t>(1, c.seq.size()));
    const int col = fresh.col(), row = fresh.row();
    fresh.Write("#");
    EXPECT_EQ(int(kit.screen.At(col, row).attr), int(c.want));
  }
}

TEST_F(ConsoleTest, CursorMovesAreClampedAtTheScreenEdge) {
  struct Case {
    std::string seq;
    int col, row;
  };
  const Case cases[] = {
      {"[10;20H", 20, 10},   {"[10;20f", 20, 10},   {"[H", 1, 1},          {"[0;0H", 1, 1},
      {"[7H", 1, 7},         {"[;9H", 9, 1},        {"[99;99H", 80, 25},   {"[5;5H[2A", 5, 3},
      {"[5;5H[A", 5, 4},     {"[5;5H[0A", 5, 4},    {"[5;5H[9A", 5, 1},    {"[5;5H[3B", 5, 8},
      {"[5;5H[99B", 5, 25},  {"[5;5H[10C", 15, 5},  {"[5;5H[C", 6, 5},     {"[5;5H[200C", 80, 5},
      {"[5;5H[2D", 3, 5},    {"[5;5H[9D", 1, 5},    {"[99999999999999999999C", 80, 1},
      {"[5;5H[s[20;30H[u", 5, 5},
  };
  for (const Case& c : cases) {
    Console fresh(kit);
    fresh.Write(E + "[H");
    std::string seq;
    for (char ch : c.seq) seq += ch == '[' ? E + "[" : std::string(1, ch);
    fresh.Write(seq);
    EXPECT_EQ(fresh.col(), c.col) << c.seq;
    EXPECT_EQ(fresh.row(), c.row) << c.seq;
  }
}

TEST_F(ConsoleTest, EraseInTheCurrentColours) {
  struct Case {
    std::string seq;
    Grid want;
    int col, row;
  };
  // A 6x3 corner of '#' with the cursor at column 3, row 2, colours 0x47.
  const std::map<char, TextAttr> legend{{'.', 0x07}, {'r', 0x47}};
  const Case cases[] = {
      {"[K", {{"######", "##    ", "######"}, {"......", "..rrrr", "......"}, legend}, 3, 2},
      {"[0K", {{"######", "##    ", "######"}, {"......", "..rrrr", "......"}, legend}, 3, 2},
      {"[1K", {{"######", "   ###", "######"}, {"......", "rrr...", "......"}, legend}, 3, 2},
      {"[2K", {{"######", "      ", "######"}, {"......", "rrrrrr", "......"}, legend}, 3, 2},
      {"[J", {{"######", "##    ", "      "}, {"......", "..rrrr", "rrrrrr"}, legend}, 3, 2},
      {"[1J", {{"      ", "   ###", "######"}, {"rrrrrr", "rrr...", "......"}, legend}, 3, 2},
      {"[2J", {{"      ", "      ", "      "}, {"rrrrrr", "rrrrrr", "rrrrrr"}, legend}, 1, 1},
  };
  for (const Case& c : cases) {
    kit.screen.Fill(1, 1, 80, 25, '#', 0x07);
    Console fresh(kit);
    fresh.Write(E + "[2;3H" + E + "[0;41m");
    fresh.Write(E + c.seq);
    EXPECT_EQ(CheckGrid(kit.screen, c.want), "") << c.seq;
    EXPECT_EQ(fresh.col(), c.col) << c.seq;
    EXPECT_EQ(fresh.row(), c.row) << c.seq;
  }
  // 2J reaches the far corner too.
  EXPECT_TRUE(test::AllAttr(kit.screen, 1, 1, 80, 25, 0x47));
  EXPECT_EQ(Row(kit.screen, 25), std::string(80, ' '));
}

TEST_F(ConsoleTest, EveryOtherByteIsACodePage437Character) {
  // 0x9B is a C1 control to a VT100 emulator; to a PC console it is the cent sign.
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != 0x1B && b != '\r' && b != '\n' && b != '\b' && b != '\t' && b != 0x07) bytes += char(b);
  con.Write(bytes);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int col = static_cast<int>(i % 80) + 1, row = static_cast<int>(i / 80) + 1;
    EXPECT_EQ(kit.screen.At(col, row).ch, static_cast<uint8_t>(bytes[i])) << "byte " << i;
  }
  EXPECT_EQ(term.beeps, 0);
}

TEST_F(ConsoleTest, MalformedSequencesAreDroppedAndWhatFollowsShown) {
  struct Case {
    std::string bytes;
    std::string row1;
    TextAttr attrOfFirst;
  };
  const Case cases[] = {
      // ESC not followed by '[': the ESC goes, the byte shows.
      {E + "xyz", "xyz", 0x07},
      // A control or a character of 128 and up breaks a sequence off.
      {E + "[31\rAB", "AB", 0x07},
      {E + "[1;3\xDB" + "A", "\xDB" "A", 0x07},
      // ESC inside a sequence starts a new one.
      {E + "[3" + E + "[31mA", "A", 0x04},
      {E + E + "[31mA", "A", 0x04},
      // Unknown finals and private modes do nothing.
      {E + "[5nA", "A", 0x07},
      {E + "[=7lA", "A", 0x07},
      {E + "[?25h" + E + "[31;1mA", "A", 0x0C},
      {E + "[ 31mA", "A", 0x04},
      // More parameters than kept: the extra ones are ignored, the rest applies
      // (an empty one is a 0, a reset).
      {E + "[31m" + E + "[" + std::string(40, ';') + "32mA", "A", 0x07},
      {E + "[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;31;44mA", "A", 0x0F},
  };
  for (const Case& c : cases) {
    kit.screen.Clear(0x07);
    Console fresh(kit);
    fresh.Write(E + "[H");
    fresh.Write(c.bytes);
    EXPECT_EQ(Row(kit.screen, 1, 1, static_cast<int>(c.row1.size()) + 1), c.row1 + " ") << c.bytes.substr(1);
    EXPECT_EQ(int(kit.screen.At(1, 1).attr), int(c.attrOfFirst)) << c.bytes.substr(1);
  }
}

TEST_F(ConsoleTest, ASequenceSplitAcrossWritesIsCompleted) {
  con.Write(E);
  con.Write("[3");
  con.Write("1mX");
  EXPECT_EQ(kit.screen.At(1, 1), (Cell{'X', 0x04}));
}

TEST_F(ConsoleTest, AnEndlessParameterRunCannotSwallowTheRest) {
  con.Write(E + "[" + std::string(100000, '9') + "mok");
  ASSERT_GT(con.col(), 3);
  EXPECT_EQ(Row(kit.screen, con.row(), con.col() - 3, con.col() - 1), "mok");
  EXPECT_EQ(kit.screen.At(1, 1).ch, '9') << "the digits past the limit are shown";
}

TEST_F(ConsoleTest, RandomBytesKeepTheCursorOnTheScreen) {
  // Weighted towards the bytes that drive the parser.
  const std::string alphabet = E + E + E + "[[[[;;;0123456789ABCDHJKfmsu\r\n\b\t\x07\x80\xFF" "x?=";
  std::mt19937 rng(4711);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (int chunk = 0; chunk < 2000; ++chunk) {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += alphabet[pick(rng)];
    con.Write(bytes);
    ASSERT_GE(con.col(), 1);
    ASSERT_LE(con.col(), kScreenWidth);
    ASSERT_GE(con.row(), 1);
    ASSERT_LE(con.row(), kScreenHeight);
  }
}

}  // namespace
}  // namespace gzt
