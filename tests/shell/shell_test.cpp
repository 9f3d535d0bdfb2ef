#include "shell/shell.h"

#include <gtest/gtest.h>

#include "config/config_file.h"
#include "store/news_file.h"
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include "sys/program_exit.h"

#include <algorithm>
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"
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
  // Short, but with usable bulletin names (no notice at start).
  test::WriteFile("gzt.cnf", "Old BBS\r\n\r\n\r\nGZT.ANS\r\nGZT.ASC\r\n");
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

// A hang-up in the middle of a dialog unwinds it as Esc would (the picker's
// old colour back, Setup's field in hand dropped, a question not answered
// Yes), then the run ends as Exit does: the configuration saved, 128 + signal.
TEST_F(ShellTest, HangUpInADialogUnwindsItAsEscThenSavesAsExitDoes) {
  auto K = [](char c) { return KeyOfChar(static_cast<uint8_t>(c)); };
  struct Case {
    const char* name;
    std::vector<KeyWord> keys;  // the line drops when they run out
    int line;                   // a line of gzt.cnf and what it must hold
    std::string expected;
  };
  const Case cases[] = {
      {"PickerMovedRight", {K('c'), K('a'), K('b'), key::Right, key::Right}, 7, "\x04"},
      {"PickerMovedDown", {K('c'), K('a'), K('h'), key::Down}, 10, "\x1F"},
      {"SetupFieldLeftEarlierKept", {K('c'), K('s'), K('N'), K('e'), K('w'), key::Enter, K('H')}, 1, "New"},
      {"SetupFieldInHandDropped", {K('c'), K('s'), K('N'), K('e'), K('w'), key::Enter, K('H')}, 2, "Ansel Quorry"},
      {"DeleteQuestion", {K('n'), K('d'), key::Enter}, 1, "Corvalis BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unlink("gzt.cnf");
    unlink("GZT.DAT");
    TestTerminal t;
    TestClock clk;
    Kit k(t, clk);
    for (KeyWord key : c.keys) t.Push(key);
    Screen atDrop;
    t.onRead = [&](const Screen& shown) {
      if (t.keys.empty()) atDrop = shown;
    };
    t.endSessionSignal = SIGHUP;
    try {
      RunGazetron(k);
      ADD_FAILURE() << "no stop";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 128 + SIGHUP);
    }
    EXPECT_TRUE(t.keys.empty()) << "the dialog was open when the line dropped";
    EXPECT_EQ(k.WindowCount(), 0u);
    const std::string saved = test::ReadFile("gzt.cnf");
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = saved.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(saved.substr(at, end - at));
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[static_cast<size_t>(c.line - 1)], c.expected);
    if (std::string(c.name) == "DeleteQuestion") {
      EXPECT_NE(Row(atDrop, 1).find("Delete ["), std::string::npos) << "asked before the drop";
      const std::string fresh = test::ReadFile("GZT.DAT");
      unlink("GZT.DAT");
      EnsureNewsFile(kNewsFileName);
      EXPECT_EQ(fresh, test::ReadFile("GZT.DAT")) << "no message deleted";
    }
  }
}

TEST_F(ShellTest, OnlyCommandKeysHaveActionsAndOnlyTheLowSixteenBitsCount) {
  const uint32_t commands[] = {3, 4, 5, 7, 8, 9, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29};
  for (uint32_t k : commands) EXPECT_NE(FindCommand(k), nullptr) << k;
  for (uint32_t k : {0u, 1u, 2u, 6u, 10u, 16u, 27u, 30u, 0xFFFFu}) EXPECT_EQ(FindCommand(k), nullptr) << k;
  EXPECT_EQ(FindCommand(0x10003u), FindCommand(3u));
  App app(kit);
  EXPECT_EQ(DispatchCommand(app, 0x20003u), CommandOutcome::Exit);
}

