// Faults at every write of the program: a lowered file size limit, a full
// disk, an output path that cannot be, a read-only file system. Each case
// checks that the news file and bulletins stay as they were, that the edited text is kept, that the Sysop
// is told, and what the exit code says.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "e2e/pty_harness.h"
#include "store/edit_file.h"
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

  // keptTexts: texts kept by an earlier run, each offered at the start and
  // left for later (Esc).
  void Start(long long fileSizeLimit = -1, std::vector<std::string> env = {}, int keptTexts = 0,
             const std::string& workDir = "") {
    PtySession::Options o;
    o.workDir = workDir.empty() ? dir.path : workDir;
    o.fileSizeLimit = fileSizeLimit;
    o.env = std::move(env);
    pty = std::make_unique<PtySession>();
    ASSERT_TRUE(pty->Start(o));
    for (int i = 0; i < keptTexts; ++i) {
      ASSERT_TRUE(pty->WaitForText("Text Kept From An Earlier Session")) << pty->ScreenText();
      pty->Esc();
      ASSERT_TRUE(pty->WaitFor([&] { return !pty->ScreenContains("Text Kept From"); })) << pty->ScreenText();
    }
    ASSERT_TRUE(OpenNewsMenu(*pty)) << pty->ScreenText();
  }

  // The one text kept in the working directory (or in dir/at), parsed.
  SavedText OnlySavedText(const std::string& at = "") {
    const std::string where = at.empty() ? dir.path : dir.File(at);
    const std::vector<std::string> names = test::SavedTextFiles(where);
    SavedText t;
    EXPECT_EQ(names.size(), 1u);
    if (!names.empty()) {
      EXPECT_TRUE(ParseSavedText(ReadFile(where + "/" + names[0]), t));
    }
    return t;
  }
  void RemoveSavedTexts() {
    for (const std::string& name : test::SavedTextFiles(dir.path)) std::filesystem::remove(dir.File(name));
  }
  // The editor says why it cannot save, with the cursor after the message;
  // nothing is left on disk, the news file is unchanged; a key goes back to
  // the text as it was.
  void ExpectCannotSave(const std::string& reason, const std::string& at, const std::string& text) {
    const std::string message = "Cannot save: " + reason + ". Press any key...";
    ASSERT_TRUE(pty->WaitForText(message)) << pty->ScreenText();
    EXPECT_EQ(pty->CursorRow(), 1);
    EXPECT_EQ(pty->CursorCol(), static_cast<int>(message.size()) + 2);
    EXPECT_TRUE(test::SavedTextFiles(at).empty());
    EXPECT_EQ(ReadFile(at + "/GZT.DAT"), news);
    pty->Char(' ');
    ASSERT_TRUE(pty->WaitFor([&] { return pty->RowText(1).find("Cannot save") == std::string::npos; }));
    EXPECT_TRUE(pty->ScreenContains("Edit News"));
    EXPECT_NE(pty->RowText(7).find(text), std::string::npos) << pty->ScreenText();
  }
  // Stored: the news file at `at` holds the headline ahead of the old
  // messages and the file of the edited text is gone; the pull-down is back.
  void WaitStored(const std::string& at, const std::string& headline) {
    ASSERT_TRUE(pty->WaitFor([&] {
      const std::string dat = ReadFile(at + "/GZT.DAT");
      return test::SavedTextFiles(at).empty() && dat.size() > news.size() &&
             dat.compare(dat.size() - news.size(), news.size(), news) == 0 &&
             dat.find("\r\n" + headline + "\r\n") != std::string::npos;
    })) << pty->ScreenText();
    BackInMenu();
  }
  // Back in the News pull-down once the editor is gone.
  void BackInMenu() {
    ASSERT_TRUE(pty->WaitFor([&] { return !pty->ScreenContains("Edit News") && pty->ScreenContains("Add New Message"); }))
        << pty->ScreenText();
  }
  // The first message of the news file at `at` is headline and text, the rest the old file.
  void ExpectStoredFirst(const std::string& at, const std::string& headline, const std::vector<std::string>& text) {
    const std::string dat = ReadFile(at + "/GZT.DAT");
    const std::vector<std::string> lines = test::SplitCrLf(dat);
    ASSERT_GE(lines.size(), 3 + text.size());
    EXPECT_EQ(lines[0], kMarker);
    EXPECT_EQ(lines[2], headline);
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(lines[3 + i], text[i]);
    EXPECT_EQ(dat.substr(dat.size() - std::min(dat.size(), news.size())), news);
  }

  // Add: headline, typed text, ^K X.
  void AddMessage(const std::string& headline, const std::string& text) {
    std::string why;
    ASSERT_TRUE(AddMessageWithCtrlKX(*pty, headline, text, why)) << why;
  }

  // Edit of the first message: "Mended " typed ahead of its text, ^K X.
  void EditFirstMessage(const std::function<void()>& inEditor = nullptr) {
    pty->Char('e');
    ASSERT_TRUE(pty->WaitForText("Select Message by HeadLine")) << pty->ScreenText();
    pty->Enter();
    ASSERT_TRUE(pty->WaitForText("Enter HeadLine: ")) << pty->ScreenText();
    pty->Enter();
    ASSERT_TRUE(pty->WaitForText("Edit News")) << pty->ScreenText();
    if (inEditor) inEditor();
    pty->Text("Mended ");
    ASSERT_TRUE(pty->WaitForText("Mended Attention"));
    pty->Ctrl('k');
    pty->Char('x');
  }

  void DeleteFirstMessage() {
    pty->Char('d');
    ASSERT_TRUE(pty->WaitForText("Select Message by HeadLine")) << pty->ScreenText();
    pty->Enter();
    ASSERT_TRUE(pty->WaitForText("from Gazetron? Y/N")) << pty->ScreenText();
    pty->Char('y');
  }

  void Rebuild() {
    pty->Char('r');
    ASSERT_TRUE(pty->WaitForText("Center Text"));
    pty->Char('c');
  }

  // From the open News pull-down; the exit code is checked by the caller.
  void Exit() { ExitFromPullDown(*pty); }

  // The program ended with code, after restoring the terminal, and then
  // printed each of the lines.
  void ExpectStopped(int code, const std::vector<std::string>& lines) {
    EXPECT_EQ(pty->WaitExit(), code) << pty->ScreenText();
    const std::string& out = pty->Output();
    const size_t restored = out.rfind("\033[?1049l");
    ASSERT_NE(restored, std::string::npos) << "terminal not restored";
    for (const std::string& l : lines)
      EXPECT_NE(out.find(l, restored), std::string::npos) << l << "\n" << out.substr(restored);
  }
  // A refused change says so on row 1, naming the file and the reason, and
  // the Sysop stays in the program: a key goes back to the menu, and Exit
  // ends with 0. GZT.DAT is unchanged; a rebuild is offered only where it
  // was made after the bulletins (a file system mounted with it), and declined.
  void ExpectRefusedAndExit(const std::string& text, bool mayOfferRebuild = false) {
    ASSERT_TRUE(pty->WaitFor([&] { return pty->RowText(1).find(text) != std::string::npos; })) << pty->ScreenText();
    pty->Settle();
    pty->Char(' ');
    BackInMenu();
    const std::string newsFile = FileExists(dir.File("news/GZT.DAT")) ? dir.File("news/GZT.DAT") : dir.File("GZT.DAT");
    const auto newsTime = std::filesystem::last_write_time(newsFile);
    const bool offered = mayOfferRebuild && (std::filesystem::last_write_time(dir.File("GZT.ANS")) < newsTime ||
                                             std::filesystem::last_write_time(dir.File("GZT.ASC")) < newsTime);
    EXPECT_EQ(ExitFromPullDown(*pty, offered ? 'N' : 0), 0) << pty->ScreenText();
  }
  // Row 1 tells text (the program's own words, the file, the reason); a key
  // takes it away and the program goes on.
  void ExpectTold(const std::string& text) {
    ASSERT_TRUE(pty->WaitFor([&] { return pty->RowText(1).find(text) != std::string::npos; })) << pty->ScreenText();
    pty->Settle();
    pty->Char(' ');
    ASSERT_TRUE(pty->WaitFor([&] { return pty->RowText(1).find(text) == std::string::npos; })) << pty->ScreenText();
  }
  // After a rebuild that was refused: the Rebuild Output box closed, then Exit.
  void CloseRebuildBoxAndExit() {
    pty->Esc();
    ASSERT_TRUE(pty->WaitFor([&] { return !pty->ScreenContains("Center Text"); })) << pty->ScreenText();
    EXPECT_EQ(ExitFromPullDown(*pty), 0) << pty->ScreenText();
  }
  // Exit chosen from the News pull-down, up to the point where it saves.
  void BeginExit() {
    pty->Esc();
    ASSERT_TRUE(pty->WaitFor([&] { return pty->RowText(1).rfind("Gazetron Menu", 0) == 0; })) << pty->ScreenText();
    pty->Key(VTERM_KEY_END);
    ASSERT_TRUE(pty->WaitForText("Exit Gazetron"));
    pty->Esc();
  }
  // Exit cannot write gzt.cnf: row 1 says which file and why and asks
  // whether to leave without saving; Y leaves with the save's error.
  void ExitLeavingUnsaved(const std::string& told, int code, const std::vector<std::string>& lines) {
    BeginExit();
    ASSERT_TRUE(pty->WaitForText("Leave unsaved? Y/N")) << pty->ScreenText();
    EXPECT_NE(pty->RowText(1).find(told), std::string::npos) << pty->RowText(1);
    pty->Char('y');
    ExpectStopped(code, lines);
  }
  bool PrintedAfterRestore(const std::string& text) const {
    const std::string& out = pty->Output();
    const size_t restored = out.rfind("\033[?1049l");
    return restored != std::string::npos && out.find(text, restored) != std::string::npos;
  }

  void ExpectBulletinsUnchanged(const std::string& at) {
    EXPECT_EQ(ReadFile(at + "/GZT.ANS"), kOldAnsi);
    EXPECT_EQ(ReadFile(at + "/GZT.ASC"), kOldAscii);
    for (const auto& e : std::filesystem::directory_iterator(at)) {
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(name.size() > 7 && (name.rfind("GZT.ANS", 0) == 0 || name.rfind("GZT.ASC", 0) == 0))
          << "left behind: " << name;
    }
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

  // A read-only file system at dir/name holding the given files, or false.
  bool ReadOnlyDirectory(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    if (!SmallFileSystem(name, "64k")) return false;
    for (const auto& f : files) WriteFile(dir.File(name + "/" + f.first), f.second);
    return MakeReadOnly(dir.File(name));
  }

  TempDir dir;
  std::unique_ptr<PtySession> pty;
  std::string news, config, stderrText;
  std::vector<std::string> mounts;
};

