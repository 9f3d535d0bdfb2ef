// Two full-screen sessions in one directory, B changing the news file while A
// has a message picked or in the editor: every message either one stored is
// in GZT.DAT exactly once with its own text, nothing else changes, and a
// save the store refused is said on row 1 with the text kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "config/config_file.h"
#include "e2e/pty_harness.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;
using test::WriteFile;

const std::string kMarker = "\xFE\xFD\xFE\xFD\r\n";

std::vector<std::string> Messages(const std::string& file) {
  std::vector<std::string> out;
  for (size_t at = file.find(kMarker); at != std::string::npos;) {
    const size_t next = file.find(kMarker, at + kMarker.size());
    out.push_back(file.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return out;
}

// The message with its first text line (line 4) given a prefix.
std::string Prefixed(const std::string& message, const std::string& prefix) {
  size_t at = 0;
  for (int line = 0; line < 3; ++line) at = message.find("\r\n", at) + 2;
  return message.substr(0, at) + prefix + message.substr(at);
}

class SessionsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    NewsConfig config = DefaultConfig();
    config.outputPath = "";
    WriteFile(dir.File("gzt.cnf"), ConfigFileBytes(config));
    samples = Messages(test::TextFixture("sample.dat.txt"));
    ASSERT_EQ(samples.size(), 3u);
    WriteFile(dir.File("GZT.DAT"), samples[0] + samples[1] + samples[2]);
    for (auto* s : {&a, &b}) {
      *s = std::make_unique<PtySession>();
      PtySession::Options o;
      o.workDir = dir.path;
      ASSERT_TRUE(StartAtNewsMenu(*(*s), o));
    }
  }

  std::string Dat() const { return ReadFile(dir.File("GZT.DAT")); }
  // Some file of the directory holds the text an editor saved.
  bool Saved(const std::string& text) const {
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
      if (e.is_regular_file() && ReadFile(e.path().string()).find(text) != std::string::npos) return true;
    return false;
  }

  // Picks message k from the list of Edit ('e') or Delete ('d').
  static void Pick(PtySession& s, char command, int k) {
    s.Char(command);
    ASSERT_TRUE(s.WaitForText("Select Message by HeadLine")) << s.ScreenText();
    for (int i = 1; i < k; ++i) s.Key(VTERM_KEY_DOWN);
    s.Enter();
  }
  // Edit of message k up to the editor, with prefix typed ahead of its text.
  static void StartEdit(PtySession& s, int k, const std::string& prefix) {
    Pick(s, 'e', k);
    ASSERT_TRUE(s.WaitForText("Enter HeadLine: ")) << s.ScreenText();
    s.Enter();
    ASSERT_TRUE(s.WaitForText("Edit News")) << s.ScreenText();
    s.Text(prefix);
    ASSERT_TRUE(s.WaitForText(prefix));
  }
  static void StartAdd(PtySession& s, const std::string& headline, const std::string& text) {
    s.Char('a');
    ASSERT_TRUE(s.WaitForText("Enter HeadLine: ")) << s.ScreenText();
    s.Text(headline);
    s.Enter();
    ASSERT_TRUE(s.WaitForText("Edit News")) << s.ScreenText();
    s.Text(text);
    ASSERT_TRUE(s.WaitForText(text));
  }
  // ^K X, then until the editor has gone.
  static void SaveAndLeave(PtySession& s) {
    s.Ctrl('k');
    s.Char('x');
    ASSERT_TRUE(s.WaitFor([&] { return !s.ScreenContains("Edit News"); })) << s.ScreenText();
  }
  // Waits until GZT.DAT holds what B stored.
  void UntilDat(const std::function<bool(const std::string&)>& done) {
    ASSERT_TRUE(b->WaitFor([&] { return done(Dat()); })) << b->ScreenText();
  }
  void ExitBoth() {
    for (auto* s : {&a, &b}) {
      EXPECT_EQ(ExitFromPullDown(**s), 0) << (*s)->ScreenText();
    }
  }

  TempDir dir;
  std::vector<std::string> samples;
  std::unique_ptr<PtySession> a, b;
};

std::string NewMessage(const std::string& dat, const std::string& headline, const std::string& text) {
  // The stamp is the clock's: taken from the file.
  for (const auto& m : Messages(dat))
    if (m.find("\r\n" + headline + "\r\n") != std::string::npos) {
      const size_t stampEnd = m.find("\r\n", kMarker.size());
      return kMarker + m.substr(kMarker.size(), stampEnd - kMarker.size()) + "\r\n" + headline + "\r\n" + text +
             "\r\n";
    }
  return "(no message " + headline + ")";
}

