// The real program in a pseudo-terminal: start-up, the menu, the exit sequence
// and the ways it can end early.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "e2e/pty_harness.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;

// What a line end written to the terminal looks like after the terminal
// driver's newline translation (LF becomes CR LF).
std::string OnTty(std::string bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string DefaultConfigBytes(const std::string& dir) {
  return std::string("Corvalis BBS\r\nAnsel Quorry\r\n") + dir + "/\r\nGZT.ANS\r\nGZT.ASC\r\nTHREEDEE\r\n" +
         "\x04\r\n\x1E\r\n\x30\r\n\x1F\r\n\x47\r\n\x70\r\n\r\n\r\n\r\n\r\n";
}

class SpineE2E : public ::testing::Test {
 protected:
  void StartProgram(int rows = 25, int cols = 80) {
    PtySession::Options o;
    o.workDir = dir.path;
    o.rows = rows;
    o.cols = cols;
    ASSERT_TRUE(pty.Start(o));
  }
  TempDir dir;
  PtySession pty;
};

TEST_F(SpineE2E, MenuWalkAndExitLeaveDefaultConfigAndFarewell) {
  StartProgram();
  ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
  EXPECT_NE(pty.RowText(2).find(" Gazetron 1.10 "), std::string::npos);
  EXPECT_EQ(pty.PcAttrAt(40, 2), 0x4F);  // header
  EXPECT_EQ(pty.PcAttrAt(1, 2), 0x13);   // bar frame
  EXPECT_EQ(pty.PcAttrAt(9, 3), 0x74);   // " News " highlighted
  EXPECT_EQ(pty.PcAttrAt(22, 3), 0x1E);  // hot key C of " Config "
  // A first start: row 1 is the notice of the files it created, until a key.
  EXPECT_EQ(pty.RowText(1).rfind(" Gazetron Menu: created gzt.cnf and GZT.DAT in ", 0), 0u) << pty.RowText(1);
  EXPECT_EQ(pty.PcAttrAt(2, 1), 0x74);

  pty.Key(VTERM_KEY_DOWN);
  ASSERT_TRUE(pty.WaitForText("Add a new message to the Gazetron"));
  EXPECT_EQ(pty.PcAttrAt(1, 1), 0x0E);  // the help line
  ASSERT_TRUE(pty.WaitForText("View ASCII"));
  EXPECT_NE(pty.RowText(11).find("View ASCII"), std::string::npos);
  pty.Char('r');  // opens the Rebuild box
  ASSERT_TRUE(pty.WaitForText("Left Justify"));
  pty.Esc();
  ASSERT_TRUE(pty.WaitFor([&] { return !pty.ScreenContains("Left Justify"); }));
  pty.Key(VTERM_KEY_RIGHT);  // to the Config pull-down
  ASSERT_TRUE(pty.WaitForText("ANSI Colors"));
  pty.Char('a');
  ASSERT_TRUE(pty.WaitForText("Color Select"));
  pty.Esc();
  ASSERT_TRUE(pty.WaitFor([&] { return !pty.ScreenContains("Color Select"); }));
  pty.Esc();  // back on the bar, Config highlighted: Esc does nothing there
  ASSERT_TRUE(pty.WaitForText("Configure/Setup Gazetron Options"));
  pty.Esc();
  pty.Settle();
  EXPECT_TRUE(pty.Running());
  pty.Key(VTERM_KEY_END);
  ASSERT_TRUE(pty.WaitForText("Exit Gazetron"));
  pty.Esc();
  ASSERT_EQ(pty.WaitExit(), 0);
  EXPECT_NE(pty.Output().find(OnTty("Thanks for using Gazetron !\n\r")), std::string::npos);
  EXPECT_NE(pty.Output().rfind("\033[?1049l"), std::string::npos) << "terminal not restored";
  EXPECT_EQ(ReadFile(dir.File("gzt.cnf")), DefaultConfigBytes(dir.path));
}

TEST_F(SpineE2E, HangUpAndTerminateRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP}) {
    PtySession p;
    PtySession::Options o;
    o.workDir = dir.path;
    ASSERT_TRUE(p.Start(o));
    ASSERT_TRUE(p.WaitForText("Gazetron Menu"));
    p.Signal(sig);
    EXPECT_EQ(p.WaitExit(), 128 + sig);
    EXPECT_NE(p.Output().rfind("\033[?1049l"), std::string::npos);
  }
}

