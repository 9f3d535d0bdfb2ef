// Terminals without colours: the real program on vt100, vt220 and xterm-mono,
// read back through the emulator's reverse, bold and underline. In every
// menu and list the highlighted item looks different from its neighbour, and
// a move of the highlight changes both; hot letters, a marked block and the
// editor's status line stand out from the text around them.
#include <gtest/gtest.h>

#include "e2e/pty_harness.h"

namespace gzt::e2e {
namespace {

class MonochromeE2E : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    PtySession::Options o;
    o.workDir = dir.path;
    o.env = {std::string("TERM=") + GetParam()};
    ASSERT_TRUE(pty.Start(o));
    ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
  }

  // The looks of a run of cells, one per cell.
  std::string Looks(int row, int from, int to) const {
    std::string s;
    for (int col = from; col <= to; ++col) s += "[" + pty.LookAt(col, row) + "]";
    return s;
  }

  struct Span {
    int row, from, to;
  };

  // The highlight on `first` moves to `second` with the key: each looks
  // different from the other before and after, and each changes.
  void ExpectMoves(const char* where, Span first, Span second, VTermKey key) {
    const std::string a = Looks(first.row, first.from, first.to), b = Looks(second.row, second.from, second.to);
    EXPECT_NE(a, b) << where << ": the highlighted item looks like the next one\n" << pty.ScreenText();
    pty.Key(key);
    // The highlight's move shows when the item left changes; then the rest settles.
    EXPECT_TRUE(pty.WaitFor([&] { return Looks(first.row, first.from, first.to) != a; })) << where;
    pty.Settle();
    const std::string a2 = Looks(first.row, first.from, first.to), b2 = Looks(second.row, second.from, second.to);
    EXPECT_NE(a, a2) << where << ": the item left looks as before";
    EXPECT_NE(b, b2) << where << ": the item reached looks as before";
    EXPECT_NE(a2, b2) << where << ": after the move both items look alike";
  }

  TempDir dir;
  PtySession pty;
};

TEST_P(MonochromeE2E, EveryMenuAndListShowsWhereTheSelectionIs) {
  // The bar: " News " highlighted, " Config " not; its hot letter C stands
  // out from the rest of the item.
  EXPECT_NE(pty.LookAt(22, 3), pty.LookAt(23, 3)) << "hot letter of Config";
  ExpectMoves("menu bar", {3, 9, 14}, {3, 21, 28}, VTERM_KEY_RIGHT);
  pty.Key(VTERM_KEY_LEFT);
  pty.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(pty.WaitForText("View ASCII"));
  EXPECT_NE(pty.LookAt(11, 6), pty.LookAt(12, 6)) << "hot letter E of Edit";
  ExpectMoves("News box", {5, 10, 27}, {6, 10, 27}, VTERM_KEY_DOWN);

  // The headline list of Edit (the three sample messages).
  pty.Char('e');
  ASSERT_TRUE(pty.WaitForText("Select Message by HeadLine"));
  ExpectMoves("headline list", {9, 20, 59}, {10, 20, 59}, VTERM_KEY_DOWN);
  pty.Esc();
  pty.Settle();

  // The file picker of Import Text, on a directory with a subdirectory
  // and two files.
  ASSERT_EQ(::system(("mkdir " + dir.File("adir") + " && touch " + dir.File("b.txt") + " " + dir.File("c.txt")).c_str()),
            0);
  pty.Char('i');
  ASSERT_TRUE(pty.WaitForText("b.txt"));
  // The first entry is ".." (a directory), the next "adir/".
  ExpectMoves("file picker", {9, 21, 38}, {9, 39, 56}, VTERM_KEY_RIGHT);
  pty.Esc();
  pty.Settle();

  // The style box and the colour box under Config.
  pty.Key(VTERM_KEY_RIGHT);
  ASSERT_TRUE(pty.WaitForText("ANSI Colors"));
  pty.Char('o');
  ASSERT_TRUE(pty.WaitForText("PrinterPaper"));
  // It opens on the style in use, ThreeDee.
  ExpectMoves("style box", {12, 27, 40}, {13, 27, 40}, VTERM_KEY_DOWN);
  pty.Esc();
  pty.Settle();
  pty.Char('a');
  ASSERT_TRUE(pty.WaitForText("Color Select"));
  ExpectMoves("colour box", {6, 11, 30}, {7, 11, 30}, VTERM_KEY_DOWN);
  pty.Esc();
  pty.Settle();
  pty.Esc();
  pty.Settle();
  pty.Key(VTERM_KEY_RIGHT);
  pty.Settle();
  pty.Esc();
  EXPECT_EQ(pty.WaitExit(), 0);
}

TEST_P(MonochromeE2E, EditorShowsABlockAndItsStatusLine) {
  pty.Key(VTERM_KEY_DOWN);
  pty.Char('a');
  ASSERT_TRUE(pty.WaitForText("HeadLine"));
  pty.Text("Mono");
  pty.Enter();
  ASSERT_TRUE(pty.WaitForText("Edit News"));
  pty.Text("one two three");
  pty.Key(VTERM_KEY_HOME);
  pty.Ctrl('k');
  pty.Char('b');
  pty.Key(VTERM_KEY_RIGHT);
  pty.Key(VTERM_KEY_RIGHT);
  pty.Key(VTERM_KEY_RIGHT);
  pty.Ctrl('k');
  pty.Char('k');
  // "one" is the block, " two" not (the text area starts at column 4).
  EXPECT_TRUE(pty.WaitFor([&] { return Looks(7, 4, 6) != Looks(7, 8, 10); })) << pty.ScreenText();
  // The status line on the window's bottom frame line, and the frame beside it.
  ASSERT_NE(pty.RowText(24).find("Line:"), std::string::npos) << pty.ScreenText();
  EXPECT_NE(pty.LookAt(9, 24), pty.LookAt(2, 24));
  pty.Key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(pty.WaitForText("Keep changes?"));
  pty.Char('n');
  pty.Settle();
  pty.Esc();
  pty.Key(VTERM_KEY_LEFT);
  pty.Settle();
  pty.Esc();
  EXPECT_EQ(pty.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, MonochromeE2E, ::testing::Values("vt100", "vt220", "xterm-mono"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string n = param.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace gzt::e2e
