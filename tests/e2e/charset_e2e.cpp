// The locale's charset end to end: in an ISO-8859-1 locale (built for the
// test with localedef) letters typed in Latin-1 are stored as their code
// page 437 bytes and shown in Latin-1 again; the same message shows the same
// letters in a UTF-8 locale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/pty_harness.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

class CharsetE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string cmd = "localedef -i en_US -f ISO-8859-1 " + locales.File("en_US.ISO-8859-1") + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef (Debian package locales) makes the Latin-1 locale";
  }
  void Start(PtySession& pty, const std::string& locale) {
    PtySession::Options o;
    o.workDir = dir.path;
    o.env = {"LC_ALL=" + locale, "LOCPATH=" + locales.path};
    ASSERT_TRUE(pty.Start(o));
    ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
  }
  TempDir dir, locales;
};

TEST_F(CharsetE2E, Latin1LettersAreTypedStoredAndShownAsInUtf8) {
  {
    PtySession pty;
    Start(pty, "en_US.ISO-8859-1");
    ASSERT_TRUE(PullDownNews(pty));
    pty.Char('a');
    ASSERT_TRUE(pty.WaitForText("Enter HeadLine: "));
    pty.Raw("Caf\xE9 Night");  // as a Latin-1 terminal sends it
    pty.Enter();
    ASSERT_TRUE(pty.WaitForText("Edit News"));
    pty.Raw("Cr\xE8me br\xFBl\xE9" "e");
    pty.Settle();
    pty.Ctrl('k');
    pty.Char('x');
    ASSERT_TRUE(pty.WaitForText("Added: ")) << pty.ScreenText();
    const std::string stored = test::ReadFile(dir.File("GZT.DAT"));
    EXPECT_NE(stored.find("Caf\x82 Night"), std::string::npos);
    EXPECT_NE(stored.find("Cr\x8Ame br\x96l\x82" "e"), std::string::npos);
    // The headline list shows it in Latin-1 bytes, never '?'.
    const size_t before = pty.Output().size();
    pty.Char('e');
    EXPECT_TRUE(pty.WaitFor([&] { return pty.Output().find("Caf\xE9 Night", before) != std::string::npos; }))
        << pty.ScreenText();
    pty.Settle();
    EXPECT_EQ(pty.Output().find("Caf? Night", before), std::string::npos);
    pty.Esc();
    pty.Settle();
    EXPECT_EQ(ExitFromPullDown(pty), 0) << pty.ScreenText();
  }
  PtySession utf8;
  Start(utf8, "C.UTF-8");
  ASSERT_TRUE(PullDownNews(utf8));
  utf8.Char('e');
  ASSERT_TRUE(utf8.WaitForText("Café Night")) << utf8.ScreenText();
}

}  // namespace
}  // namespace gzt::e2e
