// -C / --directory: the jobs and the full-screen program work in the
// directory it names, given relative or absolute, in one step or several;
// one that cannot be entered stops the program before anything is done.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>

#include "config/config_file.h"
#include "e2e/pty_harness.h"
#include "shell/command_line.h"
#include "store/news_file.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;

// The tests work on bbs/news below a temporary top directory. Run starts jobs from a chosen place
// and leaves their output in top, outside the BBS directory, so Listing can show exactly which
// files the program made and where.
class DirectoryE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    bbs = top.File("bbs/news");
    std::filesystem::create_directories(bbs);
  }
  // gzt.cnf (output path empty: the bulletins go where the program works)
  // and the sample GZT.DAT in the BBS directory.
  void FillBbs() {
    NewsConfig config = DefaultConfig();
    config.outputPath = "";
    test::WriteFile(bbs + "/gzt.cnf", ConfigFileBytes(config));
    test::WriteFile(bbs + "/GZT.DAT", test::TextFixture("sample.dat.txt"));
  }
  // The job in an empty environment, no terminal, started in `from`.
  int Run(const std::string& from, const std::string& args) {
    // The two output paths come from top, not from the directory changed to, so the same files are
    // written wherever the job starts. Each run overwrites them, and Err therefore tells only of
    // the latest one.
    const std::string cmd = "cd '" + from + "' && /usr/bin/env -i " + GAZETRON_BINARY + " " + args + " </dev/null >'" +
                            top.File("out.txt") + "' 2>'" + top.File("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Err() { return ReadFile(top.File("err.txt")); }
  // Directory iteration has no set order, so the names are sorted to compare with a fixed list.
  // Capitals sort before small letters: GZT.DAT comes before gzt.cnf.
  std::vector<std::string> Listing(const std::string& d) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir top;
  std::string bbs;
};

TEST_F(DirectoryE2E, JobsRebuildInTheDirectoryGivenRelativeAbsoluteOrInSteps) {
  FillBbs();
  // What a rebuild started in the directory itself writes.
  ASSERT_EQ(Run(bbs, "--rebuild center"), 0) << Err();
  // The reference for all cases below: naming the directory must give the same bytes as starting
  // in it.
  const std::string ansi = ReadFile(bbs + "/GZT.ANS"), ascii = ReadFile(bbs + "/GZT.ASC");
  ASSERT_FALSE(ansi.empty());
  struct Case {
    std::string from, args;
  };
  // Long, short, attached and shortened spellings are mixed on purpose. With several options each
  // name is taken from where the one before led: -C bbs -C news ends in bbs/news, and in the last
  // case an absolute step out of bbs is followed by a relative one.
  const Case cases[] = {
      {top.path, "-C bbs/news --rebuild center"},
      {top.path, "--directory=bbs/news -rcenter"},
      {"/", "--directory " + bbs + " --rebuild=center"},
      {"/", "-C" + bbs + " -r c"},
      {top.path, "-C bbs -C news --rebuild center"},
      {top.File("bbs"), "-C " + top.path + " --dir bbs/news --rebuild center"},
  };
  // Both bulletins are deleted before each job; otherwise files from the run before would satisfy
  // the comparison even if this job wrote nothing or wrote elsewhere.
  for (const Case& c : cases) {
    SCOPED_TRACE("in " + c.from + ": gazetron " + c.args);
    ::unlink((bbs + "/GZT.ANS").c_str());
    ::unlink((bbs + "/GZT.ASC").c_str());
    ASSERT_EQ(Run(c.from, c.args), 0) << Err();
    // A job that succeeds prints nothing on either stream.
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(ReadFile(top.File("out.txt")), "");
    EXPECT_EQ(ReadFile(bbs + "/GZT.ANS"), ansi);
    EXPECT_EQ(ReadFile(bbs + "/GZT.ASC"), ascii);
  }
  // A bulletin written relative to the starting directory would show up in one of these two
  // listings. err.txt and out.txt are Run's own.
  EXPECT_EQ(Listing(top.path), (std::vector<std::string>{"bbs", "err.txt", "out.txt"}));
  EXPECT_EQ(Listing(top.File("bbs")), (std::vector<std::string>{"news"}));

  // --png FILE relative to it too.
#ifdef GAZETRON_PNG
  ASSERT_EQ(Run(top.path, "-C bbs/news --png news.png"), 0) << Err();
  // The file name is resolved after the change of directory, so the picture lands beside the news
  // file and not in top.
  EXPECT_TRUE(test::FileExists(bbs + "/news.png"));
#endif
}

TEST_F(DirectoryE2E, ADirectoryThatCannotBeEnteredStopsBeforeAnythingIsDone) {
  FillBbs();
  std::filesystem::create_directories(top.File("locked"));
  ::chmod(top.File("locked").c_str(), 0);
  const bool root = ::geteuid() == 0;  // root enters it anyway
  struct Case {
    std::string args;
    int code;
    std::string err;
  };
  // The message quotes the name as it was given, not a joined path: after -C bbs the failing
  // second step is still called 'nowhere'. A directory that cannot be entered gives kExitNoInput,
  // while an empty or absent name is a mistake in the command line and gives kExitUsage.
  const std::vector<Case> cases = {
      {"-C nowhere --rebuild center", kExitNoInput,
       "gazetron: cannot change to directory 'nowhere': No such file or directory\n"},
      {"-C bbs/news/GZT.DAT --rebuild center", kExitNoInput,
       "gazetron: cannot change to directory 'bbs/news/GZT.DAT': Not a directory\n"},
      {"-C bbs -C nowhere -r left", kExitNoInput,
       "gazetron: cannot change to directory 'nowhere': No such file or directory\n"},
      {"-C nowhere", kExitNoInput, "gazetron: cannot change to directory 'nowhere': No such file or directory\n"},
      {"--directory= --rebuild center", kExitUsage,
       "gazetron: --directory needs a directory name\nTry 'gazetron --help' for more information.\n"},
      {"-C", kExitUsage, "gazetron: option requires an argument -- 'C'\nTry 'gazetron --help' for more information.\n"},
      // Root enters it and finds no gzt.cnf there: 66 as well.
      {"-C locked --rebuild center", kExitNoInput,
       root ? "gazetron: gzt.cnf not found (it is not created by a job)\n"
            : "gazetron: cannot change to directory 'locked': Permission denied\n"},
  };
  // All of stderr is compared, so an extra line fails the case as well.
  for (const Case& c : cases) {
    SCOPED_TRACE("gazetron " + c.args);
    EXPECT_EQ(Run(top.path, c.args), c.code);
    EXPECT_EQ(Err(), c.err);
  }
  ::chmod(top.File("locked").c_str(), 0755);
  EXPECT_EQ(Listing(top.path), (std::vector<std::string>{"bbs", "err.txt", "locked", "out.txt"}));
  // Still just what FillBbs put there: no bulletins, even from the case whose first step into bbs
  // succeeded.
  EXPECT_EQ(Listing(bbs), (std::vector<std::string>{"GZT.DAT", "gzt.cnf"}));
}

// The full-screen program in a directory given by -C: the files are found or
// made there, and the first start says so on row 1.
TEST_F(DirectoryE2E, FullScreenWorksInTheDirectoryAndItsFirstStartSaysWhatItCreated) {
  // Each form starts with an emptied directory, so start 0 has to create both files and start 1
  // finds them. The second start must show the plain menu title again.
  for (const bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "absolute" : "relative");
    std::filesystem::remove_all(bbs);
    std::filesystem::create_directories(bbs);
    for (int start = 0; start < 2; ++start) {
      PtySession pty;
      PtySession::Options o;
      o.workDir = top.path;
      o.args = {"-C", absolute ? bbs : "bbs/news"};
      ASSERT_TRUE(pty.Start(o));
      ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
      // The notice gives the full path even when -C was given the relative one.
      const std::string said = start == 0 ? " Gazetron Menu: created gzt.cnf and GZT.DAT in " + bbs + "/ "
                                          : "Gazetron Menu";
      // Comparing the whole row, padded with blanks to 80 columns, also catches stray characters
      // after the text.
      EXPECT_EQ(pty.RowText(1), said + std::string(80 - said.size(), ' ')) << "start " << start;
      // Moves from the bar into the pull-down, which is where ExitFromPullDown has to begin; the
      // help line shows that the key has been taken.
      pty.Key(VTERM_KEY_DOWN);
      ASSERT_TRUE(pty.WaitForText("Add a new message to the Gazetron"));
      EXPECT_EQ(ExitFromPullDown(pty), 0);
    }
    EXPECT_EQ(Listing(bbs), (std::vector<std::string>{"GZT.DAT", "gzt.cnf"}));
    // Index 2 is the third line of gzt.cnf, the output path, stored in full and with a closing
    // slash.
    EXPECT_EQ(test::SplitCrLf(ReadFile(bbs + "/gzt.cnf"))[2], bbs + "/") << "the output path defaults to it";
    // Run is not used here, so there is no out.txt or err.txt to allow for.
    EXPECT_EQ(Listing(top.path), (std::vector<std::string>{"bbs"}));
  }
}

TEST_F(DirectoryE2E, FullScreenRefusesADirectoryItCannotEnterWithoutTouchingTheTerminal) {
  PtySession pty;
  PtySession::Options o;
  o.workDir = top.path;
  o.args = {"--directory=nowhere"};
  ASSERT_TRUE(pty.Start(o));
  EXPECT_EQ(pty.WaitExit(), kExitNoInput);
  // The output is compared as a whole, so a single escape sequence sent to the terminal would fail
  // the test. The line ends in \r\n because the terminal turns \n into that; Run's err.txt, a
  // plain file, keeps the bare \n.
  EXPECT_EQ(pty.Output(), "gazetron: cannot change to directory 'nowhere': No such file or directory\r\n");
  EXPECT_EQ(Listing(top.path), (std::vector<std::string>{"bbs"}));
}

}  // namespace
}  // namespace gzt::e2e
