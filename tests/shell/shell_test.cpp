#include "shell/shell.h"

#include <gtest/gtest.h>

#include "config/config_file.h"
#include "screen/program_exit.h"

#include <algorithm>
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

class ShellTest : public test::KitTest {};

TEST_F(ShellTest, ExitFromTheBarClearsTheScreenAndWritesTheConfiguration) {
  kit.startAttr = 0x07;
  term.Push({key::Left, key::Esc});
  EXPECT_EQ(RunGazetron(kit), 0);
  EXPECT_EQ(test::ReadFile("gzt.cnf"), ConfigFileBytes(DefaultConfig()));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(term.lastPresented, r), std::string(80, ' ')) << "row " << r;
  EXPECT_TRUE(test::AllAttr(term.lastPresented, 1, 1, 80, 25, 0x07));
}

TEST_F(ShellTest, EscOnNewsOrConfigDoesNothingAndChoosingExitEnds) {
  term.Push({key::Esc, key::Right, key::Esc, key::Right, key::Enter});
  EXPECT_EQ(RunGazetron(kit), 0);
  EXPECT_TRUE(term.keys.empty());
}

TEST_F(ShellTest, HangUpWhileWaitingSavesTheConfigurationAndTellsWhy) {
  test::WriteFile("gzt.cnf", "Old BBS\r\n");
  term.Push({key::Down, KeyOfChar('r')});  // a box open when the line drops
  term.endSessionSignal = 1;
  try {
    RunGazetron(kit);
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 129);
    EXPECT_TRUE(e.lines.empty());
  }
  // Written back in full, as at Exit.
  const std::string saved = test::ReadFile("gzt.cnf");
  EXPECT_EQ(saved.substr(0, 9), "Old BBS\r\n");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 16);
}

TEST_F(ShellTest, OnlyCommandKeysHaveActionsAndOnlyTheLowSixteenBitsCount) {
  const uint32_t commands[] = {3, 4, 5, 7, 8, 9, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29};
  for (uint32_t k : commands) EXPECT_NE(FindCommand(k), nullptr) << k;
  for (uint32_t k : {0u, 1u, 2u, 6u, 10u, 16u, 27u, 30u, 0xFFFFu}) EXPECT_EQ(FindCommand(k), nullptr) << k;
  EXPECT_EQ(FindCommand(0x10003u), FindCommand(3u));
  App app(kit);
  DispatchCommand(app, 0x20003u);
  EXPECT_TRUE(app.exitFlag);
}

TEST_F(ShellTest, RebuildCommandsSetTheJustificationAndShowPathJoinedToNames) {
  App app(kit);
  app.config = DefaultConfig();
  app.config.outputPath = dir + "/out";  // no trailing slash: joined as it stands
  test::WriteFile("GZT.DAT", "");
  const Screen before = kit.screen;
  bool boxShown = false;
  term.onPresent = [&](const Screen& s) {
    boxShown = boxShown || (Row(s, 13).find(" Rebuilding ") != std::string::npos &&
                            Row(s, 14, 21, 59) == Centre(dir + "/outGZT.ANS", 39) &&
                            Row(s, 15, 21, 59) == Centre(dir + "/outGZT.ASC", 39));
  };
  RebuildCommand(app, true);
  EXPECT_TRUE(app.centerText);
  EXPECT_TRUE(boxShown);
  DispatchCommand(app, kCmdLeftJustify);
  EXPECT_FALSE(app.centerText);
  EXPECT_EQ(test::ScreenDiff(kit.screen, before), "");
  EXPECT_EQ(kit.WindowCount(), 0u);
}

}  // namespace
}  // namespace gzt
