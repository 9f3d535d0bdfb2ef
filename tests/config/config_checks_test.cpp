/*
 * Tests the checks on the output path and the two output file names, first as plain functions and
 * then through the whole program. The function tests compare the problems found with the
 * configuration that is used instead. The program tests save a configuration to gzt.cnf, run
 * RunGazetron on a scripted terminal, and look at the screen, the beeps and the files afterwards.
 * Throughout, a bad value is replaced only for use, while the file keeps what the Sysop wrote.
 */
#include "config/config_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include <deque>
#include <filesystem>

#include "config/config_file.h"
#include "store/news_file.h"
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "sys/program_exit.h"
#include "shell/shell.h"
#include "support/test_env.h"

namespace gzt {
namespace {

TEST(PlainFileName, OnlyANameInTheDirectoryItself) {
  struct Case {
    std::string name;
    bool plain;
  };
  // Only the exact names "." and ".." are refused for their dots, so "..x" passes. The last name
  // is built with its length, 9, to keep the NUL inside it: as a C string it would end there and
  // look like the good name GZT.ANS.
  const Case cases[] = {
      {"GZT.ANS", true},       {"news.ans", true},     {"..x", true},  {"x..", true},
      {"a\x1b" "b", true},     {".hidden", true},      {"", false},    {".", false},
      {"..", false},           {"../x", false},        {"/x", false},  {"a/b", false},
      {"x/", false},           {std::string("GZT.ANS\0x", 9), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << "\"" << c.name << "\"";
}

class ConfigChecksTest : public test::KitTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: the relative mkdir and the output path both depend on the
    // test's own directory.
    test::KitTest::SetUp();
    ASSERT_EQ(::mkdir("bbs", 0755), 0);
    config = DefaultConfig();
    config.outputPath = dir + "/bbs/";
  }
  NewsConfig config;
};

// Each value that fails gives way to its default, on its own; a path that
// needs only Setup's clean-up is used cleaned up.
TEST_F(ConfigChecksTest, UsableConfigReplacesOnlyWhatFails) {
  struct Case {
    const char* name;
    std::string outputPath, ansi, ascii;
    std::vector<int> lines;  // the problems reported
    std::string usedPath, usedAnsi, usedAscii;
  };
  const std::string cwd = dir + "/";
  // The numbers are lines of gzt.cnf: 3 the output path, 4 the ANSI name, 5 the ASCII name. An
  // empty path is valid and stays empty, while a failing one becomes the current directory written
  // out. The NUL path would read as the existing "bbs/" in a C call, yet it is refused.
  const Case cases[] = {
      {"AllGood", dir + "/bbs/", "A.ANS", "A.ASC", {}, dir + "/bbs/", "A.ANS", "A.ASC"},
      {"EmptyPathIsTheCurrentDirectory", "", "A.ANS", "A.ASC", {}, "", "A.ANS", "A.ASC"},
      {"SlashAddedAsSetupWould", dir + "/bbs", "A.ANS", "A.ASC", {}, dir + "/bbs/", "A.ANS", "A.ASC"},
      {"MissingDirectory", dir + "/gone/", "A.ANS", "A.ASC", {3}, cwd, "A.ANS", "A.ASC"},
      {"RelativeMissing", "gone", "A.ANS", "A.ASC", {3}, cwd, "A.ANS", "A.ASC"},
      {"DoubleSlash", dir + "//bbs/", "A.ANS", "A.ASC", {3}, cwd, "A.ANS", "A.ASC"},
      {"NulInPath", std::string("bbs/\0/", 6), "A.ANS", "A.ASC", {3}, cwd, "A.ANS", "A.ASC"},
      {"AnsiClimbsOut", dir + "/bbs/", "../../x", "A.ASC", {4}, dir + "/bbs/", "GZT.ANS", "A.ASC"},
      {"AsciiIsDotDot", dir + "/bbs/", "A.ANS", "..", {5}, dir + "/bbs/", "A.ANS", "GZT.ASC"},
      {"AllThree", "/no/such/", "", "/etc/x", {3, 4, 5}, cwd, "GZT.ANS", "GZT.ASC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.outputPath = c.outputPath;
    config.ansiFileName = c.ansi;
    config.asciiFileName = c.ascii;
    std::vector<int> lines;
    for (const ConfigProblem& p : CheckOutputFiles(config)) lines.push_back(p.line);
    EXPECT_EQ(lines, c.lines);
    const NewsConfig used = UsableConfig(config);
    EXPECT_EQ(used.outputPath, c.usedPath);
    EXPECT_EQ(used.ansiFileName, c.usedAnsi);
    EXPECT_EQ(used.asciiFileName, c.usedAscii);
    EXPECT_EQ(used.bbsName, config.bbsName);
  }
}

TEST_F(ConfigChecksTest, ProblemTextNamesTheLineAndEscapesTheValue) {
  // Control bytes are spelled out as \x1b and \x07, so a damaged value cannot send escape
  // sequences to the terminal that shows the message.
  EXPECT_EQ(ProblemText({3, "/bbs\x1b]0;x\x07/"}, "/etc/gzt.cnf"),
            "/etc/gzt.cnf line 3: output path \"/bbs\\x1b]0;x\\x07/\" is not an existing directory");
  EXPECT_EQ(ProblemText({5, "../x"}, "gzt.cnf"),
            "gzt.cnf line 5: ASCII file name \"../x\" is not a plain file name (no \"/\", not \".\" or \"..\")");
  // A path too long is told as such, not as a missing directory.
  const std::string longPath = "/" + std::string(254, 'p');
  // The path has 255 characters without a final "/", and adding one makes 256, one over the limit.
  NewsConfig tooLong = DefaultConfig();
  tooLong.outputPath = longPath;
  EXPECT_EQ(CheckOutputFiles(tooLong).size(), 1u);
  EXPECT_EQ(ProblemText({3, longPath}, "gzt.cnf"),
            "gzt.cnf line 3: output path \"" + longPath + "\" is longer than 255 characters with its final \"/\"");
  EXPECT_EQ(ProblemOnRow1({3, longPath}).substr(0, 78),
            "gzt.cnf line 3, longer than 255 characters (the current directory is used): \"/");
}

// The full-screen program: the problem on row 1 at start (a key goes on),
// then the rebuild writes the default name in the output directory, and
// gzt.cnf keeps the value for the Sysop to mend in Setup.
TEST_F(ConfigChecksTest, FullScreenProgramTellsAtStartAndWritesOnlyInTheOutputDirectory) {
  // Joined to the output path this name would climb out of bbs and land beside it, which is why
  // the file looked for below is "x\x1b" in the test's directory.
  config.ansiFileName = "../x\x1b";
  SaveConfig(config);
  EnsureNewsFile(kNewsFileName);
  Screen atStart;
  // Enter for the notice, then Rebuild Output, Center Text, and Exit; each
  // key typed only when the program waits for one.
  std::deque<KeyWord> script{key::Enter, key::Down, KeyOfChar('r'), KeyOfChar('c'),
                             key::Esc,   key::Esc,  key::End,       key::Esc};
  int reads = 0;
  term.onRead = [&](const Screen& s) {
    // The first read is the notice waiting for its key, so the screen is copied before Enter is
    // pushed and the notice goes away.
    if (reads++ == 0) atStart = s;
    if (!script.empty()) {
      term.Push(script.front());
      script.pop_front();
    }
  };
  EXPECT_EQ(RunGazetron(kit), 0);
  // The message is 67 characters long, with the escape byte shown as four.
  EXPECT_EQ(test::Row(atStart, 1, 1, 67), "gzt.cnf line 4, not a plain file name (GZT.ANS is used): \"../x\\x1b\"");
  EXPECT_EQ(term.beeps, 1);
  EXPECT_TRUE(test::FileExists("bbs/GZT.ANS"));
  EXPECT_TRUE(test::FileExists("bbs/GZT.ASC"));
  EXPECT_FALSE(std::filesystem::exists("x\x1b"));
  NewsConfig saved;
  LoadConfig(saved);
  EXPECT_EQ(saved.ansiFileName, "../x\x1b");
}

TEST_F(ConfigChecksTest, HangUpDuringTheNoticeAtStartEndsAsExitDoes) {
  config.outputPath = "/no/such/dir/";
  SaveConfig(config);
  const std::string before = test::ReadFile("gzt.cnf");
  // The session ends while the program waits for a key. The stop arrives as a ProgramExit with the
  // shell's usual code for a signal, 128 + 15 = 143.
  term.endSessionSignal = SIGTERM;
  try {
    RunGazetron(kit);
    ADD_FAILURE() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 128 + SIGTERM);
  }
  EXPECT_EQ(term.beeps, 1) << "the notice was up";
  EXPECT_EQ(test::ReadFile("gzt.cnf"), before) << "saved, the value kept for Setup";
}

TEST_F(ConfigChecksTest, NoNoticeWhenEverythingIsUsable) {
  SaveConfig(config);
  // With no notice to answer, both keys go to the menus and are enough to leave the program.
  term.Push({key::Left, key::Esc});
  EXPECT_EQ(RunGazetron(kit), 0);
  EXPECT_EQ(term.beeps, 0);
  EXPECT_TRUE(term.keys.empty());
}

}  // namespace
}  // namespace gzt