// --- GZT{E}.$$$ at the editor's save ---------------------------------------

// Over the file size limit the save fails: the Sysop stays in the editor
// with the text; once the limit is lifted, the same session stores it.
TEST_F(FaultsE2E, EditorSaveOverTheFileSizeLimitKeepsTheSysopEditing) {
  // The file to import is larger than the limit; everything else is smaller.
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) {
    lines.push_back(std::string(60, static_cast<char>('a' + i % 26)));
    text += lines.back() + "\r\n";
  }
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
  ExpectCannotSave("File too large", dir.path, lines[0]);
  rlimit lifted{};
  ASSERT_EQ(::prlimit(pty->pid(), RLIMIT_FSIZE, nullptr, &lifted), 0) << std::strerror(errno);
  lifted.rlim_cur = lifted.rlim_max;
  ASSERT_EQ(::prlimit(pty->pid(), RLIMIT_FSIZE, &lifted, nullptr), 0) << std::strerror(errno);
  pty->Ctrl('k');
  pty->Char('x');
  WaitStored(dir.path, "Long");
  ExpectStoredFirst(dir.path, "Long", lines);
  EXPECT_TRUE(test::SavedTextFiles(dir.path).empty());
  EXPECT_EQ(ReadFile(dir.File("long.txt")), text);
  // The old bulletins are out of date now; Exit offers a rebuild.
  EXPECT_EQ(ExitFromPullDown(*pty, 'N'), 0);
}

