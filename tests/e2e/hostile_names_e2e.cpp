// A directory another user can write: at every name the program reads or
// writes, that user may put a link into a file only root can read, a FIFO, a
// device or a directory. For each, the job and the full-screen program end or
// go on with a clear message at once; the victim keeps every byte, none of
// its bytes is published, and memory stays small. The Sysop's own links keep
// working.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "config/config_file.h"
#include "e2e/pty_harness.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;
using test::WriteFile;

const std::string kSecret = "root:$6$only-root-may-read-this\n";
// What a job may cost at most, whatever is at a name (a picture of the
// largest height allowed takes about 55 MB).
constexpr long kMaxRssKiB = 96 * 1024;
constexpr uid_t kNobody = 65534;

enum class Kind { ForeignLink, OwnLink, Fifo, DevZero, Directory };
const char* KindName(Kind k) {
  switch (k) {
    case Kind::ForeignLink: return "a link of another user into a root-only file";
    case Kind::OwnLink: return "a link of the Sysop's own";
    case Kind::Fifo: return "a FIFO";
    case Kind::DevZero: return "a link to /dev/zero";
    case Kind::Directory: return "a directory";
  }
  return "";
}

struct JobRun {
  int code = -1;
  long rssKiB = 0;
  long long ms = 0;
  std::string err;
};

// Runs the program with args in dir and waits at most 10 s for it; with a
// file size limit in bytes when fileSizeLimit is not -1.
JobRun RunJob(const std::string& dir, const std::vector<std::string>& args, long long fileSizeLimit = -1) {
  JobRun run;
  // Beside the directory, not in it, and of this directory alone.
  const std::string errFile = dir + ".err";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    if (fileSizeLimit >= 0) {
      const struct rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(123);
    }
    std::FILE* err = std::freopen(errFile.c_str(), "w", stderr);
    if (!err || !std::freopen("/dev/null", "r", stdin)) ::_exit(121);
    std::vector<char*> argv{const_cast<char*>(GAZETRON_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(GAZETRON_BINARY, argv.data());
    ::_exit(122);
  }
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    if (::poll(&p, 1, 10000) == 0) ::kill(pid, SIGKILL);
    ::close(pidfd);
  }
  int status = 0;
  struct rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.rssKiB = usage.ru_maxrss;
  run.err = ReadFile(errFile);
  ::unlink(errFile.c_str());
  return run;
}

class HostileNamesE2E : public ::testing::Test {

 public:
  void SetUp() override {
    root = ::geteuid() == 0;
    WriteFile(victim, kSecret);
    ::chmod(victim.c_str(), 0600);
  }

  // A fresh working directory, owned by the other user when that can be set
  // up, with the configuration, the news and both bulletins in it.
  void Fresh() {
    work = std::make_unique<TempDir>();
    NewsConfig config = DefaultConfig();
    config.outputPath = "";
    WriteFile(work->File("gzt.cnf"), ConfigFileBytes(config));
    WriteFile(work->File("GZT.DAT"), test::TextFixture("sample.dat.txt"));
    ASSERT_EQ(RunJob(work->path, {"--rebuild", "left"}).code, 0);
    if (root) {
      ASSERT_EQ(::chown(work->path.c_str(), kNobody, static_cast<gid_t>(-1)), 0);
    }
  }

  // Puts kind at name in the working directory, where a real file was.
  void Plant(const std::string& name, Kind kind) {
    const std::string at = work->File(name);
    const std::string copy = elsewhere.File("own-" + name);
    if (std::filesystem::exists(std::filesystem::symlink_status(at))) {
      if (kind == Kind::OwnLink) std::filesystem::copy_file(at, copy, std::filesystem::copy_options::overwrite_existing);
      std::filesystem::remove(at);
    }
    switch (kind) {
      case Kind::ForeignLink:
        ASSERT_EQ(::symlink(victim.c_str(), at.c_str()), 0);
        ASSERT_EQ(::lchown(at.c_str(), kNobody, static_cast<gid_t>(-1)), 0);
        break;
      case Kind::OwnLink:
        if (!std::filesystem::exists(copy)) WriteFile(copy, "an own picture");
        ASSERT_EQ(::symlink(copy.c_str(), at.c_str()), 0);
        break;
      case Kind::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); break;
      case Kind::DevZero: ASSERT_EQ(::symlink("/dev/zero", at.c_str()), 0); break;
      case Kind::Directory: ASSERT_EQ(::mkdir(at.c_str(), 0777), 0); break;
    }
  }

  void ExpectNothingLeaked(const std::string& what, const JobRun& run) {
    EXPECT_EQ(ReadFile(victim), kSecret) << what;
    struct stat st{};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << what;
    for (const char* f : {"GZT.ANS", "GZT.ASC", "gzt.cnf", "GZT.DAT", "out.png"}) {
      const std::string path = work->File(f);
      if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) {
        EXPECT_EQ(ReadFile(path).find("only-root"), std::string::npos) << what << ": published in " << f;
      }
    }
    EXPECT_EQ(run.err.find("only-root"), std::string::npos) << what;
  }

  bool root = false;
  TempDir elsewhere;
  const std::string victim = elsewhere.File("shadow");
  std::unique_ptr<TempDir> work;
};