TEST_F(SessionsE2E, EditOneWhileAnotherAdds) {
  StartEdit(*a, 1, "A1 ");
  StartAdd(*b, "NEWB", "b text");
  SaveAndLeave(*b);
  UntilDat([](const std::string& d) { return d.find("NEWB") != std::string::npos; });
  SaveAndLeave(*a);
  ASSERT_TRUE(a->WaitFor([&] { return Dat().find("A1 ") != std::string::npos; })) << a->ScreenText();
  const std::string dat = Dat();
  EXPECT_EQ(dat, NewMessage(dat, "NEWB", "b text") + Prefixed(samples[0], "A1 ") + samples[1] + samples[2]);
  ExitBoth();
}

TEST_F(SessionsE2E, EditThreeWhileAnotherDeletesOne) {
  StartEdit(*a, 3, "A3 ");
  Pick(*b, 'd', 1);
  ASSERT_TRUE(b->WaitForText("from Gazetron? Y/N"));
  b->Char('y');
  UntilDat([&](const std::string& d) { return d.find(samples[0]) == std::string::npos; });
  SaveAndLeave(*a);
  ASSERT_TRUE(a->WaitFor([&] { return Dat().find("A3 ") != std::string::npos; })) << a->ScreenText();
  EXPECT_EQ(Dat(), samples[1] + Prefixed(samples[2], "A3 "));
  // Stored: the edited text goes.
  EXPECT_TRUE(a->WaitFor([&] { return test::SavedTextFiles(dir.path).empty(); }));
  ExitBoth();
}

TEST_F(SessionsE2E, DeleteTwoWhileAnotherAdds) {
  Pick(*a, 'd', 2);
  ASSERT_TRUE(a->WaitForText("Delete [Gazetron Coming Soon !!] from Gazetron? Y/N"));
  StartAdd(*b, "NEWB", "b text");
  SaveAndLeave(*b);
  UntilDat([](const std::string& d) { return d.find("NEWB") != std::string::npos; });
  a->Char('y');
  ASSERT_TRUE(a->WaitFor([&] { return Dat().find(samples[1]) == std::string::npos; })) << a->ScreenText();
  const std::string dat = Dat();
  EXPECT_EQ(dat, NewMessage(dat, "NEWB", "b text") + samples[0] + samples[2]);
  ExitBoth();
}

// The one case where the two meet on one message: the other session's
// deletion stands, and the edit is refused with its text kept.
TEST_F(SessionsE2E, EditTwoWhileAnotherDeletesIt) {
  StartEdit(*a, 2, "A2 ");
  Pick(*b, 'd', 2);
  ASSERT_TRUE(b->WaitForText("from Gazetron? Y/N"));
  b->Char('y');
  UntilDat([&](const std::string& d) { return d.find(samples[1]) == std::string::npos; });
  a->Ctrl('k');
  a->Char('x');
  ASSERT_TRUE(a->WaitForText("Changed or removed meanwhile: the text is kept in GZT{E}.")) << a->ScreenText();
  EXPECT_EQ(Dat(), samples[0] + samples[2]);
  EXPECT_TRUE(Saved("A2 Attention SYSOPs, stay tuned"));
  a->Char(' ');
  ASSERT_TRUE(a->WaitFor([&] { return !a->ScreenContains("Changed or removed"); }));
  ExitBoth();
  EXPECT_EQ(Dat(), samples[0] + samples[2]);
}

// Both add and save with F2 before either leaves the editor: each session's
// text is its own.
TEST_F(SessionsE2E, TwoAddsSavedWithF2) {
  StartAdd(*a, "AAA", "aaa text");
  a->Key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(2)));
  ASSERT_TRUE(a->WaitFor([&] { return Saved("aaa text"); }));
  StartAdd(*b, "BBB", "bbb text");
  b->Key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(2)));
  ASSERT_TRUE(b->WaitFor([&] { return Saved("bbb text"); }));
  a->Esc();
  ASSERT_TRUE(a->WaitFor([&] { return Dat().find("AAA") != std::string::npos; })) << a->ScreenText();
  b->Esc();
  ASSERT_TRUE(b->WaitFor([&] { return Dat().find("BBB") != std::string::npos; })) << b->ScreenText();
  const std::string dat = Dat();
  EXPECT_EQ(dat, NewMessage(dat, "BBB", "bbb text") + NewMessage(dat, "AAA", "aaa text") + samples[0] + samples[1] +
                     samples[2]);
  EXPECT_TRUE(b->WaitFor([&] { return test::SavedTextFiles(dir.path).empty(); }));
  ExitBoth();
}

}  // namespace
}  // namespace gzt::e2e