// A full disk: the save fails and leaves nothing behind; once space is
// freed, F2 saves and leaving stores the message.
TEST_F(FaultsE2E, EditorSaveOnAFullDiskKeepsTheSysopEditing) {
  if (!SmallFileSystem("full", "16k")) GTEST_SKIP() << "no small file system can be mounted here";
  WriteFile(dir.File("full/gzt.cnf"), ConfigBytes(dir.File("full") + "/"));
  WriteFile(dir.File("full/GZT.DAT"), news);
  // The rest of the file system, to the last block.
  const int filler = ::open(dir.File("full/filler").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'f');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  ::close(filler);
  Start(-1, {}, 0, dir.File("full"));
  AddMessage("Hello", "Hello there");
  ExpectCannotSave("No space left on device", dir.File("full"), "Hello there");
  std::filesystem::remove(dir.File("full/filler"));
  pty->Key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(2)));
  ASSERT_TRUE(pty->WaitFor([&] { return test::SavedTextFiles(dir.File("full")).size() == 1; }));
  pty->Esc();
  WaitStored(dir.File("full"), "Hello");
  ExpectStoredFirst(dir.File("full"), "Hello", {"Hello there"});
  EXPECT_TRUE(test::SavedTextFiles(dir.File("full")).empty());
  Exit();
  EXPECT_EQ(pty->WaitExit(), 0);
}

