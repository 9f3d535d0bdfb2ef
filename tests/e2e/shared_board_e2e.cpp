// Where a BBS host really keeps its files: GZT.DAT found along PATH on a file
// system of its own, with sessions started in other directories; and one
// directory shared by two Sysop accounts. An Add, an Edit and a Delete are
// killed at each of their file-changing system calls (strace's fault
// injection); whatever start or rebuild comes next, from whichever
// directory or account, leaves GZT.DAT byte for byte the old file or the new
// one, and no other board's GZT.DAT is touched.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "config/config_file.h"
#include "e2e/pty_harness.h"
#include "e2e/strace_calls.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;
using test::WriteFile;

const std::string kMarker = "\xFE\xFD\xFE\xFD";
bool MountTmpfs(const std::string& dir) {
  static const bool privateNamespace = [] {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  return privateNamespace && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m") == 0;
}

std::string Messages(int count, const std::string& tag) {
  std::string file;
  for (int k = 1; k <= count; ++k) {
    file += kMarker + "\r\n" + std::to_string(k) + "/01/93 at 10:00:00 am\r\n" + tag + " headline " +
            std::to_string(k) + "\r\n";
    for (int line = 0; line < k % 4 + 1; ++line)
      file += "Line " + std::to_string(line) + " of " + tag + " message " + std::to_string(k) + "\r\n";
  }
  return file;
}

int Shell(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool NoJournalLeft(const std::string& at) {
  for (const auto& e : std::filesystem::directory_iterator(at))
    if (e.path().filename().string().rfind("GZT.$$$", 0) == 0) return false;
  return true;
}

class SharedBoardE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here (not installed, or ptrace not allowed)";
    old = Messages(30, "board");
    other = Messages(1, "other");
    NewsConfig config = DefaultConfig();
    config.outputPath = "";
    cnf = ConfigFileBytes(config);
  }

  std::string Driver(const std::string& args) const { return std::string("'") + STORE_DRIVER_BINARY + "' " + args; }

  TempDir dir;
  std::string old, other, cnf;
};

