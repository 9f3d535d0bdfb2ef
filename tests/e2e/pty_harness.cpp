/*
 * Drives a program on the far side of a pseudo-terminal and keeps an emulated copy of its screen.
 * Start forks the child and sets up the emulator. After that, Pump is the one place that reads the
 * child's output, feeds it to the emulator and notices the child's end, so the screen only
 * advances inside WaitFor, Settle and the calls built on them. Keys go the other way: the emulator
 * encodes them, OnOutput queues the bytes in toChild_ and Flush writes them. Start must succeed
 * before keys are sent or the screen is read. The free functions at the end chain these calls into
 * menu walks, waiting for a screen before they send the next key.
 */
#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sys/cp437.h"

namespace gzt::e2e {

namespace {
using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

int damageCounter(VTermRect, void* user) {
  ++*static_cast<uint64_t*>(user);
  return 1;
}

const VTermScreenCallbacks kCallbacks = {damageCounter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// ANSI colour index -> PC colour number.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

// The child is ended first, then the emulator is freed. screen_ belongs to vt_ and goes with it,
// so it has no free of its own.
PtySession::~PtySession() {
  Kill();
  if (vt_) vterm_free(vt_);
  if (master_ >= 0) ::close(master_);
}

// libvterm calls this for encoded keys and for its answers to the program's queries. It only
// queues, so whoever triggers it has to call Flush afterwards.
void PtySession::OnOutput(const char* s, size_t len, void* user) {
  static_cast<PtySession*>(user)->toChild_.append(s, len);
}

// True means the fork worked, not that the program runs: a failed setup shows later as the child's
// exit code, 125 for the file size limit, 126 for the directory and 127 for the exec.
bool PtySession::Start(const Options& o) {
  std::string program = o.program.empty() ? GAZETRON_BINARY : o.program;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(o.rows);
  ws.ws_col = static_cast<unsigned short>(o.cols);
  pid_t pid = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    if (!o.workDir.empty() && ::chdir(o.workDir.c_str()) != 0) _exit(126);
    std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "ESCDELAY=25",
                                    "PATH=/usr/bin:/bin", "HOME=" + (o.workDir.empty() ? "/tmp" : o.workDir)};
    // A given variable replaces the fixed one: the first of two is the one a program sees.
    for (const std::string& e : o.env) {
      // The name keeps its '=', so "TERM=vt100" compares as "TERM=" and cannot replace a longer
      // name such as "TERMINFO=".
      const std::string name = e.substr(0, e.find('=') + 1);
      bool replaced = false;
      for (std::string& fixed : env)
        if (fixed.compare(0, name.size(), name) == 0) {
          fixed = e;
          replaced = true;
        }
      if (!replaced) env.push_back(e);
    }
    if (o.fileSizeLimit >= 0) {
      // The hard limit stays, so a test can lift the limit again (prlimit)
      // as a Sysop would after making room.
      rlimit limit{};
      if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
      limit.rlim_cur = static_cast<rlim_t>(o.fileSizeLimit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    // envp and argv point into the strings of env and args, so both vectors must be complete
    // before their pointers are taken.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{program};
    args.insert(args.end(), o.args.begin(), o.args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  vt_ = vterm_new(o.rows, o.cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtySession::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, &changes_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  return true;
}

// A write may take only part of the queue, so just the bytes written are dropped. A full terminal
// buffer is waited on and tried again; another error ends the loop with the rest still queued.
void PtySession::Flush() {
  while (!toChild_.empty() && master_ >= 0) {
    ssize_t n = ::write(master_, toChild_.data(), toChild_.size());
    if (n <= 0) {
      if (n < 0 && errno == EAGAIN) {
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      break;
    }
    toChild_.erase(0, static_cast<size_t>(n));
  }
}

void PtySession::Key(VTermKey key, VTermModifier mod) {
  vterm_keyboard_key(vt_, key, mod);
  Flush();
}

void PtySession::Char(uint32_t ch, VTermModifier mod) {
  vterm_keyboard_unichar(vt_, ch, mod);
  Flush();
}

void PtySession::Text(const std::string& ascii) {
  for (unsigned char c : ascii) Char(c);
}

void PtySession::Raw(const std::string& bytes) {
  toChild_ += bytes;
  Flush();
}

bool PtySession::Pump(int waitMs) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  int rc = ::poll(&p, 1, waitMs);
  bool got = false;
  if (rc > 0) {
    char buf[8192];
    for (;;) {
      ssize_t n = ::read(master_, buf, sizeof buf);
      // The descriptor is non-blocking, so an empty terminal ends the loop here instead of hanging
      // it.
      if (n <= 0) break;
      output_.append(buf, static_cast<size_t>(n));
      feed_.Feed(vt_, buf, static_cast<size_t>(n));
      got = true;
    }
    vterm_screen_flush_damage(screen_);
    Flush();  // answers to terminal queries
  }
  // A child can be reaped only once; exited_ keeps later calls away from a pid that may since
  // belong to another process.
  if (!exited_ && pid_ > 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // Death by a signal is reported as a shell does it: SIGKILL, 9, gives 137.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  return got;
}

// The condition is tested before any pumping, so one that already holds returns at once. Slices of
// at most 50 ms let conditions outside the terminal, such as a file's contents, be tested again
// while the program is silent.
bool PtySession::WaitFor(const std::function<bool()>& cond, int timeoutMs) {
  auto start = Clock::now();
  for (;;) {
    if (cond()) return true;
    int left = timeoutMs - MsSince(start);
    if (left <= 0) return false;
    Pump(std::min(left, 50));
    // The last output may still be unread when the exit is noticed, so one more pump comes before
    // the final answer.
    if (exited_) {
      Pump(0);
      return cond();
    }
  }
}

bool PtySession::WaitForText(const std::string& utf8, int timeoutMs) {
  if (!WaitFor([&] { return ScreenContains(utf8); }, timeoutMs)) return false;
  // The text may come in the first part of a larger update: let the rest arrive.
  Settle(40, 1000);
  return true;
}

// Running into the deadline is not reported; the caller's next check has to show it.
void PtySession::Settle(int quietMs, int timeoutMs) {
  auto start = Clock::now();
  auto lastChange = Clock::now();
  while (MsSince(start) < timeoutMs) {
    if (Pump(20)) lastChange = Clock::now();
    // Quiet is not enough: on a loaded machine the program may be held up
    // between its last write and its wait for a key (where it throws away
    // the keys already typed), and a key sent then would be lost.
    else if (MsSince(lastChange) >= quietMs && Asleep()) return;
    if (exited_) return;
  }
}

// The program is blocked (waiting for a key or a delay), not running.
bool PtySession::Asleep() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The state letter stands two characters after the parenthesis that closes the program name. The
  // name may itself contain ')', hence the search from the end. An unreadable entry counts as
  // asleep, so Settle can still finish.
  const size_t p = all.rfind(')');
  return p == std::string::npos || p + 2 >= all.size() || all[p + 2] == 'S';
}

// Gives 0 outside the screen and a space for a cell never written.
uint32_t PtySession::CharAt(int col, int row) const {
  VTermScreenCell cell;
  VTermPos pos{row - 1, col - 1};
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return 0;
  return cell.chars[0] ? cell.chars[0] : ' ';
}

std::string PtySession::RowText(int row) const {
  std::string out;
  int cols = 0, rows = 0;
  vterm_get_size(vt_, &rows, &cols);
  for (int c = 1; c <= cols; ++c) AppendUtf8(out, CharAt(c, row));
  return out;
}

std::string PtySession::ScreenText() const {
  int cols = 0, rows = 0;
  vterm_get_size(vt_, &rows, &cols);
  std::string out;
  for (int r = 1; r <= rows; ++r) {
    if (r > 1) out += '\n';
    out += RowText(r);
  }
  return out;
}

// Rows are joined with a newline, so text that wraps onto the next row is not found.
bool PtySession::ScreenContains(const std::string& utf8) const {
  return ScreenText().find(utf8) != std::string::npos;
}

int PtySession::PcAttrAt(int col, int row) const {
  VTermScreenCell cell;
  VTermPos pos{row - 1, col - 1};
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return -1;
  auto pc = [](const VTermColor& c, int dflt) {
    if (!VTERM_COLOR_IS_INDEXED(&c)) return dflt;
    int i = c.indexed.idx;
    // The brightness bit stays and the low three are mapped: bright red, ANSI 9, becomes 8 | 4 =
    // 12.
    return (i & 8) | kAnsiToPc[i & 7];
  };
  int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : pc(cell.fg, 7);
  int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : pc(cell.bg, 0);
  // Bold brightens before reverse swaps. Bold ANSI yellow on blue is 6 + 8 = 14 on 1, so 0x1E;
  // plain default colours reversed give 0x70.
  if (cell.attrs.bold && fg < 8) fg += 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  return (cell.attrs.blink ? 0x80 : 0) | ((bg & 7) << 4) | fg;
}

std::string PtySession::LookAt(int col, int row) const {
  VTermScreenCell cell;
  VTermPos pos{row - 1, col - 1};
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return "?";
  std::string look;
  if (cell.attrs.reverse) look += 'r';
  if (cell.attrs.bold) look += 'b';
  if (cell.attrs.underline) look += 'u';
  if (cell.attrs.blink) look += 'k';
  return look;
}

int PtySession::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtySession::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int PtySession::WaitExit(int timeoutMs) {
  WaitFor([&] { return exited_; }, timeoutMs);
  if (exited_) {
    // Drains what is left, so Output() is complete once the exit code is returned.
    while (Pump(0)) {
    }
  }
  return exited_ ? exitCode_ : -1;
}

void PtySession::Signal(int sig) {
  if (pid_ > 0 && !exited_) ::kill(pid_, sig);
}

void PtySession::Resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // Emulator and terminal must agree on the size, or the redraw would be laid out for another
  // screen.
  vterm_set_size(vt_, rows, cols);
  ::ioctl(master_, TIOCSWINSZ, &ws);
}

// Waits until the child is reaped, and does nothing on a second call. exitCode_ stays -1, so
// WaitExit then returns -1.
void PtySession::Kill() {
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
  }
}

bool PullDownNews(PtySession& pty, int timeoutMs) {
  pty.Key(VTERM_KEY_DOWN);
  return pty.WaitForText("Add New Message", timeoutMs);
}

bool OpenNewsMenu(PtySession& pty, int timeoutMs) {
  return pty.WaitForText("Gazetron Menu", timeoutMs) && PullDownNews(pty, timeoutMs);
}

bool StartAtNewsMenu(PtySession& pty, const PtySession::Options& options, int timeoutMs) {
  return pty.Start(options) && OpenNewsMenu(pty, timeoutMs);
}

int ExitFromPullDown(PtySession& pty, char rebuildAnswer) {
  pty.Esc();
  // Back on the bar: the help line is the bar item's again.
  auto onBar = [&] {
    const std::string help = pty.RowText(1);
    return help.rfind("Gazetron Menu", 0) == 0 || help.rfind("Configure/Setup", 0) == 0;
  };
  // The next key must wait for the bar, or the box still closing could take it.
  if (!pty.WaitFor(onBar)) return -1;
  pty.Key(VTERM_KEY_END);
  if (!pty.WaitForText("Exit Gazetron")) return -1;
  pty.Esc();
  // Without an answer the question is not looked for; a program that stops to ask it makes
  // WaitExit time out with -1.
  if (rebuildAnswer != 0) {
    if (!pty.WaitForText("The bulletins are out of date. Rebuild them now? [Y]")) return -1;
    pty.Char(static_cast<uint32_t>(rebuildAnswer));
  }
  return pty.WaitExit();
}

bool AddMessageWithCtrlKX(PtySession& pty, const std::string& headline, const std::string& text, std::string& why) {
  auto step = [&](const std::string& screenText) {
    if (pty.WaitForText(screenText)) return true;
    why = "no \"" + screenText + "\" on\n" + pty.ScreenText();
    return false;
  };
  pty.Char('a');
  if (!step("Enter HeadLine: ")) return false;
  pty.Text(headline);
  pty.Enter();
  if (!step("Edit News")) return false;
  pty.Text(text);
  // The typed text must show unbroken on one row, so it has to be short enough not to wrap.
  if (!step(text)) return false;
  pty.Ctrl('k');
  pty.Char('x');
  // The save keys are sent but the result is not awaited; the caller must wait for it.
  return true;
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/gzt-e2e-XXXXXX";
  // mkdtemp writes the unique name over the X's, so the template has to be a writable array.
  char* made = ::mkdtemp(tmpl);
  path = made ? made : "/tmp";
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace gzt::e2e
