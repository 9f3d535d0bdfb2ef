// The ANSI file of every style, as rebuilt and shown through the console,
// against the ASCII file of the same rebuild: the same characters cell by
// cell, in the configured colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/viewer.h"
#include "bulletin/rebuild.h"
#include "bulletin/style_template.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

constexpr uint8_t kBlock = 0xDB;

struct StyleCase {
  uint8_t style;
  const char* name;
  // Message rows 1 and 2 (the top lines) entirely in the border colour.
  bool topRow1Border, topRow2Border;
  // The attribute of the three cells at each edge of a text line: the border
  // colour, or the plain reset colour of a style whose edges are blanks.
  bool edgesInBorder;
};

const StyleCase kStyles[] = {
    {kPrinterPaper, "PrinterPaper", true, true, true},
    {kMarquis, "Marquis", false, false, false},  // marquee rows and block edges, checked apart
    {kNewsPaper, "NewsPaper", false, true, true},
    {kBanner, "Banner", true, true, false},
    {kDriveIn, "DriveIn", true, true, true},
    {kThreeDee, "ThreeDee", true, true, true},
    {kSimple, "Simple", false, true, true},
};

class ViewerStylesTest : public test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    config.bbsName = "Corvalis BBS";
    config.sysopName = "Ansel Quorry";
    config.outputPath = dir + "/";
    config.ansiFileName = "GZT.ANS";
    config.asciiFileName = "GZT.ASC";
    // Six different colours, bright ones among them; the border without
    // intensity and blink so its blinking inverse is plain.
    config.colors = ColorSet{0x02, 0x1E, 0x30, 0x5F, 0x4B, 0x70};
    test::WriteFile("GZT.DAT", std::string("\xFE\xFD\xFE\xFD\r\n") +
                                   "12/20/91 at 11:22:01 am\r\nNew Files Online\r\nWelcome back!\r\nEnjoy.\r\n");
    term.onRead = [this](const Screen& s) { shots.push_back(s); };
  }
  // The screen at "Hit any key ..." of one listing.
  Screen Shown(bool ansi) {
    shots.clear();
    term.Push(KeyOfChar('x'));
    if (ansi) ViewAnsiFile(kit, config);
    else ViewAsciiFile(kit, config);
    EXPECT_EQ(shots.size(), 1u);
    return shots.empty() ? Screen{} : shots.back();
  }
  NewsConfig config;
  StyleTemplate tpl;
  std::vector<Screen> shots;
};

TEST_F(ViewerStylesTest, TheAnsiFileShowsTheAsciiCharactersInTheConfiguredColours) {
  const ColorSet& k = config.colors;
  const TextAttr N = k.border, I = MarqueeInverseAttr(k.border);
  for (const StyleCase& sc : kStyles) {
    config.style = sc.style;
    RebuildOutputFiles(tpl, config, false);
    const Screen ascii = Shown(false);
    const Screen ansi = Shown(true);
    const int lines = 12;  // 8 opening lines, 2 text lines, 2 closing lines; Marquis adds a filler
    const int shown = lines + (sc.style == kMarquis ? 1 : 0);
    ASSERT_EQ(Row(ascii, shown + 1, 1, 15), "Hit any key ...") << sc.name;
    // The ANSI listing starts a row lower and ends in a line of reset alone.
    ASSERT_EQ(Row(ansi, shown + 3, 1, 15), "Hit any key ...") << sc.name;
    EXPECT_EQ(Row(ansi, 1), std::string(80, ' ')) << sc.name;
    EXPECT_EQ(Row(ansi, shown + 2), std::string(80, ' ')) << sc.name;

    // Message row r of the ANSI listing is screen row r + 1.
    auto A = [&](int col, int r) { return ansi.At(col, r + 1); };
    for (int r = 1; r <= shown; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const Cell a = A(c, r);
        const uint8_t want = ascii.At(c, r).ch;
        // Where the ASCII Marquis file has a blank, the ANSI one has a block
        // in the border colour.
        const bool normalBlock = sc.style == kMarquis && want == ' ' && a.ch == kBlock && a.attr == N;
        if (!normalBlock) {
          EXPECT_EQ(a.ch, want) << sc.name << " row " << r << " column " << c;
        }
      }
    }

    // The colours of the fields.
    struct Field {
      int row, from, to;
      TextAttr attr;
      const char* what;
    };
    const Field fields[] = {
        {3, 4, 76, k.bbsSysop, "BBS line"},   {4, 4, 76, k.bbsSysop, "Sysop line"},
        {5, 4, 76, k.dateTime, "date line"},  {7, 20, 60, k.headline, "headline"},
        {9, 4, 76, k.textLine1, "text line 1"}, {10, 4, 76, k.textLine2, "text line 2"},
    };
    for (const Field& f : fields)
      for (int c = f.from; c <= f.to; ++c)
        EXPECT_EQ(int(A(c, f.row).attr), int(f.attr)) << sc.name << " " << f.what << " column " << c;

    if (sc.style != kMarquis) {
      const TextAttr edge = sc.edgesInBorder ? N : TextAttr{0x07};
      for (int r : {5, 9, 10})
        for (int c : {1, 2, 3, 77, 78, 79})
          EXPECT_EQ(int(A(c, r).attr), int(edge)) << sc.name << " edge of row " << r << " column " << c;
      for (int c = 1; c <= 79; ++c) {
        if (sc.topRow1Border) {
          EXPECT_EQ(int(A(c, 1).attr), int(N)) << sc.name << " top line 1 column " << c;
        }
        if (sc.topRow2Border) {
          EXPECT_EQ(int(A(c, 2).attr), int(N)) << sc.name << " top line 2 column " << c;
        }
        EXPECT_EQ(int(A(c, 11).attr), int(N)) << sc.name << " bottom line column " << c;
      }
      continue;
    }
    // Marquis: rows of alternating blocks above and below, block edges beside.
    for (int c = 1; c <= 79; ++c) {
      EXPECT_EQ(A(c, 1), (Cell{kBlock, c % 2 ? I : N})) << "top row column " << c;
      EXPECT_EQ(A(c, 2), (Cell{kBlock, c % 2 ? N : I})) << "second row column " << c;
      EXPECT_EQ(A(c, 12), (Cell{kBlock, c % 2 ? N : I})) << "bottom row column " << c;
      EXPECT_EQ(A(c, 13), (Cell{kBlock, c % 2 ? I : N})) << "last row column " << c;
    }
    // Rows 3-11 after bright and plain text alike (BBS, Sysop, date,
    // headline, text lines, filler).
    struct Side {
      int row;
      bool sideA;
    };
    const Side sides[] = {{3, true}, {4, false}, {5, true},  {6, false}, {7, true},
                          {8, false}, {9, true}, {10, false}, {11, true}};
    for (const Side& s : sides) {
      const TextAttr outer = s.sideA ? I : N, inner = s.sideA ? N : I;
      // Every code resets first, the blinking inverse one too: the block
      // right after bright text is not bright.
      const TextAttr want[6] = {outer, inner, outer, outer, inner, outer};
      const int cols[6] = {1, 2, 3, 77, 78, 79};
      for (int i = 0; i < 6; ++i)
        EXPECT_EQ(A(cols[i], s.row), (Cell{kBlock, want[i]})) << "Marquis edge of row " << s.row << " column "
                                                                << cols[i];
    }
  }
}

}  // namespace
}  // namespace gzt
