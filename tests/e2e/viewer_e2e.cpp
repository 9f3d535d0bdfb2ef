// The real program in a pseudo-terminal: View ANSI pages through the output
// file, Esc ends the listing and the menu comes back as it was.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_harness.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

// Fields end in CR LF and the directory gets a closing slash. The last two of the six single-byte
// fields, 0x47 and 0x70, are the same values the build test expects as attributes on the first two
// lines of a message.
std::string ConfigBytes(const std::string& dir) {
  return std::string("Corvalis BBS\r\nAnsel Quorry\r\n") + dir + "/\r\nGZT.ANS\r\nGZT.ASC\r\nTHREEDEE\r\n" +
         "\x04\r\n\x1E\r\n\x30\r\n\x1F\r\n\x47\r\n\x70\r\n\r\n\r\n\r\n\r\n";
}

std::string Num(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

class ViewerE2E : public ::testing::Test {
 protected:
  // The configuration has to be on disk before the program starts in that directory. A failed
  // ASSERT here keeps the test body from running.
  void SetUp() override {
    test::WriteFile(dir.File("gzt.cnf"), ConfigBytes(dir.path));
    PtySession::Options o;
    o.workDir = dir.path;
    ASSERT_TRUE(pty.Start(o));
    ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
  }
  // Opens News and highlights View ANSI (one above View ASCII, the last item).
  void GoToViewAnsi() {
    pty.Key(VTERM_KEY_DOWN);
    ASSERT_TRUE(pty.WaitForText("View ASCII"));
    pty.Key(VTERM_KEY_END);
    pty.Key(VTERM_KEY_UP);
    ASSERT_TRUE(pty.WaitForText("View the current ANSI Gazetron file"));
    pty.Settle();
  }
  // Members are destroyed in reverse order, so the session goes before the directory it runs in.
  TempDir dir;
  PtySession pty;
};

TEST_F(ViewerE2E, PageThenEscAndTheMenuComesBack) {
  // 60 lines in yellow on blue, each ending in a reset.
  std::string file;
  // Blue background (44) and bold yellow (1;33) make the PC attribute 0x1E that is checked on the
  // first page.
  for (int i = 1; i <= 60; ++i) file += "\x1B[0;44m\x1B[1;33mLine " + Num(i) + "\x1B[0m\r\n";
  test::WriteFile(dir.File("GZT.ANS"), file);

  GoToViewAnsi();
  const std::string menu = pty.ScreenText();
  // Scans row 10 for the item's first letter. With no V there it stops at 80, and the check of the
  // row's text then ends the test.
  int itemCol = 1;
  while (itemCol < 80 && pty.CharAt(itemCol, 10) != 'V') ++itemCol;
  ASSERT_NE(pty.RowText(10).find("View ANSI"), std::string::npos);
  const int highlight = pty.PcAttrAt(itemCol, 10);
  EXPECT_EQ(highlight, 0x74);

  pty.Enter();
  ASSERT_TRUE(pty.WaitForText("-More-")) << pty.ScreenText();
  EXPECT_EQ(pty.RowText(1).substr(0, 7), "Line 01") << pty.ScreenText();
  EXPECT_EQ(pty.RowText(24).substr(0, 7), "Line 24");
  EXPECT_EQ(pty.PcAttrAt(1, 1), 0x1E);
  EXPECT_EQ(pty.ScreenText().find("Gazetron 1.10"), std::string::npos) << "menu taken off";

  pty.Char(' ');
  // The first -More- may still be on the screen, so the wait is for the foot of the new page: 24
  // lines a page, 25 to 48 on the second.
  ASSERT_TRUE(pty.WaitFor([&] { return pty.RowText(24).substr(0, 7) == "Line 48"; })) << pty.ScreenText();
  ASSERT_TRUE(pty.WaitForText("-More-"));
  EXPECT_EQ(pty.RowText(1).substr(0, 7), "Line 25");

  pty.Esc();
  ASSERT_TRUE(pty.WaitForText("Gazetron 1.10")) << pty.ScreenText();
  pty.Settle();
  EXPECT_EQ(pty.ScreenText(), menu);
  EXPECT_EQ(pty.PcAttrAt(itemCol, 10), highlight);
  EXPECT_EQ(pty.PcAttrAt(60, 20), 0x07) << "the rest of the screen blank, colours reset";

  EXPECT_EQ(ExitFromPullDown(pty), 0);
}

TEST_F(ViewerE2E, BuildThenViewPageEscAndTheMenuComesBack) {
  // Three messages of twelve text lines: 21 lines each in ThreeDee, 65 in all.
  std::string news;
  for (int m = 1; m <= 3; ++m) {
    news += "\xFE\xFD\xFE\xFD\r\n12/2" + std::to_string(m) + "/91 at 11:22:01 am\r\nHeadline " + Num(m) + "\r\n";
    for (int t = 1; t <= 12; ++t) news += "Message " + Num(m) + " line " + Num(t) + "\r\n";
  }
  test::WriteFile(dir.File("GZT.DAT"), news);

  pty.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(pty.WaitForText("View ASCII"));
  pty.Char('r');
  ASSERT_TRUE(pty.WaitForText("Center Text"));
  pty.Char('c');
  ASSERT_TRUE(pty.WaitFor([&] { return test::FileExists(dir.File("GZT.ANS")); }));
  // The file can exist before the build is through, so the message is awaited as well.
  ASSERT_TRUE(pty.WaitForText("Built GZT.ANS and GZT.ASC: ")) << pty.ScreenText();
  pty.Esc();
  ASSERT_TRUE(pty.WaitFor([&] { return !pty.ScreenContains("Center Text"); }));
  pty.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(pty.WaitForText("View the current ANSI Gazetron file"));
  pty.Settle();
  const std::string menu = pty.ScreenText();

  pty.Enter();
  ASSERT_TRUE(pty.WaitForText("-More-")) << pty.ScreenText();
  // 24 lines: the empty first row has scrolled away.
  EXPECT_NE(pty.RowText(3).find("Corvalis BBS"), std::string::npos) << pty.ScreenText();
  EXPECT_NE(pty.RowText(5).find("12/21/91 at 11:22:01 am"), std::string::npos);
  EXPECT_NE(pty.RowText(9).find("Message 01 line 01"), std::string::npos);
  EXPECT_EQ(pty.PcAttrAt(30, 9), 0x47);
  EXPECT_EQ(pty.PcAttrAt(30, 10), 0x70);
  EXPECT_NE(pty.RowText(24).find("Corvalis BBS"), std::string::npos) << "the third line of message 2";

  pty.Char(' ');
  ASSERT_TRUE(pty.WaitFor([&] { return pty.RowText(2).find("12/22/91 at 11:22:01 am") != std::string::npos; }))
      << pty.ScreenText();
  EXPECT_NE(pty.RowText(1).find("SYSOP: Ansel Quorry"), std::string::npos);
  ASSERT_TRUE(pty.WaitForText("-More-"));

  pty.Esc();
  ASSERT_TRUE(pty.WaitForText("Gazetron 1.10")) << pty.ScreenText();
  pty.Settle();
  EXPECT_EQ(pty.ScreenText(), menu);

  EXPECT_EQ(ExitFromPullDown(pty), 0);
}

TEST_F(ViewerE2E, MarqueeRowsReachTheTerminalWhole) {
  test::WriteFile(dir.File("GZT.ANS"), test::Fixture("marquis.ans"));
  GoToViewAnsi();
  pty.Enter();
  ASSERT_TRUE(pty.WaitForText("-More-")) << pty.ScreenText();
  pty.Char(' ');
  ASSERT_TRUE(pty.WaitForText("Hit any key ...")) << pty.ScreenText();
  // The last two rows of blocks, in the border colour and its blinking inverse.
  for (int row : {22, 23}) {
    for (int c = 1; c <= 79; ++c) {
      EXPECT_EQ(pty.CharAt(c, row), 0x2588u) << "row " << row << " column " << c;
      // In row 23 the odd columns are inverse, in row 22 the even ones, so the blocks form a
      // checkerboard. 0xC0 is 0x04 with its colours swapped (0x40) plus the blink bit 0x80.
      const bool inverse = (c % 2 == 1) == (row == 23);
      EXPECT_EQ(pty.PcAttrAt(c, row), inverse ? 0xC0 : 0x04) << "row " << row << " column " << c;
    }
    EXPECT_EQ(pty.CharAt(80, row), static_cast<uint32_t>(' '));
  }
  pty.Char('x');
  ASSERT_TRUE(pty.WaitForText("Gazetron 1.10")) << pty.ScreenText();
  EXPECT_EQ(ExitFromPullDown(pty), 0);
}

}  // namespace
}  // namespace gzt::e2e
