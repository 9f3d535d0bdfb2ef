// The Sysop always knows whether the bulletins are current: after a change
// of the news file the help line of "Rebuild Output" says they are out of
// date and Exit offers to rebuild them; once rebuilt, nothing is asked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "e2e/pty_harness.h"
#include "bulletin/rebuild.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;

constexpr const char* kCurrentHelp = "(Re)Build the ANSI and ASCII Gazetron output files";
constexpr const char* kStaleHelp = "(Re)Build the ANSI and ASCII Gazetron output files: they are OUT OF DATE";

std::string ConfigBytes(const std::string& dir) {
  return "Corvalis BBS\r\nAnsel Quorry\r\n" + dir + "/\r\nGZT.ANS\r\nGZT.ASC\r\nPRINTERPAPER\r\n" +
         "\x04\r\n\x1E\r\n\x30\r\n\x1F\r\n\x47\r\n\x70\r\n\r\n\r\n\r\n\r\n";
}

class BulletinsE2E : public ::testing::Test {
 protected:
  void SetUp() override { test::WriteFile(dir.File("gzt.cnf"), ConfigBytes(dir.path)); }
  // Starts the program and opens the News pull-down.
  void Start() {
    pty = std::make_unique<PtySession>();
    PtySession::Options o;
    o.workDir = dir.path;
    ASSERT_TRUE(StartAtNewsMenu(*pty, o)) << pty->ScreenText();
  }
  // From the News pull-down; back in it with "Add New Message" highlighted.
  void AddMessage(const std::string& headline, const std::string& text) {
    std::string why;
    ASSERT_TRUE(AddMessageWithCtrlKX(*pty, headline, text, why)) << why;
    ASSERT_TRUE(pty->WaitFor([&] { return !pty->ScreenContains("Edit News"); })) << pty->ScreenText();
    // Row 1 tells of the store until the next key.
    ASSERT_TRUE(pty->WaitForText("Added: " + headline)) << pty->ScreenText();
  }
  // From the News pull-down with "Add New Message" highlighted: the help
  // line of "Rebuild Output", four items down.
  std::string RebuildHelp() {
    for (int i = 0; i < 4; ++i) pty->Key(VTERM_KEY_DOWN);
    EXPECT_TRUE(pty->WaitForText("(Re)Build the ANSI")) << pty->ScreenText();
    pty->Settle();
    std::string help = pty->RowText(1);
    help.erase(help.find_last_not_of(' ') + 1);
    pty->Key(VTERM_KEY_HOME);
    EXPECT_TRUE(pty->WaitForText("Add a new message to the Gazetron"));
    return help;
  }
  // Rebuild Output, Center Text or Left Justify, and back to the News pull-down.
  void Rebuild(bool centred) {
    pty->Char('r');
    ASSERT_TRUE(pty->WaitForText("Center Text"));
    pty->Char(centred ? 'c' : 'l');
    ASSERT_TRUE(pty->WaitForText("Built GZT.ANS and GZT.ASC: ")) << pty->ScreenText();
    pty->Settle();
    pty->Esc();
    ASSERT_TRUE(pty->WaitFor([&] { return !pty->ScreenContains("Center Text"); }));
    pty->Key(VTERM_KEY_HOME);
    ASSERT_TRUE(pty->WaitForText("Add a new message to the Gazetron"));
  }
  TempDir dir;
  std::unique_ptr<PtySession> pty;
};

TEST_F(BulletinsE2E, ExitOffersTheRebuildOnlyWhileTheBulletinsAreOutOfDate) {
  Start();
  Rebuild(true);
  EXPECT_EQ(RebuildHelp(), kCurrentHelp);

  AddMessage("Fresh News", "Hot off the press");
  EXPECT_EQ(RebuildHelp(), kStaleHelp);
  const std::string oldAscii = ReadFile(dir.File("GZT.ASC"));
  EXPECT_EQ(oldAscii.find("Hot off the press"), std::string::npos);
  // Y, the default, rebuilds as the last rebuild did: centred.
  EXPECT_EQ(ExitFromPullDown(*pty, 'Y'), 0) << pty->ScreenText();
  const std::string ascii = ReadFile(dir.File("GZT.ASC"));
  EXPECT_NE(ascii.find("|" + JustifyLine("Hot off the press", true) + "|"), std::string::npos);
  EXPECT_NE(ascii.find(Centre("Fresh News", 41)), std::string::npos);
  EXPECT_NE(ReadFile(dir.File("GZT.ANS")).find("Hot off the press"), std::string::npos);

  // Current now: the next session is not asked.
  Start();
  EXPECT_EQ(RebuildHelp(), kCurrentHelp);
  EXPECT_EQ(ExitFromPullDown(*pty), 0) << pty->ScreenText();

  // A change, then N: the bulletins stay as they were.
  Start();
  AddMessage("Second", "Not yet published");
  EXPECT_EQ(ExitFromPullDown(*pty, 'N'), 0) << pty->ScreenText();
  EXPECT_EQ(ReadFile(dir.File("GZT.ASC")), ascii);

  // Still out of date in the next session; a rebuild from the menu settles it.
  Start();
  EXPECT_EQ(RebuildHelp(), kStaleHelp);
  Rebuild(false);
  EXPECT_EQ(RebuildHelp(), kCurrentHelp);
  EXPECT_EQ(ExitFromPullDown(*pty), 0) << pty->ScreenText();
  EXPECT_NE(ReadFile(dir.File("GZT.ASC")).find("|" + JustifyLine("Not yet published", false) + "|"),
            std::string::npos);
}

}  // namespace
}  // namespace gzt::e2e