// GZT.DAT along PATH on a tmpfs, sessions in two directories on disk: the
// change is made from the first; a start in the second, or a rebuild in the
// first, finishes what the kill left. A rebuild in the first with another
// board ahead on PATH never hands that board this one's journal.
TEST_F(SharedBoardE2E, NewsFileAlongPathKilledAtEachCall) {
  const std::string board = dir.File("board"), board2 = dir.File("board2");
  const std::string one = dir.File("one"), two = dir.File("two");
  for (const std::string& d : {board, board2, one, two}) std::filesystem::create_directory(d);
  const bool tmpfs = MountTmpfs(board);
  const std::string path = "PATH=" + board + ":/usr/bin:/bin";
  auto fresh = [&] {
    for (const std::string& d : {board, board2, one, two})
      for (const auto& e : std::filesystem::directory_iterator(d)) std::filesystem::remove_all(e.path());
    WriteFile(board + "/GZT.DAT", old);
    WriteFile(board2 + "/GZT.DAT", other);
    for (const std::string& d : {one, two}) WriteFile(d + "/gzt.cnf", cnf);
    WriteFile(one + "/edited.txt", "The sweep's new text\r\nin two lines\r\n\x1A");
  };
  int points = 0, asNew = 0;
  for (const std::string args : {"add 0", "edit 15", "delete 15"}) {
    SCOPED_TRACE(args);
    fresh();
    ASSERT_EQ(Shell("cd '" + one + "' && " + path + " " + Driver(args) + " >/dev/null 2>&1"), 0);
    const std::string expected = ReadFile(board + "/GZT.DAT");
    ASSERT_NE(expected, old);
    EXPECT_TRUE(test::FileExists(one + "/edited.txt"));
    EXPECT_TRUE(NoJournalLeft(one));

    fresh();
    const std::string log = dir.File("calls.log");
    ASSERT_EQ(Shell("cd '" + one + "' && " + path + " strace -f -qq -o '" + log + "' -e trace=" + FileCallList() + " " +
                    Driver(args) + " >/dev/null 2>&1"),
              0);
    for (const auto& [call, count] : CountCalls(log)) {
      for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE("killed at " + call + " #" + std::to_string(n));
        fresh();
        EXPECT_NE(Shell("cd '" + one + "' && " + path + " strace -f -qq -o /dev/null -e inject=" + call +
                        ":signal=KILL:when=" + std::to_string(n) + " " + Driver(args) + " >/dev/null 2>&1"),
                  0);
        ++points;
        // Another board ahead on PATH: its GZT.DAT is never this one's target.
        EXPECT_EQ(Shell("cd '" + one + "' && PATH=" + board2 + ":" + board + ":/usr/bin:/bin '" + GAZETRON_BINARY +
                        "' --rebuild center >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(ReadFile(board2 + "/GZT.DAT"), other);
        if (points % 2 == 0) {
          // A start and Exit in the other directory.
          PtySession pty;
          PtySession::Options o;
          o.workDir = two;
          o.env = {path};
          ASSERT_TRUE(pty.Start(o));
          ASSERT_TRUE(pty.WaitFor([&] {
            return pty.ScreenContains("Gazetron Menu") || pty.ScreenContains("interrupted update");
          })) << pty.ScreenText();
          if (pty.ScreenContains("interrupted update")) {
            pty.Settle();
            pty.Char(' ');
            ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
          }
          ASSERT_TRUE(PullDownNews(pty));
          // No bulletins in that directory: Exit asks nothing.
          EXPECT_EQ(ExitFromPullDown(pty), 0) << pty.ScreenText();
        } else {
          EXPECT_EQ(Shell("cd '" + one + "' && " + path + " '" + GAZETRON_BINARY + "' --rebuild left >/dev/null 2>&1"),
                    0);
        }
        const std::string after = ReadFile(board + "/GZT.DAT");
        EXPECT_TRUE(after == old || after == expected) << after.size() << " bytes";
        asNew += after == expected;
        EXPECT_TRUE(NoJournalLeft(board));
        EXPECT_TRUE(NoJournalLeft(one));
        EXPECT_TRUE(NoJournalLeft(two));
      }
    }
  }
  std::cout << "[ sweep    ] GZT.DAT along PATH" << (tmpfs ? " on a tmpfs" : "") << ": " << points
            << " kill points, " << asNew << " recovered to the new file, the rest to the old\n";
  EXPECT_GT(points, 20);
}

// Two Sysop accounts share a setgid directory (mode 2775, GZT.DAT 0664 owned
// by the other): a change by A killed at each call is finished by B's next
// rebuild, whatever A's journal's owner; every journal left is readable by
// the group.
TEST_F(SharedBoardE2E, TwoAccountsInASetgidDirectoryKilledAtEachCall) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two accounts";
  if (std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv missing";
  constexpr int kGroup = 47200, kUserA = 47201, kUserB = 47202;
  const std::string shared = dir.File("shared");
  std::filesystem::create_directory(shared);
  ::chmod(dir.path.c_str(), 0755);
  auto as = [](int uid) {
    return "setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(kGroup) + " --clear-groups ";
  };
  auto fresh = [&] {
    for (const auto& e : std::filesystem::directory_iterator(shared)) std::filesystem::remove_all(e.path());
    ASSERT_EQ(::chown(shared.c_str(), 0, kGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"GZT.DAT", old}, {"gzt.cnf", cnf},
                                      {"edited.txt", "The sweep's new text\r\nin two lines\r\n\x1A"}}) {
      WriteFile(shared + "/" + name, bytes);
      ASSERT_EQ(::chown((shared + "/" + name).c_str(), kUserB, kGroup), 0);
      ASSERT_EQ(::chmod((shared + "/" + name).c_str(), 0664), 0);
    }
  };
  const std::string cd = "cd '" + shared + "' && umask 002 && ";
  int points = 0, journalsLeft = 0, asNew = 0;
  for (const std::string args : {"add 0", "edit 15", "delete 15"}) {
    SCOPED_TRACE(args);
    fresh();
    ASSERT_EQ(Shell(cd + as(kUserA) + Driver(args) + " >/dev/null 2>&1"), 0);
    const std::string expected = ReadFile(shared + "/GZT.DAT");
    ASSERT_NE(expected, old);
    fresh();
    const std::string log = dir.File("calls.log");
    ASSERT_EQ(Shell(cd + "strace -f -qq -o '" + log + "' -e trace=" + FileCallList() + " " + as(kUserA) + Driver(args) +
                    " >/dev/null 2>&1"),
              0);
    for (const auto& [call, count] : CountCalls(log)) {
      for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE("killed at " + call + " #" + std::to_string(n));
        fresh();
        Shell(cd + "strace -f -qq -o /dev/null -e inject=" + call + ":signal=KILL:when=" + std::to_string(n) + " " +
              as(kUserA) + Driver(args) + " >/dev/null 2>&1");
        ++points;
        struct stat st{};
        if (::lstat((shared + "/GZT.$$$").c_str(), &st) == 0) {
          ++journalsLeft;
          EXPECT_EQ(st.st_mode & 07777, 0664u);
          EXPECT_EQ(st.st_gid, static_cast<gid_t>(kGroup));
        }
        EXPECT_EQ(Shell(cd + as(kUserB) + "'" + GAZETRON_BINARY + "' --rebuild center >/dev/null 2>&1"), 0);
        const std::string after = ReadFile(shared + "/GZT.DAT");
        EXPECT_TRUE(after == old || after == expected) << after.size() << " bytes";
        asNew += after == expected;
        // A's own temporaries are A's to remove; the journal is gone.
        EXPECT_FALSE(test::FileExists(shared + "/GZT.$$$"));
      }
    }
  }
  std::cout << "[ sweep    ] shared setgid directory: " << points << " kill points, " << journalsLeft
            << " left a journal for the other account, " << asNew << " recovered to the new file\n";
  EXPECT_GT(journalsLeft, 0);
}

