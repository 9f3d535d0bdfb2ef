// The Sysop's typed text is never lost: a session that ends in the editor
// (hang-up, SIGTERM) keeps it with its headline, and the next start offers
// it back; a save that fails keeps the Sysop in the editor; sessions never
// share the file of their edited text, nor follow a link planted at the
// old fixed name.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "e2e/pty_harness.h"
#include "store/edit_file.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;
using test::WriteFile;

const std::string kMarker = "\xFE\xFD\xFE\xFD";
const std::string kConfig =
    "Corvalis BBS\r\nAnsel Quorry\r\n\r\nGZT.ANS\r\nGZT.ASC\r\nTHREEDEE\r\n"
    "\x04\r\n\x1E\r\n\x30\r\n\x1F\r\n\x47\r\n\x70\r\n\r\n\r\n\r\n\r\n";

std::vector<std::string> SavedFiles(const std::string& dir) { return test::SavedTextFiles(dir); }

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

class KeptTextE2E : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(dir.path); }
  void Prepare(const std::string& at) {
    news = test::TextFixture("sample.dat.txt");
    WriteFile(at + "/GZT.DAT", news);
    WriteFile(at + "/gzt.cnf", kConfig);
  }

  std::unique_ptr<PtySession> Start(const std::string& workDir = "", long long fileSizeLimit = -1) {
    PtySession::Options o;
    o.workDir = workDir.empty() ? dir.path : workDir;
    o.fileSizeLimit = fileSizeLimit;
    auto p = std::make_unique<PtySession>();
    EXPECT_TRUE(p->Start(o));
    return p;
  }
  static void ToMenu(PtySession& p) {
    // The menu bar; row 1 has its help, or the notice of a text stored at start.
    ASSERT_TRUE(p.WaitForText(" Gazetron 1.10 ")) << p.ScreenText();
    ASSERT_TRUE(PullDownNews(p)) << p.ScreenText();
  }
  // Back in the open News pull-down after a command.
  static void BackInMenu(PtySession& p) {
    ASSERT_TRUE(p.WaitFor([&] {
      // Row 1: the help line, or the notice of what the command stored.
      const std::string row1 = p.RowText(1);
      const bool told = row1.find("Add a new message") != std::string::npos || row1.rfind(" Added: ", 0) == 0 ||
                        row1.rfind(" Stored: ", 0) == 0;
      return !p.ScreenContains("Edit News") && p.ScreenContains("Add New Message") && told;
    })) << p.ScreenText();
  }
  // Add: the headline, then the editor with text typed.
  static void StartAdd(PtySession& p, const std::string& headline, const std::string& text) {
    p.Char('a');
    ASSERT_TRUE(p.WaitForText("Enter HeadLine: ")) << p.ScreenText();
    p.Text(headline);
    p.Enter();
    ASSERT_TRUE(p.WaitForText("Edit News")) << p.ScreenText();
    p.Text(text);
    ASSERT_TRUE(p.WaitForText(text)) << p.ScreenText();
  }
  // F2; done once the directory holds that many saved texts.
  void Save(PtySession& p, size_t files = 1) {
    p.Key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(2)));
    ASSERT_TRUE(p.WaitFor([&] { return SavedFiles(dir.path).size() == files; })) << p.ScreenText();
  }
  // The first message of GZT.DAT is headline/text and the rest is the old file.
  void ExpectStoredFirst(const std::string& headline, const std::string& text) {
    const std::string dat = ReadFile(dir.File("GZT.DAT"));
    const std::vector<std::string> lines = test::SplitCrLf(dat);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], kMarker);
    EXPECT_EQ(lines[1].size(), 23u);
    EXPECT_EQ(lines[2], headline);
    EXPECT_EQ(lines[3], text);
    EXPECT_EQ(dat.substr(dat.size() - std::min(dat.size(), news.size())), news);
    EXPECT_EQ(Count(dat, "\r\n" + headline + "\r\n"), 1u);
  }

  TempDir dir;
  std::string news;
};

