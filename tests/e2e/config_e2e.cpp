// The real program in a pseudo-terminal: style, colour and Setup changes go
// to gzt.cnf at exit and come back at the next start.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;

class ConfigE2E : public ::testing::Test {
 protected:
  void Start() {
    PtySession::Options o;
    o.workDir = dir.path;
    pty = std::make_unique<PtySession>();
    ASSERT_TRUE(pty->Start(o));
    ASSERT_TRUE(pty->WaitForText("Gazetron Menu")) << pty->ScreenText();
  }
  // From the bar: pull down " Config " by its hot key.
  void OpenConfig() {
    pty->Char('c');
    ASSERT_TRUE(pty->WaitForText("ANSI Colors")) << pty->ScreenText();
  }
  void OpenSetup() {
    pty->Char('s');
    ASSERT_TRUE(pty->WaitForText("SetUp - <Esc> when done")) << pty->ScreenText();
  }
  void WaitGone(const std::string& text) {
    ASSERT_TRUE(pty->WaitFor([&] { return !pty->ScreenContains(text); })) << pty->ScreenText();
    pty->Settle();
  }
  // Waits for the help line of a menu item: the menu has taken the key.
  void WaitHelp(const std::string& help) { ASSERT_TRUE(pty->WaitForText(help)) << pty->ScreenText(); }
  // From the Config pull-down: back to the bar, to Exit, and out.
  void ExitFromConfig() { ASSERT_EQ(ExitFromPullDown(*pty), 0); }
  std::string Expected() const {
    return std::string("Night Owl BBS\r\nAnsel Quorry\r\n") + dir.path + "/\r\nGZT.ANS\r\nGZT.ASC\r\nMARQUIS\r\n" +
           "\x05\r\n\x1E\r\n\x30\r\n\x1F\r\n\x47\r\n\x70\r\n\r\n\r\n\r\n\r\n";
  }
  TempDir dir;
  std::unique_ptr<PtySession> pty;
};

TEST_F(ConfigE2E, StyleColourAndBbsNameSurviveARestart) {
  Start();
  OpenConfig();

  pty->Char('o');
  ASSERT_TRUE(pty->WaitForText("PrinterPaper"));
  pty->Char('m');
  ASSERT_TRUE(pty->WaitForText("Selecting")) << pty->ScreenText();
  EXPECT_TRUE(pty->ScreenContains("Marquis"));
  WaitGone("Selecting");
  pty->Esc();
  WaitHelp("Select Gazetron output style");

  pty->Char('a');
  ASSERT_TRUE(pty->WaitForText("Border Color"));
  pty->Char('b');
  ASSERT_TRUE(pty->WaitForText("Select Border Color")) << pty->ScreenText();
  EXPECT_EQ(pty->CharAt(12, 6), U'\u25D8');  // ◘ on red on black, the default border colour
  EXPECT_EQ(pty->PcAttrAt(12, 6), 0x04);
  EXPECT_EQ(pty->CharAt(28, 7), U'\u2588') << "the Marquis sample border";
  pty->Key(VTERM_KEY_RIGHT);
  ASSERT_TRUE(pty->WaitFor([&] { return pty->CharAt(12, 6) == U'\u25A0'; })) << pty->ScreenText();
  EXPECT_EQ(pty->CharAt(13, 6), U'\u25D8');
  pty->Enter();
  WaitGone("Select Border Color");
  pty->Esc();
  WaitHelp("Change default ANSI colors used in the Gazetron ANSI file");

  OpenSetup();
  EXPECT_EQ(pty->CharAt(9, 7), U'\u2554') << "double frames after the picker";
  EXPECT_TRUE(pty->ScreenContains("Current Style = MARQUIS"));
  pty->Text("Night Owl BBS");
  pty->Enter();
  ASSERT_TRUE(pty->WaitForText("Enter the Sysop name"));
  pty->Esc();
  WaitGone("SetUp - <Esc> when done");
  EXPECT_NE(ReadFile(dir.File("gzt.cnf")).find("Corvalis BBS\r\n"), std::string::npos)
      << "nothing is written before Exit";
  ExitFromConfig();
  EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), Expected());

  Start();
  OpenConfig();
  OpenSetup();
  EXPECT_NE(pty->RowText(9).find("Night Owl BBS"), std::string::npos) << pty->RowText(9);
  EXPECT_TRUE(pty->ScreenContains("Current Style = MARQUIS"));
  EXPECT_EQ(pty->CharAt(9, 7), U'\u2552') << "a new run starts with single-sided frames";
  pty->Esc();
  WaitGone("SetUp - <Esc> when done");
  pty->Char('a');
  ASSERT_TRUE(pty->WaitForText("Border Color"));
  pty->Char('b');
  ASSERT_TRUE(pty->WaitForText("Select Border Color"));
  EXPECT_EQ(pty->PcAttrAt(13, 6), 0x05) << "the picker starts on the saved colour";
  EXPECT_EQ(pty->CharAt(13, 6), U'\u25D8');
  pty->Esc();
  WaitGone("Select Border Color");
  pty->Esc();
  WaitHelp("Change default ANSI colors used in the Gazetron ANSI file");
  ExitFromConfig();
  EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), Expected());
}

// The line drops (or the session is terminated) with the picker moved off
// the border colour: the run ends as Exit does, with the colour it had.
TEST_F(ConfigE2E, HangUpInThePickerSavesTheOldColour) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    Start();
    OpenConfig();
    pty->Char('a');
    ASSERT_TRUE(pty->WaitForText("Border Color"));
    pty->Char('b');
    ASSERT_TRUE(pty->WaitForText("Select Border Color"));
    pty->Key(VTERM_KEY_RIGHT);
    ASSERT_TRUE(pty->WaitFor([&] { return pty->CharAt(13, 6) == U'\u25D8'; })) << pty->ScreenText();
    pty->Signal(sig);
    EXPECT_EQ(pty->WaitExit(), 128 + sig);
    const std::string saved = ReadFile(dir.File("gzt.cnf"));
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = saved.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(saved.substr(at, end - at));
    ASSERT_EQ(lines.size(), 16u) << saved;
    EXPECT_EQ(lines[6], "\x04") << "the border colour as it was";
  }
}

}  // namespace
}  // namespace gzt::e2e
