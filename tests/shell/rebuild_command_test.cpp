/*
 * Runs the rebuild commands on a test kit and checks the bulletin files, the box on the screen and
 * the notice in row 1. A test puts GZT.DAT in place or lets PrepareNewsStore create it, runs a
 * command, then reads the files back. The box is looked for in term.lastPresented, since it is
 * gone from the kit by the time the command returns. The two tests of failed rebuilds call
 * RebuildOutputFilesCommand directly to see its outcome, and there an older GZT.ANS must survive.
 */
#include <filesystem>

#include "store/news_file.h"
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"
#include "support/fixture_config.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

class RebuildCommandTest : public test::KitTest {
 protected:
  void SetUp() override {
    test::KitTest::SetUp();
    // With the directory and its slash as output path, the box shows full paths such as dir +
    // "/GZT.ANS". The failure tests use an empty path and so get bare names.
    app.config = test::FixtureConfig(dir + "/", kPrinterPaper);
  }
  App app{kit};
};

TEST_F(RebuildCommandTest, StartUpCreatesTheNewsFile) {
  PrepareNewsStore(app);
  EXPECT_EQ(test::ReadFile("GZT.DAT"), test::TextFixture("sample.dat.txt"));
}

TEST_F(RebuildCommandTest, KeysSetTheJustificationAndRebuildUnderTheBox) {
  test::WriteFile("GZT.DAT", test::TextFixture("worked_example.dat.txt"));
  DispatchCommand(app, kCmdLeftJustify);
  EXPECT_FALSE(app.bulletins.centerText);
  EXPECT_EQ(test::ReadFile("GZT.ASC"), test::TextFixture("worked_example.asc.txt"));
  // A reference, not a copy: the second command draws over it, so the box is checked before that.
  const Screen& shown = term.lastPresented;
  EXPECT_NE(test::Row(shown, 13).find(" Rebuilding "), std::string::npos);
  EXPECT_NE(test::Row(shown, 14).find(dir + "/GZT.ANS"), std::string::npos);
  EXPECT_NE(test::Row(shown, 15).find(dir + "/GZT.ASC"), std::string::npos);
  EXPECT_FALSE(kit.HasWindow());

  DispatchCommand(app, kCmdCenterText);
  EXPECT_TRUE(app.bulletins.centerText);
  const auto lines = test::SplitCrLf(test::ReadFile("GZT.ASC"));
  // Stops the test here if the count is wrong, because lines[8] is read next.
  ASSERT_EQ(lines.size(), 12u);
  // Centred in 73 columns after the first three: 30 blanks, 13 characters, 30 blanks.
  EXPECT_EQ(lines[8].substr(3, 73), std::string(30, ' ') + "Welcome back!" + std::string(30, ' '));
  // Row 1 tells what was built, until the next key.
  EXPECT_EQ(test::Row(kit.screen, 1), " Built GZT.ANS and GZT.ASC: 1 message" + std::string(43, ' '));
  EXPECT_TRUE(kit.NoticeUp());
}

TEST_F(RebuildCommandTest, TheNoticeCountsTheMessagesPublished) {
  PrepareNewsStore(app);  // the three samples
  DispatchCommand(app, kCmdCenterText);
  // Three messages give the plural, where the single one in the test before gives "1 message".
  EXPECT_EQ(test::Row(kit.screen, 1, 1, 40), " Built GZT.ANS and GZT.ASC: 3 messages  ");
}

// The command shows what the rebuild reports.
TEST_F(RebuildCommandTest, EmptyNewsFileShowsTheNoticeAndKeepsTheOutputFiles) {
  test::WriteFile("GZT.DAT", "");
  test::WriteFile("GZT.ANS", "old ansi");
  // No key is scripted either, so the box has to leave after its one delay, without waiting for an
  // answer.
  term.onRead = nullptr;
  const NewsConfig c = test::FixtureConfig("", kPrinterPaper);
  EXPECT_EQ(RebuildOutputFilesCommand(app.kit, app.bulletins, c), RebuildOutcome::EmptyNewsFile);
  EXPECT_EQ(test::ReadFile("GZT.ANS"), "old ansi");
  EXPECT_FALSE(test::FileExists("GZT.ASC"));
  ASSERT_EQ(clock.delays.size(), 1u);
  EXPECT_EQ(clock.delays[0], 2000);
  EXPECT_NE(test::Row(term.lastPresented, 13).find("Empty DAT file"), std::string::npos);
  EXPECT_NE(test::Row(term.lastPresented, 14).find("Use Add New Message"), std::string::npos);
  EXPECT_NE(test::Row(term.lastPresented, 15).find("Nothing to Rebuild"), std::string::npos);
  EXPECT_FALSE(kit.HasWindow());
}

// An output file that cannot be made: row 1 says which and why, and the
// Sysop stays in the program, with the previous files as they were.
TEST_F(RebuildCommandTest, UncreatableOutputIsShownOnRowOneAndLeavesThePreviousFiles) {
  test::WriteFile("GZT.DAT", test::TextFixture("worked_example.dat.txt"));
  test::WriteFile("GZT.ANS", "old ansi");
  const NewsConfig c = test::FixtureConfig("", kPrinterPaper);
  // A directory of that name makes the failure certain, whatever the user's permissions are.
  std::filesystem::create_directory("GZT.ASC");  // the ASCII file cannot be made
  std::string shown;
  // The message flushes keys typed ahead; the key comes once it waits.
  term.onRead = [&](const Screen& s) {
    shown = test::Row(s, 1);
    if (term.keys.empty()) term.keys.push_back(KeyOfChar(' '));
  };
  EXPECT_EQ(RebuildOutputFilesCommand(app.kit, app.bulletins, c), RebuildOutcome::NotWritten);
  // Searching backwards from position 0 can match at the start alone, so this tests how the row
  // begins.
  EXPECT_EQ(shown.rfind("ExistOnPath but other error: GZT.ASC: Is a directory Press any key...", 0), 0u)
      << shown;
  EXPECT_EQ(test::ReadFile("GZT.ANS"), "old ansi");
  // The three entries are GZT.DAT, GZT.ANS and the GZT.ASC directory; a partly written file left
  // behind would make a fourth.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3);
}

}  // namespace
}  // namespace gzt