// After F2 and without it, SIGHUP and SIGTERM: the text and headline are
// kept; the next start offers them; Y stores the message once, N (and yes
// to "for good?") discards it. Nothing reaches GZT.DAT before the answer.
TEST_F(KeptTextE2E, HangUpKeepsTheTextAndTheNextStartOffersIt) {
  struct Case {
    const char* what;
    int sig;
    bool savedBefore;
    bool store;
  };
  const Case cases[] = {
      {"SIGHUP, no F2, store", SIGHUP, false, true},    {"SIGHUP, no F2, discard", SIGHUP, false, false},
      {"SIGHUP, F2, store", SIGHUP, true, true},        {"SIGHUP, F2, discard", SIGHUP, true, false},
      {"SIGTERM, no F2, store", SIGTERM, false, true},  {"SIGTERM, no F2, discard", SIGTERM, false, false},
      {"SIGTERM, F2, store", SIGTERM, true, true},      {"SIGTERM, F2, discard", SIGTERM, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.File("GZT.DAT"), news);
    auto a = Start();
    ToMenu(*a);
    StartAdd(*a, "Kept news", "first words");
    if (c.savedBefore) Save(*a);
    a->Text(" and more");
    ASSERT_TRUE(a->WaitForText("first words and more"));
    a->Signal(c.sig);
    EXPECT_EQ(a->WaitExit(), 128 + c.sig);
    EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
    ASSERT_EQ(SavedFiles(dir.path).size(), 1u);

    auto b = Start();
    ASSERT_TRUE(b->WaitForText("Text Kept From An Earlier Session")) << b->ScreenText();
    EXPECT_TRUE(b->ScreenContains("HeadLine: Kept news"));
    EXPECT_TRUE(b->ScreenContains("For:      a new message"));
    EXPECT_TRUE(b->ScreenContains("first words and more"));
    if (c.store) {
      b->Char('y');
    } else {
      b->Char('n');
      ASSERT_TRUE(b->WaitForText("Discard the kept text [Kept news] for good? Y/N")) << b->ScreenText();
      b->Char('y');
    }
    ToMenu(*b);
    if (c.store) {
      ExpectStoredFirst("Kept news", "first words and more");
    } else {
      EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), news);
    }
    EXPECT_TRUE(SavedFiles(dir.path).empty());
    EXPECT_EQ(ExitFromPullDown(*b), 0);
  }
}

// An edit kept by a hang-up goes back in place of the message it edits, with
// its stamp; going on editing first works the same. Esc leaves it for later.
TEST_F(KeptTextE2E, AKeptEditReplacesItsMessage) {
  auto a = Start();
  ToMenu(*a);
  a->Char('e');
  ASSERT_TRUE(a->WaitForText("Select Message by HeadLine")) << a->ScreenText();
  a->Key(VTERM_KEY_DOWN);
  a->Enter();
  ASSERT_TRUE(a->WaitForText("Enter HeadLine: ")) << a->ScreenText();
  a->Text(" now");
  a->Enter();
  ASSERT_TRUE(a->WaitForText("Edit News")) << a->ScreenText();
  a->Text("Still ");
  ASSERT_TRUE(a->WaitForText("Still Attention"));
  a->Signal(SIGHUP);
  EXPECT_EQ(a->WaitExit(), 129);

  // Later: the text stays for the next start.
  auto b = Start();
  ASSERT_TRUE(b->WaitForText("For:      an edit of \"Gazetron Coming Soon !!\"")) << b->ScreenText();
  EXPECT_TRUE(b->ScreenContains("of 01/26/92 at 12:00:00 am"));
  b->Esc();
  ToMenu(*b);
  EXPECT_EQ(ExitFromPullDown(*b), 0);
  ASSERT_EQ(SavedFiles(dir.path).size(), 1u);

  // Go on editing, then ^K X: stored in place.
  auto c = Start();
  ASSERT_TRUE(c->WaitForText("HeadLine: Gazetron Coming Soon !! now")) << c->ScreenText();
  c->Char('e');
  ASSERT_TRUE(c->WaitForText("Still Attention")) << c->ScreenText();
  c->Text("Yes ");
  ASSERT_TRUE(c->WaitForText("Yes Still Attention"));
  c->Ctrl('k');
  c->Char('x');
  ToMenu(*c);  // the offer came first: the menu starts afresh
  std::string expected = news;
  const std::string old = "Gazetron Coming Soon !!\r\nAttention";
  ASSERT_NE(expected.find(old), std::string::npos);
  expected.replace(expected.find(old), old.size(), "Gazetron Coming Soon !! now\r\nYes Still Attention");
  EXPECT_EQ(ReadFile(dir.File("GZT.DAT")), expected);
  EXPECT_TRUE(SavedFiles(dir.path).empty());
  EXPECT_EQ(ExitFromPullDown(*c), 0);
}