TEST_F(SpineE2E, SmallTerminalAsksToEnlargeThenShowsTheMenu) {
  StartProgram(23, 80);
  ASSERT_TRUE(pty.WaitForText("Please enlarge the terminal to at least 80x24 (it is 80x23)."));
  EXPECT_TRUE(pty.ScreenContains("Press q or Ctrl-C to quit."));
  pty.Char('x');  // typed blind: dropped
  pty.Resize(24, 80);
  ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
  EXPECT_NE(pty.RowText(3).find("News"), std::string::npos);
  pty.Key(VTERM_KEY_LEFT);
  ASSERT_TRUE(pty.WaitForText("Exit Gazetron"));
  pty.Esc();
  EXPECT_EQ(pty.WaitExit(), 0);
}

TEST_F(SpineE2E, QuitKeyAtTheRequestToEnlargeEndsAsCtrlCDoes) {
  for (const char* key : {"q", "\x03"}) {
    TempDir d;
    PtySession p;
    PtySession::Options o;
    o.workDir = d.path;
    o.rows = 20;
    o.cols = 70;
    ASSERT_TRUE(p.Start(o));
    ASSERT_TRUE(p.WaitForText("Please enlarge the terminal"));
    p.Raw(key);
    // As a hang-up or SIGINT ends a session: the configuration saved, the
    // terminal restored.
    EXPECT_EQ(p.WaitExit(), 128 + SIGINT);
    EXPECT_NE(p.Output().rfind("\033[?1049l"), std::string::npos);
    EXPECT_EQ(::access(d.File("gzt.cnf").c_str(), F_OK), 0);
  }
}

TEST_F(SpineE2E, AConfigThatCannotBeCreatedIsNamedWithTheReason) {
  ASSERT_EQ(::mkdir(dir.File("gzt.cnf").c_str(), 0755), 0);  // in the way, and no file
  StartProgram();
  EXPECT_EQ(pty.WaitExit(), 1);
  EXPECT_NE(pty.Output().find(OnTty("ExistOnPath but other error: cannot create " + dir.File("gzt.cnf") +
                                    ": Is a directory\r\n")),
            std::string::npos)
      << pty.Output();
}

TEST_F(SpineE2E, UnreadableConfigStopsWithItsMessageAndRestoresTheTerminal) {
  // A socket exists and is no directory, but cannot be opened for reading.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = dir.File("gzt.cnf");
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  StartProgram();
  EXPECT_EQ(pty.WaitExit(), 1);
  ::close(fd);
  const std::string& out = pty.Output();
  size_t restored = out.rfind("\033[?1049l");
  size_t message = out.find(OnTty("ExistOnPath but other error\r\nFullName=gzt.cnf\r\nIoResult=6\r\n"
                                             "gzt.cnf is a socket, not a plain file: not read\r\n"));
  ASSERT_NE(message, std::string::npos) << out;
  ASSERT_NE(restored, std::string::npos);
  EXPECT_LT(restored, message);
}

TEST_F(SpineE2E, UnwritableConfigAtExitStopsWithItsMessageAfterRestoringTheTerminal) {
  StartProgram();
  ASSERT_TRUE(pty.WaitForText("Gazetron Menu"));
  // A directory where the file was: it can no longer be written.
  ASSERT_EQ(::unlink(dir.File("gzt.cnf").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.File("gzt.cnf").c_str(), 0755), 0);
  pty.Key(VTERM_KEY_LEFT);
  ASSERT_TRUE(pty.WaitForText("Exit Gazetron"));
  pty.Enter();
  // The Sysop is told which file and why, and asked before anything is lost.
  ASSERT_TRUE(pty.WaitForText("Error writing to file gzt.cnf: Is a directory. Leave unsaved? Y/N [N]"))
      << pty.ScreenText();
  pty.Char('y');
  EXPECT_EQ(pty.WaitExit(), 1);
  const std::string& out = pty.Output();
  size_t restored = out.rfind("\033[?1049l");
  size_t message = out.find(OnTty("Error writing to file\r\ngzt.cnf: Is a directory\r\n"));
  ASSERT_NE(message, std::string::npos) << out;
  ASSERT_NE(restored, std::string::npos);
  EXPECT_LT(restored, message);
  EXPECT_EQ(out.find("Thanks for using Gazetron"), std::string::npos);
}

TEST(NotATerminal, SaysSoAndExitsWithOne) {
  TempDir dir;
  std::string cmd = std::string("cd ") + dir.path + " && " + GAZETRON_BINARY + " </dev/null >out 2>err";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(dir.File("err")).find("terminal"), std::string::npos);
  EXPECT_FALSE(test::FileExists(dir.File("gzt.cnf")));
}

}  // namespace
}  // namespace gzt::e2e
