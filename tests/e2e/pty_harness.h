// Runs the real gazetron binary in a pseudo-terminal of 80x25, sends keys as
// an xterm sends them (libvterm's keyboard encoder) and reads the screen back
// through a libvterm screen. Waits are for conditions, with a deadline.
#pragma once
#include <vterm.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/xterm_feed.h"

namespace gzt::e2e {

class PtySession {
 public:
  struct Options {
    std::string program;                 // defaults to the built gazetron
    std::vector<std::string> args;       // after the program name
    std::string workDir;                 // the child's current directory
    std::vector<std::string> env;        // NAME=value, over a small fixed environment
    long long fileSizeLimit = -1;        // bytes, as `ulimit -S -f` sets it; -1 leaves it alone
    int rows = 25, cols = 80;
  };

  PtySession() = default;
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool Start(const Options& options);

  // Keys, encoded as a terminal encodes them.
  void Key(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  void Char(uint32_t ch, VTermModifier mod = VTERM_MOD_NONE);
  void Text(const std::string& ascii);
  void Ctrl(char letter) { Char(static_cast<uint32_t>(letter), VTERM_MOD_CTRL); }
  void Esc() { Key(VTERM_KEY_ESCAPE); }
  void Enter() { Key(VTERM_KEY_ENTER); }
  void Raw(const std::string& bytes);

  // Pumps the program's output until cond() holds or the deadline passes.
  bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 5000);
  // Waits for the text, then for the screen to settle.
  bool WaitForText(const std::string& utf8, int timeoutMs = 5000);
  // Waits until the screen has not changed for quietMs and the program is
  // asleep (bounded by timeoutMs).
  void Settle(int quietMs = 150, int timeoutMs = 3000);

  // Screen contents, 1-based rows/columns, as UTF-8.
  std::string RowText(int row) const;
  std::string ScreenText() const;  // all rows joined with '\n'
  bool ScreenContains(const std::string& utf8) const;
  uint32_t CharAt(int col, int row) const;
  // The cell's colours as a PC text attribute (fg 0-15, bg 0-7, blink bit 7).
  int PcAttrAt(int col, int row) const;
  // The cell's look without colours: "r" reverse, "b" bold, "u" underline,
  // "k" blink, in that order ("" for plain).
  std::string LookAt(int col, int row) const;
  int CursorRow() const;
  int CursorCol() const;

  // Waits for the program to end; returns its exit code, or -1 on timeout.
  int WaitExit(int timeoutMs = 5000);
  bool Running() const { return pid_ > 0 && !exited_; }
  // Everything the program wrote to the terminal, raw.
  const std::string& Output() const { return output_; }
  void Signal(int sig);
  pid_t pid() const { return pid_; }
  // Changes the terminal's size; the program gets SIGWINCH.
  void Resize(int rows, int cols);
  void Kill();

 private:
  bool Pump(int waitMs);
  void Flush();
  bool Asleep() const;
  static void OnOutput(const char* s, size_t len, void* user);

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  VTerm* vt_ = nullptr;
  XtermFeed feed_;  // xterm's restore of the character set, which libvterm lacks
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::string toChild_;
  uint64_t changes_ = 0;
};

// On the menu bar: pulls down " News " and waits for its box.
bool PullDownNews(PtySession& pty, int timeoutMs = 5000);
// Just after start: waits for the menu bar, then pulls down " News ".
bool OpenNewsMenu(PtySession& pty, int timeoutMs = 5000);
// Starts the program and opens the News pull-down. False when the program
// does not start or a screen does not come; the screen then tells which.
bool StartAtNewsMenu(PtySession& pty, const PtySession::Options& options, int timeoutMs = 5000);

// From a pull-down hanging from the menu bar: closes it, walks to " Exit ",
// leaves the program and returns its exit code (-1 when it does not end).
// With an answer, the question whether to rebuild out-of-date bulletins must
// come and gets it.
int ExitFromPullDown(PtySession& pty, char rebuildAnswer = 0);

// From the News pull-down: Add New Message by its hot key, the headline, the
// typed text, then ^K X. False, with the screen in `why`, when a step's
// screen does not come.
bool AddMessageWithCtrlKX(PtySession& pty, const std::string& headline, const std::string& text, std::string& why);

// A fresh temporary directory, removed by the destructor.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
  std::string File(const std::string& name) const { return path + "/" + name; }
};

}  // namespace gzt::e2e