struct JobRow {
  const char* name;
  // The exit code for each kind, in the order of Kind.
  int rebuild[5];
  int png[5];
};

// A refused input is 66, a name the output cannot take 73; a link at a name
// written (even one to /dev/zero) is replaced by the new file, never written
// through.
const JobRow kJobRows[] = {
    //             foreign own fifo zero dir      foreign own fifo zero dir
    {"GZT.DAT", {66, 0, 66, 66, 66}, {0, 0, 0, 0, 0}},
    {"gzt.cnf", {66, 0, 66, 66, 66}, {66, 0, 66, 66, 66}},
    {"GZT.ANS", {0, 0, 0, 0, 73}, {66, 0, 66, 66, 66}},
    {"GZT.ASC", {0, 0, 0, 0, 73}, {0, 0, 0, 0, 0}},
    {"out.png", {0, 0, 73, 0, 73}, {0, 0, 73, 0, 73}},
};

void RunJobTable(HostileNamesE2E& t, const std::vector<Kind>& kinds) {
  for (const JobRow& row : kJobRows) {
    for (Kind kind : kinds) {
      for (bool rebuild : {true, false}) {
        const std::string what = std::string(row.name) + " as " + KindName(kind) +
                                 (rebuild ? ", --rebuild left --png" : ", --png");
        t.Fresh();
        t.Plant(row.name, kind);
        std::vector<std::string> args{"--png", "out.png"};
        if (rebuild) args.insert(args.begin(), {"--rebuild", "left"});
        const JobRun run = RunJob(t.work->path, args);
        const int want = (rebuild ? row.rebuild : row.png)[static_cast<int>(kind)];
        EXPECT_EQ(run.code, want) << what << "\n" << run.err;
        EXPECT_LT(run.ms, 1000) << what;
        EXPECT_LT(run.rssKiB, kMaxRssKiB) << what;
        if (want != 0) {
          EXPECT_NE(run.err.find(row.name), std::string::npos) << what << ": the message names it\n" << run.err;
        }
        if (kind == Kind::ForeignLink && want != 0) {
          EXPECT_NE(run.err.find("not followed"), std::string::npos) << what << "\n" << run.err;
        }
        t.ExpectNothingLeaked(what, run);
      }
    }
  }
}

TEST_F(HostileNamesE2E, JobsRefuseFifosDevicesAndDirectoriesAndFollowOwnLinks) {
  RunJobTable(*this, {Kind::OwnLink, Kind::Fifo, Kind::DevZero, Kind::Directory});
}

TEST_F(HostileNamesE2E, JobsNeverFollowALinkOfAnotherUser) {
  if (!root) GTEST_SKIP() << "a link of another user needs root to make (lchown to nobody)";
  RunJobTable(*this, {Kind::ForeignLink});
}

#ifdef GAZETRON_PNG
// --png writes like the bulletins: whatever is at the picture's name or in
// the ANSI bulletin, a failure is exit code 73 with the old picture as it was,
// and no temporary is left.
TEST_F(HostileNamesE2E, PngFailuresKeepTheOldPicture) {
  struct Case {
    const char* what;
    std::function<void(HostileNamesE2E&)> plant;
    std::string target;
    long long fileSizeLimit;
    int code;
  };
  const std::string flood = [] {
    std::string s;
    for (int i = 0; i < 7; ++i) s += "\x1b[9999B";
    return s;
  }();
  const Case cases[] = {
      {"a link to a file of the Sysop's own: replaced, never written through",
       [](HostileNamesE2E& t) { ASSERT_EQ(::symlink(t.victim.c_str(), t.work->File("link.png").c_str()), 0); },
       "link.png", -1, 0},
      {"a FIFO", [](HostileNamesE2E& t) { ASSERT_EQ(::mkfifo(t.work->File("fifo.png").c_str(), 0666), 0); },
       "fifo.png", -1, 73},
      {"a device", [](HostileNamesE2E&) {}, "/dev/full", -1, 73},
      {"a file size limit", [](HostileNamesE2E&) {}, "out.png", 2048, 73},
      {"ESC [ 9999 B seven times",
       [flood](HostileNamesE2E& t) { WriteFile(t.work->File("GZT.ANS"), flood); }, "out.png", -1, 73},
  };
  for (const Case& c : cases) {
    Fresh();
    ASSERT_EQ(RunJob(work->path, {"--png", "out.png"}).code, 0) << "the old picture";
    const std::string old = ReadFile(work->File("out.png"));
    ASSERT_EQ(old.compare(0, 4, "\x89PNG"), 0);
    c.plant(*this);
    const std::string target = c.target[0] == '/' ? c.target : work->File(c.target);
    const auto typeBefore = std::filesystem::symlink_status(target).type();
    const JobRun run = RunJob(work->path, {"--png", c.target}, c.fileSizeLimit);
    EXPECT_EQ(run.code, c.code) << c.what << "\n" << run.err;
    EXPECT_LT(run.ms, 1000) << c.what;
    EXPECT_LT(run.rssKiB, kMaxRssKiB) << c.what;
    if (c.code != 0) {
      EXPECT_NE(run.err.find("cannot write " + c.target), std::string::npos) << c.what << "\n" << run.err;
      EXPECT_EQ(std::filesystem::symlink_status(target).type(), typeBefore) << c.what;
    } else {
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target))) << c.what;
      EXPECT_EQ(ReadFile(target).compare(0, 4, "\x89PNG"), 0) << c.what;
    }
    EXPECT_EQ(ReadFile(work->File("out.png")), old) << c.what << ": the old picture is kept";
    EXPECT_EQ(ReadFile(victim), kSecret) << c.what;
    for (const auto& e : std::filesystem::directory_iterator(work->path))
      EXPECT_EQ(e.path().filename().string().find(".png."), std::string::npos)
          << c.what << ": left behind: " << e.path().filename();
  }
}
#endif