// In a read-only directory no save can be made: the Sysop stays in the
// editor, asked "Keep changes?" as usual when leaving (Y tries again); once
// the directory can be written, F2 saves and the message is stored.
TEST_F(FaultsE2E, EditorSaveInAReadOnlyDirectoryKeepsTheSysopEditing) {
  const std::string cnf = ConfigBytes(dir.File("ro") + "/");
  if (!ReadOnlyDirectory("ro", {{"gzt.cnf", cnf}, {"GZT.DAT", news}}))
    GTEST_SKIP() << "no read-only file system can be mounted here";
  Start(-1, {}, 0, dir.File("ro"));
  AddMessage("Hello", "Hello there");
  ExpectCannotSave("Read-only file system", dir.File("ro"), "Hello there");
  pty->Esc();
  ASSERT_TRUE(pty->WaitForText("Keep changes? [Y/N]")) << pty->ScreenText();
  EXPECT_EQ(pty->CursorRow(), 1);
  EXPECT_EQ(pty->CursorCol(), 21);
  pty->Char('y');
  ExpectCannotSave("Read-only file system", dir.File("ro"), "Hello there");
  ASSERT_EQ(::mount(nullptr, dir.File("ro").c_str(), nullptr, MS_REMOUNT, nullptr), 0);
  pty->Key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(2)));
  ASSERT_TRUE(pty->WaitFor([&] { return test::SavedTextFiles(dir.File("ro")).size() == 1; }));
  pty->Esc();
  WaitStored(dir.File("ro"), "Hello");
  ExpectStoredFirst(dir.File("ro"), "Hello", {"Hello there"});
  EXPECT_TRUE(test::SavedTextFiles(dir.File("ro")).empty());
  Exit();
  EXPECT_EQ(pty->WaitExit(), 0);
}

// --- GZT.DAT made at the first start ---------------------------------------

// A first news file that cannot be written whole is not left behind: the
// next start would take the cut-off sample as the Sysop's news.
TEST_F(FaultsE2E, FirstNewsFileOverTheFileSizeLimitIsNotLeftHalfWritten) {
  std::filesystem::remove(dir.File("GZT.DAT"));
  PtySession::Options o;
  o.workDir = dir.path;
  o.fileSizeLimit = 300;
  pty = std::make_unique<PtySession>();
  ASSERT_TRUE(pty->Start(o));
  ExpectStopped(27, {"I/O error 27 writing GZT.DAT: File too large"});
  EXPECT_FALSE(FileExists(dir.File("GZT.DAT")));
  EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), config);
  // With room, the next start makes the whole file.
  pty = std::make_unique<PtySession>();
  o.fileSizeLimit = -1;
  ASSERT_TRUE(pty->Start(o));
  ASSERT_TRUE(pty->WaitForText("Gazetron Menu")) << pty->ScreenText();
  EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
}

// --- GZT.$$$ in InsertMessage and RewriteMessage ---------------------------

TEST_F(FaultsE2E, InsertOverTheFileSizeLimitKeepsTheNewsFileAndTheNewText) {
  // Room for the editor's file, not for the news file grown by a message.
  Start(static_cast<long long>(news.size()) + 20);
  AddMessage("Hello", "Hello there");
  ExpectRefusedAndExit("Open File Error: GZT.$$$: File too large. Kept in GZT{E}.");
  EXPECT_FALSE(FileExists(dir.File("GZT.$$$"))) << "the cut-off file is left";
  EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
  const SavedText kept = OnlySavedText();
  EXPECT_EQ(kept.headline, "Hello");
  EXPECT_EQ(kept.text, "Hello there");
  EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), config);
}