TEST_F(ShellTest, RebuildCommandsSetTheJustificationAndShowPathJoinedToNames) {
  App app(kit);
  app.config = DefaultConfig();
  // An existing directory without its '/': used as Setup would store it.
  ASSERT_EQ(::mkdir("out", 0755), 0);
  app.config.outputPath = dir + "/out";
  test::WriteFile("GZT.DAT", "");
  const Screen before = kit.screen;
  bool boxShown = false;
  term.onPresent = [&](const Screen& s) {
    boxShown = boxShown || (Row(s, 13).find(" Rebuilding ") != std::string::npos &&
                            Row(s, 14, 21, 59) == Centre(dir + "/out/GZT.ANS", 39) &&
                            Row(s, 15, 21, 59) == Centre(dir + "/out/GZT.ASC", 39));
  };
  RebuildCommand(app.kit, app.config, app.bulletins, true);
  EXPECT_TRUE(app.bulletins.centerText);
  EXPECT_TRUE(boxShown);
  DispatchCommand(app, kCmdLeftJustify);
  EXPECT_FALSE(app.bulletins.centerText);
  EXPECT_EQ(test::ScreenDiff(kit.screen, before), "");
  EXPECT_EQ(kit.WindowCount(), 0u);
}

}  // namespace
}  // namespace gzt

namespace gzt {
namespace {

// The first screen's help line says which files the start created, and
// where; a start that created none, and the next key, show the help alone.
TEST_F(ShellTest, FirstScreenSaysWhichFilesTheStartCreatedAndWhere) {
  struct Case {
    bool config, news;  // present before the start
    std::string said;
  };
  const std::string where = dir + "/";
  const Case cases[] = {
      {false, false, "Gazetron Menu: created gzt.cnf and GZT.DAT in " + where},
      {true, false, "Gazetron Menu: created GZT.DAT in " + where},
      {false, true, "Gazetron Menu: created gzt.cnf in " + where},
      {true, true, "Gazetron Menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    ::unlink("gzt.cnf");
    ::unlink("GZT.DAT");
    if (c.config) test::WriteFile("gzt.cnf", ConfigFileBytes(DefaultConfig()));
    if (c.news) EnsureNewsFile(kNewsFileName);
    std::vector<Screen> shown;
    term.onRead = [&shown](const Screen& s) { shown.push_back(s); };
    term.Push({key::Down, key::Esc, key::Left, key::Esc});
    EXPECT_EQ(RunGazetron(kit), 0);
    ASSERT_GE(shown.size(), 2u);
    if (c.config && c.news) {
      EXPECT_EQ(Row(shown[0], 1), c.said + std::string(80 - c.said.size(), ' '));
      EXPECT_TRUE(test::AllAttr(shown[0], 1, 1, 80, 1, 0x0E));
    } else {
      // A notice, as those after a command look: a blank at each end.
      const std::string notice = " " + c.said + " ";
      EXPECT_EQ(Row(shown[0], 1), notice + std::string(80 - notice.size(), ' '));
      EXPECT_TRUE(test::AllAttr(shown[0], 1, 1, static_cast<int>(notice.size()), 1, 0x74));
    }
    EXPECT_EQ(Row(shown[1], 1).substr(0, 34), "Add a new message to the Gazetron ") << "gone at the next key";
    EXPECT_TRUE(test::FileExists("gzt.cnf"));
    EXPECT_TRUE(test::FileExists("GZT.DAT"));
  }
}

// The notice fits its columns: a long directory keeps its end.
TEST(CreatedFilesNotice, ALongDirectoryKeepsItsEndWithinTheWidth) {
  const std::string dir = "/home/sysop/bbs/nodes/node1/text/bulletins/";
  EXPECT_EQ(CreatedFilesNotice(true, true, dir, 80), "created gzt.cnf and GZT.DAT in " + dir);
  const std::string cut = CreatedFilesNotice(true, true, dir, 65);
  EXPECT_EQ(cut, "created gzt.cnf and GZT.DAT in ...bbs/nodes/node1/text/bulletins/");
  EXPECT_EQ(cut.size(), 65u);
  EXPECT_EQ(CreatedFilesNotice(false, true, "/srv/\x1b/", 80), "created GZT.DAT in /srv/\\x1b/");
  EXPECT_EQ(CreatedFilesNotice(false, false, dir, 80), "");
}

}  // namespace
}  // namespace gzt
