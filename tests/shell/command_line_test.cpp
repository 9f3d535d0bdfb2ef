/*
 * Feeds whole argument lists to ParseCommandLine and compares the mode, the settings and the exact
 * error text, then checks the help text against the program's exit codes and its documentation.
 * The parsing tests are tables of rows: Job, Mode and Usage build those of the first test, Parse
 * turns a row's words into an argv, and Shown labels a failure. The later tests search the string
 * from UsageText, and the last one uses ListedCodes to pull the exit codes out of the help, the
 * README and the man page and holds all three to one list.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include "support/test_env.h"

namespace gzt {
namespace {

// One row of the first table. The error is compared in every row as a whole string, so a row that
// should parse carries an empty one and a changed wording in the parser has to be changed here
// too.
struct ParseCase {
  std::vector<const char*> args;  // after the program's name
  RunMode mode;
  bool rebuild, center;
  std::string png, error;
};
// Leaving png out is a check as well: pngFile must then stay empty.
ParseCase Job(std::vector<const char*> args, bool rebuild, bool center, std::string png = "") {
  return {std::move(args), RunMode::Batch, rebuild, center, std::move(png), ""};
}
ParseCase Mode(std::vector<const char*> args, RunMode mode) { return {std::move(args), mode, false, false, "", ""}; }
ParseCase Usage(std::vector<const char*> args, std::string error) {
  return {std::move(args), RunMode::UsageError, false, false, "", std::move(error)};
}

// The words after the program's name, parsed as main gets them.
CommandLine Parse(const std::vector<const char*>& args) {
  std::vector<const char*> argv{"gazetron"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The language gives main a null pointer at argv[argc], so one is added here and left out of the
  // count: for "-r left" the vector holds four entries and argc is 3.
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
}

// "gazetron -r left", for the trace of a failed case.
std::string Shown(const std::vector<const char*>& args) {
  std::string shown = "gazetron";
  for (const char* a : args) shown += std::string(" ") + a;
  return shown;
}

TEST(CommandLine, EachFormParsesToItsJobOrOneLineOfWhyNot) {
  using M = RunMode;
  // Long options and the values of --rebuild may both be cut short: "--reb", "c" and "cen" are
  // taken, while "centre" is refused because it is not a beginning of "center". Errors give the
  // option's full name even when a short form was typed, so "--re" is reported as '--rebuild'.
  // With "-h --frobnicate" the help wins, and the unknown option after it must raise no error.
  const ParseCase cases[] = {
      Mode({}, M::Interactive),
      Job({"--rebuild", "center"}, true, true),
      Job({"--rebuild=center"}, true, true),
      Job({"-r", "center"}, true, true),
      Job({"-rleft"}, true, false),
      Job({"--reb", "left"}, true, false),
      Job({"--r=c"}, true, true),
      Job({"--rebuild", "l"}, true, false),
      Job({"--png=x.png"}, false, false, "x.png"),
      Job({"--pn", "x.png", "-r", "cen"}, true, true, "x.png"),
      Job({"-p", "-r"}, false, false, "-r"),  // an option's argument is taken whole
      Job({"--rebuild", "left", "--"}, true, false),
      Mode({"--help"}, M::Help),
      Mode({"--he"}, M::Help),
      Mode({"-h", "--frobnicate"}, M::Help),
      Mode({"--version"}, M::Version),
      Mode({"--v"}, M::Version),
      Mode({"-V"}, M::Version),
      Usage({"--rebuild"}, "option '--rebuild' requires an argument"),
      Usage({"--re"}, "option '--rebuild' requires an argument"),
      Usage({"-r"}, "option requires an argument -- 'r'"),
      Usage({"--png"}, "option '--png' requires an argument"),
      Usage({"--png="}, "--png needs a file name"),
      Usage({"--rebuild", "sideways"}, "--rebuild takes center or left, not 'sideways'"),
      Usage({"--rebuild="}, "--rebuild takes center or left, not ''"),
      Usage({"--rebuild", "centre"}, "--rebuild takes center or left, not 'centre'"),
      Usage({"-r", "left", "-r", "left"}, "--rebuild given twice"),
      Usage({"--png", "a", "--png", "b"}, "--png given twice"),
      Usage({"--frobnicate"}, "unrecognized option '--frobnicate'"),
      Usage({"--frob=1"}, "unrecognized option '--frob'"),
      Usage({"-x"}, "invalid option -- 'x'"),
      Usage({"-rleft", "-x"}, "invalid option -- 'x'"),
      Usage({"--help=yes"}, "option '--help' doesn't allow an argument"),
      Usage({"center"}, "unexpected argument 'center'"),
      Usage({"--rebuild", "left", "now"}, "unexpected argument 'now'"),
      Usage({"--", "--help"}, "unexpected argument '--help'"),
  };
  // The first round ends with a usage error, so the second also begins right after a failed parse.
  // Anything kept between calls, such as a note that --rebuild was already seen, would make rows
  // fail.
  for (int round = 0; round < 2; ++round)  // a second parse starts afresh
    for (const ParseCase& c : cases) {
      SCOPED_TRACE(Shown(c.args));
      const CommandLine cl = Parse(c.args);
      EXPECT_EQ(cl.mode, c.mode);
      EXPECT_EQ(cl.error, c.error);
      // The job's fields are compared for batch rows only; the table makes no promise about them
      // in the other modes.
      if (c.mode != RunMode::Batch) continue;
      EXPECT_EQ(cl.rebuild, c.rebuild);
      EXPECT_EQ(cl.center, c.center);
      EXPECT_EQ(cl.pngFile, c.png);
    }
}

// --fit-pages may stand before --rebuild, as "-f24 -rc" does, so the parser can decide whether the
// two go together only after it has read the later words. A PNG job alone does not satisfy the
// rule.
TEST(CommandLine, FitPagesGoesWithARebuildAndTakesRowsUpTo255) {
  struct Case {
    std::vector<const char*> args;
    // Compared only where error is empty. There -1 is what the parser must leave when the option
    // is absent, which keeps an explicit 0 apart from no option at all.
    int pageLength;  // -1: a usage error
    std::string error;
  } cases[] = {
      {{"--rebuild", "left", "--fit-pages", "23"}, 23, ""},
      {{"-f24", "-rc"}, 24, ""},
      {{"--fit=22", "--rebuild=left"}, 22, ""},
      {{"--rebuild", "left", "--fit-pages", "0"}, 0, ""},
      {{"--rebuild", "left"}, -1, ""},
      {{"--rebuild", "left", "--fit-pages", "256"}, -1, "--fit-pages takes a number of rows up to 255, not '256'"},
      {{"--rebuild", "left", "--fit-pages", "x"}, -1, "--fit-pages takes a number of rows up to 255, not 'x'"},
      {{"--rebuild", "left", "--fit-pages="}, -1, "--fit-pages takes a number of rows up to 255, not ''"},
      {{"-f", "2", "-f", "3", "-rl"}, -1, "--fit-pages given twice"},
      {{"--fit-pages", "23"}, -1, "--fit-pages goes with --rebuild"},
      {{"--png", "x.png", "-f", "23"}, -1, "--fit-pages goes with --rebuild"},
      {{"--p", "x.png"}, -1, ""},  // --png, as before: no other option starts so
  };
  for (const Case& c : cases) {
    const CommandLine cl = Parse(c.args);
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(cl.error, c.error);
    // The mode follows from the error, because each row without one asks for a rebuild or a PNG.
    EXPECT_EQ(cl.mode, c.error.empty() ? RunMode::Batch : RunMode::UsageError);
    if (c.error.empty()) {
      EXPECT_EQ(cl.pageLength, c.pageLength);
    }
  }
}

// -C and --directory in every spelling, kept in the order given, for the
// full-screen program and the jobs alike; a missing or empty name is bad usage.
TEST(CommandLine, DirectoriesAreKeptInTheirOrderForEveryMode) {
  struct Case {
    std::vector<const char*> args;
    RunMode mode;
    std::vector<std::string> directories;
    std::string error;
  };
  // A directory alone selects no job, so the mode stays Interactive until -r or --png turns it
  // into Batch. Names are kept as typed and are not joined: "/srv", "bbs" and "news" stay three
  // entries. An empty name gives the same message for -C as for --directory.
  const Case cases[] = {
      {{"-C", "/srv/bbs"}, RunMode::Interactive, {"/srv/bbs"}, ""},
      {{"-Cnews"}, RunMode::Interactive, {"news"}, ""},
      {{"--directory=/srv/bbs", "-r", "c"}, RunMode::Batch, {"/srv/bbs"}, ""},
      {{"--dir", "bbs", "--png", "x.png"}, RunMode::Batch, {"bbs"}, ""},
      {{"-C", "/srv", "--directory", "bbs", "-C", "news", "-rleft"}, RunMode::Batch, {"/srv", "bbs", "news"}, ""},
      {{"-C", "bbs news"}, RunMode::Interactive, {"bbs news"}, ""},
      {{"-C", "-r"}, RunMode::Interactive, {"-r"}, ""},  // an option's argument is taken whole
      {{"-C"}, RunMode::UsageError, {}, "option requires an argument -- 'C'"},
      {{"--directory"}, RunMode::UsageError, {}, "option '--directory' requires an argument"},
      {{"--directory="}, RunMode::UsageError, {}, "--directory needs a directory name"},
      {{"-C", ""}, RunMode::UsageError, {}, "--directory needs a directory name"},
      {{"-C", "bbs", "extra"}, RunMode::UsageError, {"bbs"}, "unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    const CommandLine cl = Parse(c.args);
    EXPECT_EQ(cl.mode, c.mode);
    EXPECT_EQ(cl.error, c.error);
    // After a usage error the directories are not compared, so the list in the last row has no
    // effect on the result.
    if (c.mode != RunMode::UsageError) {
      EXPECT_EQ(cl.directories, c.directories);
    }
  }
}

// --help names the directory option, every file the program may create and
// every environment variable it reads.
TEST(CommandLine, HelpNamesTheDirectoryTheFilesAndTheEnvironment) {
  const std::string help = UsageText();
  for (const char* word : {"-C, --directory DIR", "gzt.cnf", "GZT.DAT", "GZT.ANS", "GZT.ASC", "GZT.$$$",
                           "GZT.$$$.old", "GZT{E}.", "GZT.MSG.", ".XXXXXX", "PATH", "TERM", "ESCDELAY",
                           "LC_ALL", "LC_CTYPE", "LANG"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  std::istringstream lines(help);
  // getline drops the newline, so the limit counts only the line's own bytes.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// --help states every exit code the program uses, each once.
TEST(CommandLine, HelpListsEveryExitCode) {
  const std::string help = UsageText();
  // The newline, the indent and the space after the number make a code match only as an entry of
  // its own: the search for 1 does not stop at the line for 128+N.
  for (int code : {0, 1, 64, kExitDataError, kExitNoInput, 70, kExitCannotCreate, kExitBusy, kExitConfig, kExitWebPage,
                   kExitFeed, kExitUtf8Copies})
    EXPECT_NE(help.find("\n  " + std::to_string(code) + " "), std::string::npos) << code;
  EXPECT_NE(help.find("128+N"), std::string::npos);
  EXPECT_NE(help.find("65   GZT.DAT holds no messages"), std::string::npos);
}

// The exit codes a text lists, in order: help's "  65   ..." lines, the
// README's "| 65 | ..." rows, the man page's ".B 65" (or "other") after .TP.
std::vector<std::string> ListedCodes(const std::string& text, const std::regex& item) {
  std::vector<std::string> codes;
  // The pattern must have the code as its first group. Each search goes on where the last match
  // ended, so a pattern that takes the closing newline, as the man page's does, needs some text
  // between two entries.
  for (std::sregex_iterator it(text.begin(), text.end(), item), end; it != end; ++it) codes.push_back((*it)[1]);
  return codes;
}

TEST(CommandLine, HelpReadmeAndManPageListTheSameExitCodes) {
  const std::string help = UsageText();
  const std::string readme = test::ReadFile(std::string(GZT_FIXTURES_DIR) + "/../../README.md");
  const std::string man = test::ReadFile(std::string(GZT_FIXTURES_DIR) + "/../../doc/gazetron.1");
  // If the heading is not found, substr gets npos and throws, so a renamed section fails the test
  // instead of giving an empty list. The same holds for "Exit status:" in the help.
  const std::string manStatus = man.substr(man.find(".SH EXIT STATUS"));
  const auto inHelp = ListedCodes(help.substr(help.find("Exit status:")), std::regex(R"(\n  (\d+|128\+N|other) )"));
  const auto inReadme = ListedCodes(readme, std::regex(R"(\n\| (\d+|128\+N|other) \|)"));
  // Keeps the text up to the next section heading, or to the end if there is none. The README is
  // searched whole, so any other table there with such a number in its first column would be
  // counted too.
  const auto inMan = ListedCodes(manStatus.substr(0, manStatus.find("\n.SH", 1)),
                                 std::regex(R"(\n\.TP\n(?:\.B )?(\d+|128\+N|other)\n)"));
  // Order and repeats count, since the vectors are compared element by element. A new exit code
  // has to be added here and in all three texts.
  const std::vector<std::string> expected{"0",  "1",  "64", "65", "66", "69", "70",    "73",
                                          "75", "78", "80", "81", "82", "128+N", "other"};
  EXPECT_EQ(inHelp, expected);
  EXPECT_EQ(inReadme, expected);
  EXPECT_EQ(inMan, expected);
}

}  // namespace
}  // namespace gzt