// Every update of the news file against what may stand at GZT.$$$: a
// directory is set aside (said once on row 1) and the update goes in; a link
// (here to a device that takes no bytes) is replaced by the journal, never
// written through, and the update goes in.
TEST_F(FaultsE2E, UpdatesWhereGztTempIsTaken) {
  enum Update { Add, Edit, Delete };
  struct Case {
    const char* name;
    Update update;
    bool link;  // else a directory stands in the way
  };
  const Case cases[] = {
      {"add, link", Add, true},       {"add, directory in the way", Add, false},
      {"edit, link", Edit, true},     {"edit, directory in the way", Edit, false},
      {"delete, link", Delete, true}, {"delete, directory in the way", Delete, false},
  };
  const std::string temp = dir.File("GZT.$$$");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.File("GZT.DAT"), news);
    Start();
    // Put there after start-up (and for an Edit once the editor is open),
    // which would set a directory aside already.
    auto block = [&] {
      if (c.link) {
        std::filesystem::create_symlink("/dev/full", temp);
      } else {
        std::filesystem::create_directory(temp);
      }
    };
    if (c.update != Edit) block();
    if (c.update == Add) AddMessage("Hello", "Hello there");
    if (c.update == Edit) EditFirstMessage(block);
    if (c.update == Delete) DeleteFirstMessage();
    if (!c.link) {
      ASSERT_TRUE(pty->WaitForText("What was in the way at GZT.$$$ is kept as GZT.$$$.old.")) << pty->ScreenText();
      pty->Settle();
      pty->Char(' ');
    }
    ASSERT_TRUE(pty->WaitFor([&] { return !pty->ScreenContains("Edit News") && !pty->ScreenContains("Y/N"); }));
    // GZT.DAT changed after the bulletins were written: Exit offers a rebuild.
    EXPECT_EQ(ExitFromPullDown(*pty, 'N'), 0);
    const std::string dat = ReadFile(dir.File("GZT.DAT"));
    if (c.update == Add) {
      EXPECT_NE(dat.find("\r\nHello\r\nHello there\r\n"), std::string::npos);
    } else if (c.update == Edit) {
      EXPECT_NE(dat.find("\r\nMended Attention SYSOPs"), std::string::npos);
    } else {
      EXPECT_EQ(dat, news.substr(news.find(kMarker, 1)));
    }
    EXPECT_FALSE(std::filesystem::is_symlink(temp));
    EXPECT_FALSE(FileExists(temp));
    EXPECT_TRUE(test::SavedTextFiles(dir.path).empty());
    EXPECT_EQ(std::filesystem::is_directory(dir.File("GZT.$$$.old")), !c.link);
    std::filesystem::remove(dir.File("GZT.$$$.old"));
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      EXPECT_NE(e.path().filename().string().rfind("GZT.$$$.", 0), 0u) << "left behind: " << e.path();
    EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), config);
    RemoveSavedTexts();
  }
}

// --- CopyFileBytes back onto GZT.DAT ---------------------------------------

// GZT.DAT is found on PATH in a directory of its own, where the fault is;
// GZT.$$$ is written in the working directory, which has room.
class CopyBackE2E : public FaultsE2E {
 protected:
  void SetUp() override {
    FaultsE2E::SetUp();
    std::filesystem::remove(dir.File("GZT.DAT"));
    // Nearly one 4 KiB page, so one more message does not fit beside it.
    big = news + kMarker + "\r\n01/01/93 at 01:00:00 am\r\nFiller\r\n";
    while (big.size() + 62 <= 4090) big += std::string(60, 'f') + "\r\n";
    big += std::string(4090 - big.size() - 2, 'g') + "\r\n";
  }
  std::vector<std::string> Env() const { return {"PATH=" + dir.File("news") + ":/usr/bin:/bin"}; }
  std::string big;
};

// The room for the longer file is taken before the journal exists and any
// byte of GZT.DAT is overwritten: a full disk refuses the update, and the old
// news file stays whole.
TEST_F(CopyBackE2E, FullDiskRefusesTheUpdateAndKeepsTheNewsFile) {
  if (!SmallFileSystem("news", "4k")) GTEST_SKIP() << "no small file system can be mounted here";
  WriteFile(dir.File("news/GZT.DAT"), big);
  // Older than the bulletins, so only a change of it makes Exit offer a rebuild.
  std::filesystem::last_write_time(dir.File("news/GZT.DAT"),
                                   std::filesystem::last_write_time(dir.File("GZT.ANS")) - std::chrono::hours(1));
  Start(-1, Env());
  AddMessage("Hello", "Hello there");
  ExpectRefusedAndExit("news/GZT.$$$: No space left on device. Kept in ");
  EXPECT_EQ(ReadFile(dir.File("news/GZT.DAT")), big);
  EXPECT_FALSE(FileExists(dir.File("news/GZT.$$$")));
  // No room beside GZT.DAT: the text is kept in the current directory.
  EXPECT_EQ(OnlySavedText().text, "Hello there");
  // The next start has nothing to finish (the kept text is offered and left
  // for later), and Exit finds the bulletins up to date.
  Start(-1, Env(), 1);
  Exit();
  EXPECT_EQ(pty->WaitExit(), 0);
  EXPECT_EQ(ReadFile(dir.File("news/GZT.DAT")), big);
}