// Rebuilds and Exits killed at their rename, over and over: the temporaries
// one leaves go at the next one, so they never pile up; a whole run leaves
// none.
TEST_F(SharedBoardE2E, TemporariesOfKilledRunsNeverPileUp) {
  const std::string at = dir.File("board");
  std::filesystem::create_directory(at);
  WriteFile(at + "/GZT.DAT", old);
  WriteFile(at + "/gzt.cnf", cnf);
  auto leftovers = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(at)) {
      const std::string name = e.path().filename().string();
      n += name.size() == 14 && (name.rfind("GZT.ANS.", 0) == 0 || name.rfind("GZT.ASC.", 0) == 0);
      n += name.size() == 14 && name.rfind("gzt.cnf.", 0) == 0;
    }
    return n;
  };
  const std::string cd = "cd '" + at + "' && ";
  const std::string kill = "strace -qq -o /dev/null -E PATH=/nonexistent -e inject=rename:signal=KILL:when=1 ";
  int most = 0;
  for (int run = 0; run < 20; ++run) {
    EXPECT_EQ(Shell(cd + kill + "'" + GAZETRON_BINARY + "' --rebuild center >/dev/null 2>&1"), 128 + SIGKILL);
    EXPECT_EQ(Shell(cd + kill + Driver("config 0") + " >/dev/null 2>&1"), 128 + SIGKILL);
    most = std::max(most, leftovers());
  }
  // One rebuild's two temporaries and one Exit's, never more.
  EXPECT_GT(most, 0);
  EXPECT_LE(most, 3);
  EXPECT_EQ(Shell(cd + "PATH=/nonexistent '" + GAZETRON_BINARY + "' --rebuild center >/dev/null 2>&1"), 0);
  EXPECT_EQ(Shell(cd + "PATH=/nonexistent " + Driver("config 0") + " >/dev/null 2>&1"), 0);
  EXPECT_EQ(leftovers(), 0);
}

}  // namespace
}  // namespace gzt::e2e
