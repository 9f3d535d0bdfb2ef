// A kill -9 at any instant of a change leaves GZT.DAT whole: an Add, an Edit
// and a Delete on a 40-message file are killed at each of their
// file-changing system calls in turn (strace's fault injection); after each,
// a normal start and exit of the program leaves GZT.DAT byte for byte the old
// file or the expected new one, and no temporary behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

#include "config/config_file.h"
#include "e2e/pty_harness.h"
#include "e2e/strace_calls.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;
using test::WriteFile;

const std::string kMarker = "\xFE\xFD\xFE\xFD";
// Bodies differ in length from message to message: k % 5 + 1 gives message 4 five lines, message 5
// one line and message 20 one line.
std::string FortyMessages() {
  std::string file;
  for (int k = 1; k <= 40; ++k) {
    file += kMarker + "\r\n" + std::to_string(k) + "/01/93 at 10:00:00 am\r\nHeadline " + std::to_string(k) + "\r\n";
    for (int line = 0; line < k % 5 + 1; ++line)
      file += "Line " + std::to_string(line) + " of message " + std::to_string(k) + std::string(40, '.') + "\r\n";
  }
  return file;
}

// Each test hands one store_driver command to Sweep. All runs start from the same bytes, held in
// old and cnf, so their results can be compared byte for byte.
class CrashSweepE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here (not installed, or ptrace not allowed)";
    old = FortyMessages();
    NewsConfig config = DefaultConfig();
    config.outputPath = "";
    cnf = ConfigFileBytes(config);
  }

  // Wipes the directory first, so nothing a killed run left can reach the next one. edited.txt is
  // what the driver reads for add and edit; delete does not use it.
  void Fresh(const std::string& at) {
    std::filesystem::remove_all(at);
    std::filesystem::create_directory(at);
    WriteFile(at + "/GZT.DAT", old);
    WriteFile(at + "/gzt.cnf", cnf);
    WriteFile(at + "/edited.txt", "The sweep's new text\r\nin two lines\r\n\x1A");
  }

  // The prefix is empty for a plain run or a strace command line. A SIGKILL comes back as 137 (128
  // + 9), whether the shell reports it as an exit code or dies of it itself.
  int Run(const std::string& at, const std::string& prefix, const std::string& args) {
    const std::string cmd = "cd '" + at + "' && " + prefix + " '" + STORE_DRIVER_BINARY + "' " + args +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // How often the change makes each file call.
  std::map<std::string, int> CountCallsOf(const std::string& args) {
    // An unkilled run under strace; its log lies outside the working directory. The counts set how
    // many kill points Sweep tries for each call.
    const std::string at = dir.File("count");
    Fresh(at);
    const std::string log = dir.File("calls.log");
    EXPECT_EQ(Run(at, "strace -f -qq -o '" + log + "' -e trace=" + FileCallList(), args), 0);
    return CountCalls(log);
  }

  // A normal start (answering the notice of a finished update) and exit.
  void StartAndExit(const std::string& at, bool& finished) {
    PtySession pty;
    PtySession::Options o;
    o.workDir = at;
    ASSERT_TRUE(pty.Start(o));
    // Either screen may come first, so the wait accepts both; waiting for the menu alone would
    // time out whenever the notice stands in front of it.
    ASSERT_TRUE(pty.WaitFor([&] {
      return pty.ScreenContains("Gazetron Menu") || pty.ScreenContains("interrupted update");
    })) << pty.ScreenText();
    finished = pty.ScreenContains("interrupted update");
    if (finished) {
      pty.Settle();
      pty.Char(' ');
      ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
    }
    ASSERT_TRUE(PullDownNews(pty));
    ASSERT_EQ(ExitFromPullDown(pty), 0) << pty.ScreenText();
  }

  // Makes the expected file with an undisturbed run, counts the file calls, then repeats the
  // change from a fresh directory once per call and kills it there. GZT.DAT is judged only after
  // StartAndExit, since start-up may still have an update to finish.
  void Sweep(const std::string& args) {
    const std::string expectedAt = dir.File("expected");
    Fresh(expectedAt);
    ASSERT_EQ(Run(expectedAt, "", args), 0);
    const std::string expected = ReadFile(expectedAt + "/GZT.DAT");
    // If the change did nothing, old and expected would be the same and the check after each kill
    // could not tell them apart.
    ASSERT_NE(expected, old);

    const std::map<std::string, int> counts = CountCallsOf(args);
    int points = 0, asOld = 0, asNew = 0, finishedOnStart = 0;
    const std::string at = dir.File("run");
    for (const auto& [call, count] : counts) {
      // strace counts from 1 in when=, so a call made three times gives three runs, killed at #1,
      // #2 and #3.
      for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(args + ": killed at " + call + " #" + std::to_string(n));
        Fresh(at);
        const int code =
            Run(at, "strace -f -qq -o /dev/null -e inject=" + call + ":signal=KILL:when=" + std::to_string(n), args);
        // Exit code 0 means the driver ran to its end, so this point tested nothing.
        EXPECT_NE(code, 0) << "not killed";
        ++points;
        bool finished = false;
        // A failed ASSERT in there leaves only StartAndExit; the checks below and the remaining
        // kill points still run.
        StartAndExit(at, finished);
        finishedOnStart += finished;
        const std::string after = ReadFile(at + "/GZT.DAT");
        EXPECT_TRUE(after == old || after == expected) << after.size() << " bytes";
        asOld += after == old;
        asNew += after == expected;
        // rfind with position 0 tests for a prefix, so longer names that begin with GZT.$$$ are
        // caught too.
        for (const auto& e : std::filesystem::directory_iterator(at))
          EXPECT_NE(e.path().filename().string().rfind("GZT.$$$", 0), 0u) << "left behind: " << e.path();
      }
    }
    // With no calls counted the loops would not run and the test would pass without a single kill.
    EXPECT_GT(points, 5);
    std::cout << "[ sweep    ] " << args << ": " << points << " kill points, " << asOld << " left the old file, "
              << asNew << " the new one (" << finishedOnStart << " finished at start-up)\n";
    RecordProperty("killPoints", points);
  }

  TempDir dir;
  std::string old, cnf;
};

// The driver insists on two arguments, but add ignores the number.
TEST_F(CrashSweepE2E, Add) { Sweep("add 0"); }
// Message 20 of 40 has others on both sides, so the text before it and after it must both survive.
TEST_F(CrashSweepE2E, EditOfAMessageInTheMiddle) { Sweep("edit 20"); }
TEST_F(CrashSweepE2E, DeleteOfAMessageInTheMiddle) { Sweep("delete 20"); }

}  // namespace
}  // namespace gzt::e2e