TEST_F(CopyBackE2E, ReadOnlyFileSystemLeavesTheNewsFileAsItWas) {
  if (!ReadOnlyDirectory("news", {{"GZT.DAT", big}})) GTEST_SKIP() << "no read-only file system can be mounted here";
  Start(-1, Env());
  AddMessage("Hello", "Hello there");
  // The text is kept in the current directory, as GZT.DAT's cannot take it.
  ExpectRefusedAndExit("news/GZT.$$$: Read-only file system. Kept in GZT{E}.", true);
  EXPECT_EQ(OnlySavedText().text, "Hello there");
  EXPECT_EQ(ReadFile(dir.File("news/GZT.DAT")), big);
  EXPECT_FALSE(FileExists(dir.File("news/GZT.$$$")));
}

// --- The bulletin files ----------------------------------------------------

TEST_F(FaultsE2E, RebuildOverTheFileSizeLimit) {
  Start(1024);
  Rebuild();
  ExpectTold("GZT.ANS: File too large");
  CloseRebuildBoxAndExit();
  ExpectBulletinsUnchanged(dir.path);
  EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);

  EXPECT_EQ(RunBatch("center", 1024), 73);
  EXPECT_NE(stderrText.find("File too large"), std::string::npos) << stderrText;
  EXPECT_NE(stderrText.find("the previous bulletin files are unchanged"), std::string::npos) << stderrText;
  ExpectBulletinsUnchanged(dir.path);
}

// The output path names no directory that can take the files.
// An output path that names no directory fails the Setup form's check where
// it is used: the job stops before writing anything; the full-screen program
// says so at start and writes into the current directory until Setup fixes it.
TEST_F(FaultsE2E, RebuildWhereTheOutputPathCannotBe) {
  WriteFile(dir.File("afile"), "in the way\r\n");
  struct Case {
    const char* name;
    std::string outputPath;
  };
  const Case cases[] = {
      {"missing directory", dir.File("missing") + "/"},
      {"a file in the way of the directory", dir.File("afile") + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.File("gzt.cnf"), ConfigBytes(c.outputPath));
    WriteFile(dir.File("GZT.ANS"), kOldAnsi);
    WriteFile(dir.File("GZT.ASC"), kOldAscii);
    EXPECT_EQ(RunBatch("left"), 78);
    EXPECT_EQ(stderrText, "gazetron: gzt.cnf line 3: output path \"" + c.outputPath + "\" is not an existing directory\n");
    ExpectBulletinsUnchanged(dir.path);

    PtySession::Options o;
    o.workDir = dir.path;
    pty = std::make_unique<PtySession>();
    ASSERT_TRUE(pty->Start(o));
    ASSERT_TRUE(pty->WaitForText("gzt.cnf line 3, no such directory (the current one is used)")) << pty->ScreenText();
    pty->Enter();
    ASSERT_TRUE(OpenNewsMenu(*pty)) << pty->ScreenText();
    Rebuild();
    ASSERT_TRUE(pty->WaitFor([&] { return ReadFile(dir.File("GZT.ASC")) != kOldAscii; })) << pty->ScreenText();
    pty->Esc();  // the Rebuild Output box
    ASSERT_TRUE(pty->WaitFor([&] { return !pty->ScreenContains("Center Text"); })) << pty->ScreenText();
    EXPECT_EQ(ExitFromPullDown(*pty), 0);
    EXPECT_NE(ReadFile(dir.File("GZT.ANS")), kOldAnsi);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    EXPECT_EQ(ReadFile(dir.File("afile")), "in the way\r\n");
    EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), ConfigBytes(c.outputPath)) << "kept for the Sysop to mend in Setup";
  }
}