// Two sessions adding at once each write a file of their own; both messages
// are stored, each with its own text.
TEST_F(KeptTextE2E, TwoSessionsAddingAtOnceNeverShareAFile) {
  auto a = Start();
  auto b = Start();
  ToMenu(*a);
  ToMenu(*b);
  StartAdd(*a, "AAA", "text of A");
  Save(*a);
  StartAdd(*b, "BBB", "text of B");
  Save(*b, 2);
  const std::vector<std::string> files = SavedFiles(dir.path);
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::string> texts;
  for (const std::string& f : files) {
    SavedText t;
    ASSERT_TRUE(ParseSavedText(ReadFile(dir.File(f)), t));
    texts.push_back(t.headline + ":" + t.text);
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"AAA:text of A", "BBB:text of B"}));
  a->Esc();
  ASSERT_TRUE(a->WaitFor([&] { return SavedFiles(dir.path).size() == 1; })) << a->ScreenText();
  BackInMenu(*a);
  b->Esc();
  ASSERT_TRUE(b->WaitFor([&] { return SavedFiles(dir.path).empty(); })) << b->ScreenText();
  BackInMenu(*b);
  const std::string dat = ReadFile(dir.File("GZT.DAT"));
  EXPECT_EQ(Count(dat, "\r\nAAA\r\ntext of A\r\n"), 1u);
  EXPECT_EQ(Count(dat, "\r\nBBB\r\ntext of B\r\n"), 1u);
  EXPECT_TRUE(SavedFiles(dir.path).empty());
  EXPECT_EQ(ExitFromPullDown(*a), 0);
  EXPECT_EQ(ExitFromPullDown(*b), 0);
}

// Whatever another user plants at the old fixed name GZT{E}.$$$ (a link to
// a victim file, to /dev/full, into a missing directory, a directory) is
// neither followed nor replaced: the message is stored as always.
TEST_F(KeptTextE2E, NothingPlantedAtTheOldNameIsFollowed) {
  const std::string planted = dir.File("GZT{E}.$$$");
  WriteFile(dir.File("victim"), "victim bytes\r\n");
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"link to a victim", [&] { std::filesystem::create_symlink(dir.File("victim"), planted); }},
      {"link to /dev/full", [&] { std::filesystem::create_symlink("/dev/full", planted); }},
      {"link into a missing directory", [&] { std::filesystem::create_symlink("missing/GZT{E}.$$$", planted); }},
      {"a directory", [&] { std::filesystem::create_directory(planted); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.File("GZT.DAT"), news);
    c.plant();
    const auto before = std::filesystem::symlink_status(planted).type();
    auto p = Start();
    ToMenu(*p);
    StartAdd(*p, "Hello", "Hello there");
    p->Ctrl('k');
    p->Char('x');
    ASSERT_TRUE(p->WaitFor([&] {
      const std::string dat = ReadFile(dir.File("GZT.DAT"));
      return dat.size() > news.size() && dat.compare(dat.size() - news.size(), news.size(), news) == 0 &&
             SavedFiles(dir.path).empty();
    })) << p->ScreenText();
    BackInMenu(*p);
    ExpectStoredFirst("Hello", "Hello there");
    EXPECT_EQ(ReadFile(dir.File("victim")), "victim bytes\r\n");
    EXPECT_EQ(std::filesystem::symlink_status(planted).type(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
    EXPECT_TRUE(SavedFiles(dir.path).empty());
    EXPECT_EQ(ExitFromPullDown(*p), 0);
    std::filesystem::remove(planted);
  }
}

}  // namespace
}  // namespace gzt::e2e
