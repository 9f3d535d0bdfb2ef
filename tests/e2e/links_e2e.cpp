// Links planted by another user at the names the program writes: nothing is
// written or created through them, what they point to stays byte for byte,
// and no replaced file gets a setuid or setgid bit. And a batch rebuild
// stopped by a signal leaves none of its temporaries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "config/config_file.h"
#include "e2e/pty_harness.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::FileExists;
using test::ReadFile;
using test::WriteFile;

const std::string kVictim = "the victim's own bytes\n";

mode_t ModeOf(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

class LinksE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    NewsConfig config = DefaultConfig();
    config.outputPath = "";
    WriteFile(dir.File("gzt.cnf"), ConfigFileBytes(config));
    news = test::TextFixture("sample.dat.txt");
    WriteFile(dir.File("GZT.DAT"), news);
    WriteFile(victim, kVictim);
    ::chmod(victim.c_str(), 04755);
  }
  int Batch(const std::string& prefix, const std::string& args) {
    const std::string cmd = "cd '" + dir.path + "' && " + prefix + " '" + GAZETRON_BINARY + "' " + args +
                            " </dev/null >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void ExpectVictimUntouched() {
    EXPECT_EQ(ReadFile(victim), kVictim);
    EXPECT_EQ(ModeOf(victim) & 07777, 04755u);
  }
  TempDir dir;
  TempDir elsewhere;
  const std::string victim = elsewhere.File("victim");
  std::string news;
};

TEST_F(LinksE2E, ALinkAtGztTempIsReplacedNotFollowed) {
  ASSERT_EQ(::symlink(victim.c_str(), dir.File("GZT.$$$").c_str()), 0);
  PtySession pty;
  PtySession::Options o;
  o.workDir = dir.path;
  ASSERT_TRUE(StartAtNewsMenu(pty, o));
  pty.Char('a');
  ASSERT_TRUE(pty.WaitForText("Enter HeadLine: "));
  pty.Text("Linked");
  pty.Enter();
  ASSERT_TRUE(pty.WaitForText("Edit News"));
  pty.Text("text");
  pty.Ctrl('k');
  pty.Char('x');
  ASSERT_TRUE(pty.WaitFor([&] { return ReadFile(dir.File("GZT.DAT")).find("Linked") != std::string::npos; }));
  EXPECT_EQ(ExitFromPullDown(pty), 0);
  ExpectVictimUntouched();
  EXPECT_FALSE(std::filesystem::is_symlink(dir.File("GZT.$$$")));
  EXPECT_NE(ReadFile(dir.File("GZT.DAT")).find(news), std::string::npos);
}

TEST_F(LinksE2E, ADanglingNewsFileLinkIsReportedNotFollowed) {
  std::filesystem::remove(dir.File("GZT.DAT"));
  const std::string target = elsewhere.File("planted.dat");
  ASSERT_EQ(::symlink(target.c_str(), dir.File("GZT.DAT").c_str()), 0);
  PtySession pty;
  PtySession::Options o;
  o.workDir = dir.path;
  ASSERT_TRUE(pty.Start(o));
  EXPECT_EQ(pty.WaitExit(), 1);
  EXPECT_NE(pty.Output().find("GZT.DAT is a symbolic link to a missing file: not followed"), std::string::npos);
  EXPECT_FALSE(FileExists(target));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("GZT.DAT")));
}

// A bulletin at a link is replaced by a plain file with the permissions a
// new file gets; a plain bulletin keeps its permission bits but loses setuid.
TEST_F(LinksE2E, RebuiltBulletinsNeverTakeSetuidOrALinksTarget) {
  ASSERT_EQ(::symlink(victim.c_str(), dir.File("GZT.ANS").c_str()), 0);
  WriteFile(dir.File("GZT.ASC"), "old");
  ::chmod(dir.File("GZT.ASC").c_str(), 06750);
  ASSERT_EQ(Batch("", "--rebuild center"), 0);
  ExpectVictimUntouched();
  const mode_t ansi = ModeOf(dir.File("GZT.ANS"));
  EXPECT_TRUE(S_ISREG(ansi));
  EXPECT_EQ(ansi & 07000, 0u);
  EXPECT_EQ(ModeOf(dir.File("GZT.ASC")) & 07777, 0750u);
  EXPECT_NE(ReadFile(dir.File("GZT.ANS")).find("Call Corvalis BBS"), std::string::npos);
}

// Stopped while both bulletins are being written (at the first rename, or
// in the first write of a bulletin), the job removes its temporaries.
TEST_F(LinksE2E, ABatchRebuildStoppedByASignalLeavesNoTemporaries) {
  if (std::system("strace -f -qq -o /dev/null -e trace=write /bin/true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot trace here";
  WriteFile(dir.File("GZT.ANS"), "old ansi");
  for (const char* sig : {"TERM", "HUP", "INT"}) {
    for (const char* at : {"rename:when=1", "write:when=2"}) {
      SCOPED_TRACE(std::string(sig) + " at " + at);
      const int code = Batch(std::string("strace -f -qq -o /dev/null -e inject=") + at + ":signal=" + sig,
                             "--rebuild left");
      EXPECT_NE(code, 0);
      for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(name.size() > 7 && (name.rfind("GZT.ANS.", 0) == 0 || name.rfind("GZT.ASC.", 0) == 0))
            << "left behind: " << name;
      }
      EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
    }
  }
}

}  // namespace
}  // namespace gzt::e2e