TEST_F(FaultsE2E, RebuildOnAFullDisk) {
  if (!SmallFileSystem("out", "8k")) GTEST_SKIP() << "no small file system can be mounted here";
  // The two old files fill both pages.
  WriteFile(dir.File("out/GZT.ANS"), kOldAnsi);
  WriteFile(dir.File("out/GZT.ASC"), kOldAscii);
  WriteFile(dir.File("gzt.cnf"), ConfigBytes(dir.File("out") + "/"));
  EXPECT_EQ(RunBatch("center"), 73);
  EXPECT_NE(stderrText.find("No space left on device"), std::string::npos) << stderrText;
  ExpectBulletinsUnchanged(dir.File("out"));
  Start();
  Rebuild();
  ExpectTold("GZT.ANS: No space left on device");
  CloseRebuildBoxAndExit();
  ExpectBulletinsUnchanged(dir.File("out"));
  EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
}

TEST_F(FaultsE2E, RebuildIntoAReadOnlyDirectory) {
  if (!ReadOnlyDirectory("out", {{"GZT.ANS", kOldAnsi}, {"GZT.ASC", kOldAscii}}))
    GTEST_SKIP() << "no read-only file system can be mounted here";
  WriteFile(dir.File("gzt.cnf"), ConfigBytes(dir.File("out") + "/"));
  EXPECT_EQ(RunBatch("left"), 73);
  ExpectBulletinsUnchanged(dir.File("out"));
  Start();
  Rebuild();
  ExpectTold("GZT.ANS: Read-only file system");
  CloseRebuildBoxAndExit();
  ExpectBulletinsUnchanged(dir.File("out"));
}

// --- gzt.cnf at exit -------------------------------------------------------

TEST_F(FaultsE2E, ConfigSaveOverTheFileSizeLimitKeepsTheOldFile) {
  Start(static_cast<long long>(config.size()) / 2);
  ExitLeavingUnsaved("Error writing to file gzt.cnf: File too large", 27, {"I/O error 27 writing ", "File too large"});
  EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), config);
  EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
}

// The default gzt.cnf made at the first start: cut off by the limit, it
// must not be left for the next start to read as the configuration.
TEST_F(FaultsE2E, FirstConfigOverTheFileSizeLimitIsNotLeftHalfWritten) {
  std::filesystem::remove(dir.File("gzt.cnf"));
  PtySession::Options o;
  o.workDir = dir.path;
  o.fileSizeLimit = static_cast<long long>(config.size()) / 2;
  pty = std::make_unique<PtySession>();
  ASSERT_TRUE(pty->Start(o));
  ExpectStopped(27, {"I/O error 27 writing ", "File too large"});
  EXPECT_FALSE(FileExists(dir.File("gzt.cnf")));
  EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
}

// A full disk: the new gzt.cnf, written beside the old one, finds no room;
// the old file stays whole.
TEST_F(FaultsE2E, ConfigSaveOnAFullDiskKeepsTheOldFile) {
  if (!SmallFileSystem("full", "8k")) GTEST_SKIP() << "no small file system can be mounted here";
  const std::string cnf = ConfigBytes(dir.File("full") + "/");
  WriteFile(dir.File("full/gzt.cnf"), cnf);
  WriteFile(dir.File("full/GZT.DAT"), news);
  PtySession::Options o;
  o.workDir = dir.File("full");
  pty = std::make_unique<PtySession>();
  ASSERT_TRUE(StartAtNewsMenu(*pty, o)) << pty->ScreenText();
  // N goes back to the menu, with every setting still in hand.
  BeginExit();
  ASSERT_TRUE(pty->WaitForText("Leave unsaved? Y/N")) << pty->ScreenText();
  pty->Char('n');
  ASSERT_TRUE(pty->WaitFor([&] { return pty->RowText(1).rfind("Exit Gazetron", 0) == 0; })) << pty->ScreenText();
  pty->Esc();  // Exit again, from the bar
  ASSERT_TRUE(pty->WaitForText("Leave unsaved? Y/N")) << pty->ScreenText();
  EXPECT_NE(pty->RowText(1).find("No space left on device"), std::string::npos) << pty->RowText(1);
  pty->Char('y');
  ExpectStopped(28, {"I/O error 28 writing ", "No space left on device"});
  EXPECT_EQ(ReadFile(dir.File("full/gzt.cnf")), cnf);
  EXPECT_EQ(ReadFile(dir.File("full/GZT.DAT")), news);
}

// --- Typed text and a full disk ----------------------------------------------