// The full-screen program: gzt.cnf is read at start, GZT.DAT at News > Edit,
// the ANSI bulletin by View ANSI.
TEST_F(HostileNamesE2E, TheFullScreenProgramEndsOrGoesOnWithAMessage) {
  std::vector<Kind> kinds{Kind::Fifo, Kind::DevZero, Kind::Directory};
  if (root) kinds.push_back(Kind::ForeignLink);
  for (Kind kind : kinds) {
    for (const char* name : {"gzt.cnf", "GZT.DAT", "GZT.ANS"}) {
      const std::string what = std::string(name) + " as " + KindName(kind);
      Fresh();
      Plant(name, kind);
      PtySession pty;
      PtySession::Options o;
      o.workDir = work->path;
      ASSERT_TRUE(pty.Start(o)) << what;
      const std::string n = name;
      if (kind == Kind::Directory && n != "GZT.ANS") {
        // No file of that name is found, and none can be made.
        EXPECT_EQ(pty.WaitExit(1000), 1) << what;
        EXPECT_NE(pty.Output().find("ExistOnPath but other error"), std::string::npos) << what << pty.Output();
      } else if (n == "gzt.cnf") {
        EXPECT_EQ(pty.WaitExit(1000), 1) << what;
        EXPECT_NE(pty.Output().find("gzt.cnf is a"), std::string::npos) << what << pty.Output();
      } else {
        ASSERT_TRUE(OpenNewsMenu(pty, 1000)) << what;
        if (n == "GZT.DAT") {
          pty.Char('e');
          EXPECT_EQ(pty.WaitExit(1000), 1) << what;
          EXPECT_NE(pty.Output().find("GZT.DAT is a"), std::string::npos) << what << pty.Output();
        } else {
          pty.Char('v');  // View ANSI
          EXPECT_TRUE(pty.WaitForText("File Not Found", 1000)) << what;
          EXPECT_TRUE(pty.WaitForText("GZT.ANS is a", 1000)) << what << pty.ScreenText();
          EXPECT_TRUE(pty.WaitForText("Add New Message", 3000)) << what << ": the menu comes back";
          // What a link names is older than the news: the bulletins count as out of date.
          EXPECT_EQ(ExitFromPullDown(pty, kind == Kind::Fifo || kind == Kind::Directory ? 0 : 'N'), 0) << what;
        }
      }
      ExpectNothingLeaked(what, JobRun{});
    }
  }
}

// The Sysop's own link at GZT.DAT (the news kept on another disk) keeps
// working: a new message is written in place into the file it names.
TEST_F(HostileNamesE2E, AnOwnLinkAtTheNewsFileIsWrittenThrough) {
  Fresh();
  Plant("GZT.DAT", Kind::OwnLink);
  const std::string target = elsewhere.File("own-GZT.DAT");
  PtySession pty;
  PtySession::Options o;
  o.workDir = work->path;
  ASSERT_TRUE(StartAtNewsMenu(pty, o));
  std::string why;
  ASSERT_TRUE(AddMessageWithCtrlKX(pty, "Linked news", "through my own link", why)) << why;
  ASSERT_TRUE(pty.WaitFor([&] { return ReadFile(target).find("Linked news") != std::string::npos; })) << pty.ScreenText();
  EXPECT_EQ(ExitFromPullDown(pty, 'N'), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(work->File("GZT.DAT")));
  EXPECT_NE(ReadFile(target).find("through my own link"), std::string::npos);
}

// The terminal's name comes from the environment: a message quoting it never
// sends its bytes raw (an OSC would retitle the window, or worse).
TEST(EnvironmentE2E, ATerminalNameIsQuotedEscaped) {
  TempDir dir;
  for (const std::string term : {"\x1b]0;PWNED\x07", "dumb\x1b[2J"}) {
    PtySession pty;
    PtySession::Options o;
    o.workDir = dir.path;
    o.env = {"TERM=" + term};
    ASSERT_TRUE(pty.Start(o));
    EXPECT_EQ(pty.WaitExit(), 1);
    const std::string& out = pty.Output();
    EXPECT_EQ(out.find(term), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "no byte of the name reaches the terminal raw: " << out;
    EXPECT_NE(out.find("\\x1b"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace gzt::e2e
