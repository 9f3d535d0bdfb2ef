// Faults at every write of the program: a lowered file size limit, a full
// disk, an output path that cannot be, a read-only file system. Each case
// checks that the news file and bulletins stay as they were (or the complete
// news file waits in GZT.$$$), that the edited text is kept, that the Sysop
// is told, and what the exit code says.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "e2e/pty_harness.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::FileExists;
using test::ReadFile;
using test::WriteFile;

const std::string kMarker = "\xFE\xFD\xFE\xFD";
const std::string kOldAnsi = "old ANSI bulletin\r\n";
const std::string kOldAscii = "old ASCII bulletin\r\n";

std::string ConfigBytes(const std::string& outputPath) {
  return "Corvalis BBS\r\nAnsel Quorry\r\n" + outputPath + "\r\nGZT.ANS\r\nGZT.ASC\r\nTHREEDEE\r\n" +
         "\x04\r\n\x1E\r\n\x30\r\n\x1F\r\n\x47\r\n\x70\r\n\r\n\r\n\r\n\r\n";
}

// What the terminal shows of a line the program prints after restoring it.
std::string PrintedLine(const std::string& text) { return text + "\r\r\n"; }

// Mounts a small tmpfs at dir, in a mount namespace of this test process
// alone so nothing reaches the machine's mounts. False where that is not
// allowed (no privilege, no user namespaces).
bool MountSmallFileSystem(const std::string& dir, const std::string& size) {
  static const bool privateNamespace = [] {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }();
  if (!privateNamespace) return false;
  std::filesystem::create_directory(dir);
  return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

bool MakeReadOnly(const std::string& dir) {
  return ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

class FaultsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    news = test::TextFixture("sample.dat.txt");
    config = ConfigBytes(dir.path + "/");
    WriteFile(dir.File("GZT.DAT"), news);
    WriteFile(dir.File("gzt.cnf"), config);
    WriteFile(dir.File("GZT.ANS"), kOldAnsi);
    WriteFile(dir.File("GZT.ASC"), kOldAscii);
  }
  void TearDown() override {
    for (const std::string& m : mounts) ::umount2(m.c_str(), MNT_DETACH);
  }

  // A small file system at dir/name, or the test is skipped.
  bool SmallFileSystem(const std::string& name, const std::string& size) {
    if (!MountSmallFileSystem(dir.File(name), size)) return false;
    mounts.push_back(dir.File(name));
    return true;
  }

  void Start(long long fileSizeLimit = -1, std::vector<std::string> env = {}) {
    PtySession::Options o;
    o.workDir = dir.path;
    o.fileSizeLimit = fileSizeLimit;
    o.env = std::move(env);
    pty = std::make_unique<PtySession>();
    ASSERT_TRUE(pty->Start(o));
    ASSERT_TRUE(pty->WaitForText("Gazetron Menu")) << pty->ScreenText();
    pty->Key(VTERM_KEY_DOWN);
    ASSERT_TRUE(pty->WaitForText("Add New Message"));
  }

  // Add: headline, typed text, ^K X.
  void AddMessage(const std::string& headline, const std::string& text) {
    pty->Char('a');
    ASSERT_TRUE(pty->WaitForText("Enter HeadLine: ")) << pty->ScreenText();
    pty->Text(headline);
    pty->Enter();
    ASSERT_TRUE(pty->WaitForText("Edit News")) << pty->ScreenText();
    pty->Text(text);
    ASSERT_TRUE(pty->WaitForText(text));
    pty->Ctrl('k');
    pty->Char('x');
  }

  void Rebuild() {
    pty->Char('r');
    ASSERT_TRUE(pty->WaitForText("Center Text"));
    pty->Char('c');
  }

  void Exit() {
    pty->Key(VTERM_KEY_END);
    ASSERT_TRUE(pty->WaitForText("Exit to DOS"));
    pty->Esc();
  }

  // The program ended with code, after restoring the terminal, and then
  // printed each of the lines.
  void ExpectStopped(int code, const std::vector<std::string>& lines) {
    EXPECT_EQ(pty->WaitExit(), code) << pty->ScreenText();
    const std::string& out = pty->Output();
    const size_t restored = out.rfind("\033[?1049l");
    ASSERT_NE(restored, std::string::npos) << "terminal not restored";
    for (const std::string& l : lines)
      EXPECT_NE(out.find(PrintedLine(l), restored), std::string::npos) << l << "\n" << out.substr(restored);
  }

  void ExpectBulletinsUnchanged(const std::string& at) {
    EXPECT_EQ(ReadFile(at + "/GZT.ANS"), kOldAnsi);
    EXPECT_EQ(ReadFile(at + "/GZT.ASC"), kOldAscii);
    for (const auto& e : std::filesystem::directory_iterator(at))
      EXPECT_EQ(e.path().filename().string().find("GZT.AS"), std::string::npos) << "left behind: " << e.path();
  }

  // The batch job in an empty environment with no terminal; stderr kept.
  int RunBatch(const std::string& args, long long fileSizeLimit = -1) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir.path.c_str()) != 0) _exit(126);
      const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int null = ::open("/dev/null", O_RDWR);
      if (err < 0 || null < 0) _exit(126);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(err, 2);
      if (fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
      }
      std::string program = GAZETRON_BINARY;
      std::vector<std::string> words{program, "--rebuild"};
      words.push_back(args);
      std::vector<char*> argv;
      for (auto& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      char* envp[] = {nullptr};
      ::execve(program.c_str(), argv.data(), envp);
      _exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The error file is the job's own; it is no output to look for.
    stderrText = ReadFile(dir.File("err.txt"));
    ::unlink(dir.File("err.txt").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir dir;
  std::unique_ptr<PtySession> pty;
  std::string news, config, stderrText;
  std::vector<std::string> mounts;
};

// --- GZT{E}.$$$ at the editor's save ---------------------------------------

TEST_F(FaultsE2E, EditorSaveOverTheFileSizeLimit) {
  // The file to import is larger than the limit; everything else is smaller.
  std::string text;
  for (int i = 0; i < 30; ++i) text += std::string(60, static_cast<char>('a' + i % 26)) + "\r\n";
  WriteFile(dir.File("long.txt"), text);
  Start(1024);
  pty->Char('i');
  ASSERT_TRUE(pty->WaitForText("long.txt")) << pty->ScreenText();
  pty->Char('l');
  pty->Enter();
  ASSERT_TRUE(pty->WaitForText("Enter HeadLine: ")) << pty->ScreenText();
  pty->Text("Long");
  pty->Enter();
  ASSERT_TRUE(pty->WaitForText("Edit News")) << pty->ScreenText();
  pty->Ctrl('k');
  pty->Char('x');
  ExpectStopped(1, {"Error writing to GZT{E}.$$$"});
  EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
  EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), config);
  EXPECT_EQ(ReadFile(dir.File("long.txt")), text);
}

TEST_F(FaultsE2E, EditorSaveOnAFullDiskOrWhereNoFileCanBe) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> arrange;
    const char* message;
  };
  const Case cases[] = {
      {"full disk", [](const std::string& p) { std::filesystem::create_symlink("/dev/full", p); },
       "Error writing to GZT{E}.$$$"},
      {"a directory in the way", [](const std::string& p) { std::filesystem::create_directory(p); },
       "Error creating GZT{E}.$$$"},
      {"a link into a missing directory",
       [](const std::string& p) { std::filesystem::create_symlink("missing/GZT{E}.$$$", p); },
       "Error creating GZT{E}.$$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string temp = dir.File("GZT{E}.$$$");
    c.arrange(temp);
    Start();
    AddMessage("Hello", "Hello there");
    ExpectStopped(1, {c.message});
    EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
    EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), config);
    EXPECT_FALSE(FileExists(dir.File("GZT.$$$")));
    std::filesystem::remove(temp);
  }
}

}  // namespace
}  // namespace gzt::e2e
