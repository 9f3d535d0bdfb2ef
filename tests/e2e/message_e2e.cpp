// One request end to end through the real menu: edit a message's headline
// and text, save with F2, leave with Esc, rebuild centred and view the ANSI
// file; GZT.DAT and both output files are checked byte for byte.
#include <gtest/gtest.h>

#include "e2e/pty_harness.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;
using test::TextFixture;
using test::WriteFile;

// PrinterPaper, border 0x1E, control codes at the top, between messages and
// at the end, as the rebuild fixtures were written for.
std::string Config(const std::string& dir) {
  return "Corvalis BBS\r\nAnsel Quorry\r\n" + dir + "/\r\nGZT.ANS\r\nGZT.ASC\r\nPRINTERPAPER\r\n" +
         "\x1E\r\n\x1E\r\n\x30\r\n\x1F\r\n\x47\r\n\x70\r\n@CLS@\r\n@PAUSE@\r\n\r\n|03\r\n";
}

// Replaces the first occurrence of what in s.
std::string With(std::string s, const std::string& what, const std::string& by) {
  const size_t at = s.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) s.replace(at, what.size(), by);
  return s;
}

TEST(MessageE2E, EditSaveRebuildAndView) {
  TempDir dir;
  const std::string wanted = TextFixture("styles.dat.txt");
  // The first message, before the Sysop mends its headline and first line.
  const std::string start = With(With(wanted, "Spring Update\r\n", "Spring Updat\r\n"), "New doors online.\r\n",
                                 "New doors online\r\n");
  WriteFile(dir.File("GZT.DAT"), start);
  WriteFile(dir.File("gzt.cnf"), Config(dir.path));

  PtySession pty;
  PtySession::Options o;
  o.workDir = dir.path;
  ASSERT_TRUE(StartAtNewsMenu(pty, o)) << pty.ScreenText();
  pty.Char('e');
  ASSERT_TRUE(pty.WaitForText("Select Message by HeadLine")) << pty.ScreenText();
  EXPECT_NE(pty.RowText(9).find("Spring Updat "), std::string::npos);
  EXPECT_NE(pty.RowText(10).find("Welcome"), std::string::npos);
  pty.Enter();
  ASSERT_TRUE(pty.WaitForText("Enter HeadLine: Spring Updat")) << pty.ScreenText();
  pty.Char('e');
  ASSERT_TRUE(pty.WaitForText("Enter HeadLine: Spring Update"));
  pty.Enter();
  ASSERT_TRUE(pty.WaitForText("Edit News")) << pty.ScreenText();
  ASSERT_TRUE(pty.WaitForText(" Line: 1   Column: 1 "));
  EXPECT_NE(pty.RowText(7).find("New doors online"), std::string::npos);
  EXPECT_NE(pty.RowText(24).find("Spring Update"), std::string::npos);
  pty.Key(VTERM_KEY_END);
  pty.Char('.');
  ASSERT_TRUE(pty.WaitForText(" Line: 1   Column: 18 "));
  pty.Key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(2)));
  ASSERT_TRUE(pty.WaitFor([&] { return test::SavedTextFiles(dir.path).size() == 1; }));
  pty.Esc();
  // No question: nothing changed since F2. The news file is rewritten.
  ASSERT_TRUE(pty.WaitFor(
      [&] { return test::SavedTextFiles(dir.path).empty() && !pty.ScreenContains("Edit News"); }))
      << pty.ScreenText();
  ASSERT_TRUE(pty.WaitFor([&] { return ReadFile(dir.File("GZT.DAT")) == wanted; }));
  EXPECT_FALSE(test::FileExists(dir.File("GZT.$$$")));

  pty.Char('r');
  ASSERT_TRUE(pty.WaitForText("Center Text"));
  pty.Char('c');
  const std::string ascii = TextFixture("printerpaper.asc.txt"), ansi = TextFixture("printerpaper.ans.txt");
  ASSERT_TRUE(pty.WaitFor([&] {
    return ReadFile(dir.File("GZT.ASC")) == ascii && ReadFile(dir.File("GZT.ANS")) == ansi;
  })) << "output files differ from the fixtures";
  pty.Esc();  // close the Rebuild box
  ASSERT_TRUE(pty.WaitFor([&] { return !pty.ScreenContains("Left Justify"); }));

  // View ANSI lists the new bulletin through the console, page by page.
  pty.Char('v');
  ASSERT_TRUE(pty.WaitForText("-More-")) << pty.ScreenText();
  EXPECT_TRUE(pty.ScreenContains("Spring Update")) << pty.ScreenText();
  EXPECT_TRUE(pty.ScreenContains("New doors online."));
  EXPECT_FALSE(pty.ScreenContains("Spring Updat ")) << "the old headline is gone";
  pty.Esc();
  ASSERT_TRUE(pty.WaitForText("Gazetron 1.10")) << pty.ScreenText();
  EXPECT_EQ(ExitFromPullDown(pty), 0);
  EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), wanted);
}

// A file the editor cannot hold ends the program; the message shown in the
// edit window is also printed once the terminal is back.
TEST(MessageE2E, ImportOfATooLargeFileStopsWithItsMessage) {
  TempDir dir;
  WriteFile(dir.File("big.txt"), std::string(65519, 'a'));
  PtySession pty;
  PtySession::Options o;
  o.workDir = dir.path;
  ASSERT_TRUE(StartAtNewsMenu(pty, o)) << pty.ScreenText();
  pty.Char('i');
  ASSERT_TRUE(pty.WaitForText("big.txt")) << pty.ScreenText();
  pty.Char('b');
  pty.Enter();
  ASSERT_TRUE(pty.WaitForText("Enter HeadLine: ")) << pty.ScreenText();
  pty.Text("Big");
  pty.Enter();
  EXPECT_EQ(pty.WaitExit(), 1);
  const std::string& out = pty.Output();
  const size_t restored = out.rfind("\033[?1049l");
  // The terminal driver turns the LF of each CR LF line end into CR LF.
  const size_t message = out.rfind("big.txt is too large to edit\r\r\n");
  ASSERT_NE(restored, std::string::npos);
  ASSERT_NE(message, std::string::npos) << out;
  EXPECT_LT(restored, message);
  EXPECT_EQ(ReadFile(dir.File("big.txt")), std::string(65519, 'a'));
  EXPECT_FALSE(test::FileExists(dir.File("GZT{E}.$$$")));
  EXPECT_TRUE(test::SavedTextFiles(dir.path).empty());
}

}  // namespace
}  // namespace gzt::e2e