// Room for the text is taken while the Sysop types: the disk filling up
// meanwhile (another program's log, say) does not lose the text at a
// hang-up.
TEST_F(FaultsE2E, AHangUpOnAFullDiskStillKeepsTheTypedText) {
  if (!SmallFileSystem("full", "256k")) GTEST_SKIP() << "no small file system can be mounted here";
  WriteFile(dir.File("full/gzt.cnf"), ConfigBytes(dir.File("full") + "/"));
  WriteFile(dir.File("full/GZT.DAT"), news);
  Start(-1, {}, 0, dir.File("full"));
  pty->Char('a');
  ASSERT_TRUE(pty->WaitForText("Enter HeadLine: ")) << pty->ScreenText();
  pty->Text("Full");
  pty->Enter();
  ASSERT_TRUE(pty->WaitForText("Edit News")) << pty->ScreenText();
  pty->Text("Typed before the disk filled up");
  ASSERT_TRUE(pty->WaitForText("Typed before the disk filled up")) << pty->ScreenText();
  {
    std::FILE* filler = std::fopen(dir.File("full/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  pty->Signal(SIGHUP);
  EXPECT_EQ(pty->WaitExit(), 128 + SIGHUP);
  const SavedText kept = OnlySavedText("full");
  EXPECT_EQ(kept.headline, "Full");
  EXPECT_EQ(kept.text, "Typed before the disk filled up");
  EXPECT_EQ(ReadFile(dir.File("full/GZT.DAT")), news);
  for (const auto& e : std::filesystem::directory_iterator(dir.File("full")))
    EXPECT_NE(e.path().filename().string().rfind("GZT{R}", 0), 0u) << "left behind: " << e.path();
}

// --- A read-only working directory -----------------------------------------

TEST_F(FaultsE2E, ReadOnlyWorkingDirectory) {
  const std::string cnf = ConfigBytes(dir.File("ro") + "/");
  if (!ReadOnlyDirectory("ro", {{"gzt.cnf", cnf}, {"GZT.DAT", news}, {"GZT.ANS", kOldAnsi}, {"GZT.ASC", kOldAscii}}))
    GTEST_SKIP() << "no read-only file system can be mounted here";
  PtySession::Options o;
  o.workDir = dir.File("ro");
  // The editor's save there: EditorSaveInAReadOnlyDirectoryKeepsTheSysopEditing.
  enum Action { RebuildBoth, JustExit };
  for (Action action : {RebuildBoth, JustExit}) {
    SCOPED_TRACE(action == RebuildBoth ? "rebuild" : "exit: the configuration");
    pty = std::make_unique<PtySession>();
    ASSERT_TRUE(StartAtNewsMenu(*pty, o)) << pty->ScreenText();
    if (action == RebuildBoth) {
      Rebuild();
      ExpectTold("GZT.ANS: Read-only file system");
      pty->Esc();  // the Rebuild Output box
      ASSERT_TRUE(pty->WaitFor([&] { return !pty->ScreenContains("Center Text"); })) << pty->ScreenText();
    }
    {
      ExitLeavingUnsaved("Error writing to file gzt.cnf: Read-only file system", 1,
                         {"Error writing to file", "gzt.cnf: Read-only file system"});
    }
    EXPECT_EQ(ReadFile(dir.File("ro/gzt.cnf")), cnf);
    EXPECT_EQ(ReadFile(dir.File("ro/GZT.DAT")), news);
    ExpectBulletinsUnchanged(dir.File("ro"));
  }
}

// gzt.cnf found along PATH in a read-only directory: Exit offers to save it
// in the current directory instead, where the next start finds it first.
TEST_F(FaultsE2E, ExitSavesTheConfigurationHereWhenItsOwnDirectoryIsReadOnly) {
  const std::string cnf = ConfigBytes("");
  if (!ReadOnlyDirectory("cfg", {{"gzt.cnf", cnf}})) GTEST_SKIP() << "no read-only file system can be mounted here";
  std::filesystem::remove(dir.File("gzt.cnf"));
  Start(-1, {"PATH=" + dir.File("cfg") + ":/usr/bin:/bin"});
  BeginExit();
  ASSERT_TRUE(pty->WaitForText("Save it here? Y/N")) << pty->ScreenText();
  EXPECT_EQ(pty->RowText(1).rfind("Error writing to file ", 0), 0u);
  EXPECT_NE(pty->RowText(1).find("gzt.cnf: Read-only file system. Save it here? Y/N [Y]"), std::string::npos)
      << pty->RowText(1);
  pty->Char('y');
  EXPECT_EQ(pty->WaitExit(), 0);
  EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), cnf);
  EXPECT_EQ(ReadFile(dir.File("cfg/gzt.cnf")), cnf);
}

}  // namespace
}  // namespace gzt::e2e
