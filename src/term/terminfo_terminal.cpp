#include "term/terminfo_terminal.h"

// Only ncurses' terminfo layer is used: the capability strings of the
// terminal. Drawing is the kit's own FrameRenderer, which sends each frame
// as the fewest bytes in one write(); input is the kit's KeyParser.
#include <curses.h>
#include <term.h>
#undef lines
#undef columns
#undef bell

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

#include "term/charset.h"
#include "term/frame_renderer.h"
#include "term/key_parser.h"
#include "term/monochrome.h"
#include "sys/program_exit.h"

namespace gzt {

namespace {

// Self-pipe: signals wake the key wait, which then acts on them.
int g_signalPipe[2] = {-1, -1};
constexpr char kBracketedPasteOn[] = "\x1b[?2004h";
constexpr char kBracketedPasteOff[] = "\x1b[?2004l";
volatile sig_atomic_t g_signal = 0;   // SIGTERM, SIGHUP, ...: the session ends
volatile sig_atomic_t g_resized = 0;  // SIGWINCH
volatile sig_atomic_t g_suspend = 0;  // SIGTSTP

void Wake() {
  if (g_signalPipe[1] >= 0) {
    char c = 1;
    ssize_t ignored = ::write(g_signalPipe[1], &c, 1);
    (void)ignored;
  }
}

void OnTerminate(int sig) {
  g_signal = sig;
  Wake();
}
void OnResize(int) {
  g_resized = 1;
  Wake();
}
void OnSuspend(int) {
  g_suspend = 1;
  Wake();
}

int64_t NowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A terminfo string without its padding marks ($<5>): modern terminals
// need none, and they must not reach the terminal as text.
std::string Unpadded(const char* s) {
  std::string out;
  if (!s || s == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Cap(const char* name) { return Unpadded(tigetstr(const_cast<char*>(name))); }

bool HasCap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return s && s != reinterpret_cast<const char*>(-1) && *s;
}

// A parameterised capability as a function, empty when the terminal lacks
// it. Results are kept: the renderer asks for the same moves and colours
// over and over, and expanding a terminfo string each time costs.
std::function<std::string(int)> Param1(const char* name) {
  if (!HasCap(name)) return {};
  auto cache = std::make_shared<std::unordered_map<int, std::string>>();
  std::string cap = tigetstr(const_cast<char*>(name));
  return [cap, cache](int n) -> std::string {
    auto it = cache->find(n);
    if (it != cache->end()) return it->second;
    return (*cache)[n] = WithDefaultParameter(Unpadded(tiparm(cap.c_str(), n)));
  };
}

std::function<std::string(int, int)> Param2(const char* name) {
  if (!HasCap(name)) return {};
  auto cache = std::make_shared<std::unordered_map<long, std::string>>();
  std::string cap = tigetstr(const_cast<char*>(name));
  return [cap, cache](int a, int b) -> std::string {
    const long k = static_cast<long>(a) * 65536 + b;
    auto it = cache->find(k);
    if (it != cache->end()) return it->second;
    return (*cache)[k] = Unpadded(tiparm(cap.c_str(), a, b));
  };
}

TermStrings ReadTermStrings() {
  TermStrings t;
  t.cup = Param2("cup");
  t.cuf = Param1("cuf");
  t.cub = Param1("cub");
  t.cuu = Param1("cuu");
  t.cud = Param1("cud");
  t.hpa = Param1("hpa");
  t.vpa = Param1("vpa");
  t.cuf1 = Cap("cuf1");
  t.cub1 = Cap("cub1");
  t.cuu1 = Cap("cuu1");
  t.cud1 = Cap("cud1");
  t.cr = Cap("cr");
  t.home = Cap("home");
  t.el = Cap("el");
  t.clear = Cap("clear");
  t.sgr0 = Cap("sgr0");
  t.bold = Cap("bold");
  t.blink = Cap("blink");
  t.reverse = Cap("rev");
  t.smacs = Cap("smacs");
  t.rmacs = Cap("rmacs");
  t.civis = Cap("civis");
  t.cnorm = Cap("cnorm");
  t.cvvis = Cap("cvvis");
  t.ss = Param1("Ss");
  t.bce = tigetflag(const_cast<char*>("bce")) > 0;
  t.lastCellScrolls = tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
  t.csr = Param2("csr");
  t.ind = Cap("ind");
  t.ri = Cap("ri");
  t.indn = Param1("indn");
  t.rin = Param1("rin");
  t.ich = Param1("ich");
  t.dch = Param1("dch");
  t.il = Param1("il");
  t.dl = Param1("dl");
  // Inserting or deleting one character often has a shorter form of its own
  // (ESC [ @, ESC [ P).
  auto shortForOne = [](std::function<std::string(int)>* many, const char* name) {
    if (!*many || !HasCap(name)) return;
    const std::string one = Cap(name);
    *many = [one, all = *many](int n) {
      std::string s = all(n);
      return n == 1 && one.size() < s.size() ? one : s;
    };
  };
  shortForOne(&t.ich, "ich1");
  shortForOne(&t.dch, "dch1");
  shortForOne(&t.il, "il1");
  shortForOne(&t.dl, "dl1");
  t.sc = Cap("sc");
  t.rc = Cap("rc");
  t.ech = Param1("ech");
  const int colours = tigetnum(const_cast<char*>("colors"));
  if (colours >= 8) {
    t.setaf = Param1("setaf");
    t.setab = Param1("setab");
    if (!t.setaf || !t.setab) {
      // The old form numbers colours in the PC's order.
      t.setaf = Param1("setf");
      t.setab = Param1("setb");
      t.pcColourOrder = true;
    }
    if (t.setaf && t.setab) t.colours = colours >= 16 ? 16 : 8;
  }
  if (t.colours == 0) {
    t.setaf = t.setab = {};
    // Without colours, bold and reverse carry the highlights and hot
    // letters: a terminal lacking one gets underline or standout for it.
    if (t.bold.empty()) t.bold = Cap("smul");
    if (t.reverse.empty()) t.reverse = Cap("smso");
  }
  return t;
}

// Keys as this terminal's terminfo entry names them, for the forms that are
// not the xterm/VT ones the key parser knows by itself.
struct NamedKey {
  const char* name;
  KeyWord bios;
};
const NamedKey kNamedKeys[] = {
    {"kcuu1", key::Up},     {"kcud1", key::Down},      {"kcub1", key::Left},      {"kcuf1", key::Right},
    {"khome", key::Home},   {"kend", key::End},        {"kich1", key::Ins},       {"kdch1", key::Del},
    {"kpp", key::PgUp},     {"knp", key::PgDn},        {"kcbt", key::ShiftTab},   {"kent", key::Enter},
    {"ka1", key::Home},     {"ka3", key::PgUp},        {"kc1", key::End},         {"kc3", key::PgDn},
    {"kfnd", key::Home},    {"kslt", key::End},        {"kLFT5", key::CtrlLeft},  {"kRIT5", key::CtrlRight},
    {"kHOM5", key::CtrlHome}, {"kEND5", key::CtrlEnd}, {"kPRV5", key::CtrlPgUp},  {"kNXT5", key::CtrlPgDn},
    // rxvt's own forms of the shifted keys (ESC [ 3 $, ESC [ d, ...), which
    // a PC gives as the plain key, and of the Ctrl and Ctrl+Shift ones.
    {"kUP", key::Up},       {"kDN", key::Down},        {"kLFT", key::Left},       {"kRIT", key::Right},
    {"kHOM", key::Home},    {"kEND", key::End},        {"kIC", key::Ins},         {"kDC", key::Del},
    {"kPRV", key::PgUp},    {"kNXT", key::PgDn},       {"kFND", key::Home},       {"kel", key::CtrlEnd},
    {"kDC5", 0x9300},       {"kDC6", 0x9300},          {"kIC5", 0x9200},          {"kIC6", 0x9200},
    {"kHOM6", key::CtrlHome}, {"kEND6", key::CtrlEnd}, {"kFND5", key::CtrlHome},  {"kFND6", key::CtrlHome},
    {"kPRV6", key::CtrlPgUp}, {"kNXT6", key::CtrlPgDn},
    // The keypad's centre key without Num Lock.
    {"kb2", 0x4C00},        {"kbeg", 0x4C00},          {"kp5", 0x4C00},
};

// Scan codes of F1-F12 plain, shifted, with Ctrl and with Alt; terminfo's
// kf1-kf60 are plain, +12 Shift, +24 Ctrl, +36 Ctrl+Shift (taken as Ctrl),
// +48 Alt.
constexpr uint8_t kFScan[4][12] = {
    {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86},
    {0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x87, 0x88},
    {0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x89, 0x8A},
    {0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x8B, 0x8C},
};
constexpr int kFGroupRow[5] = {0, 1, 2, 2, 3};

void AddTerminfoKeys(KeyParser* parser) {
  for (const auto& k : kNamedKeys) parser->AddSequence(Cap(k.name), k.bios);
  for (int n = 0; n < 60; ++n) {
    const std::string name = "kf" + std::to_string(n + 1);
    parser->AddSequence(Cap(name.c_str()), MakeKey(kFScan[kFGroupRow[n / 12]][n % 12], 0));
  }
}

std::string LocaleCodeset() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset ? codeset : "";
}

// The smallest terminal the program's screens fit: 80x25, or 80x24 with
// what row 25 holds moved up.
constexpr int kMinRows = kScreenHeight - 1;

bool IsQuitKey(KeyWord k) {
  const uint8_t ch = KeyChar(k);
  return ch == 3 || ch == 'q' || ch == 'Q';
}

void TermSize(int* rows, int* cols) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    *rows = ws.ws_row;
    *cols = ws.ws_col;
    return;
  }
  const int r = tigetnum(const_cast<char*>("lines")), c = tigetnum(const_cast<char*>("cols"));
  *rows = r > 0 ? r : 24;
  *cols = c > 0 ? c : 80;
}

}  // namespace

struct TerminfoTerminal::Impl {
  bool active = false;
  bool colors = false;
  termios saved{};
  std::string enter, leave;  // smcup smkx / rmkx rmcup
  std::string resetCursorStyle;
  std::string bellBytes;
  std::unique_ptr<FrameRenderer> renderer;
  KeyParser parser;
  std::unique_ptr<CharsetInput> input;  // a charset other than UTF-8 and ASCII
  std::deque<KeyWord> pending;
  Screen latest;  // the last screen presented, shown again after a resize
  Screen shown;   // it as the terminal shows it (in monochrome looks, without colours)
  bool haveLatest = false;
  bool tooSmall = false;
  int rows = 0, cols = 0;
  // The latest screen is not on the terminal yet: keys were waiting when it
  // was offered. How many keys were taken since the last frame, and when
  // that frame was sent.
  bool undrawn = false;
  int keysUndrawn = 0;
  int64_t drawnAt = 0;
  std::string dumpPath;  // tests: where each presented screen is written

  // The screen to show, in the looks the terminal has; its moves stay the
  // program's (the generation they are counted in kept).
  void Take(const Screen& screen) {
    latest = screen;
    shown = screen;
    if (!colors) ToMonochrome(shown);
    shown.generation = screen.generation;
    haveLatest = true;
  }

  void Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        if (errno == EAGAIN) {
          pollfd p{STDOUT_FILENO, POLLOUT, 0};
          ::poll(&p, 1, 100);
        }
      } else {
        return;  // the terminal is gone; the key wait will notice
      }
    }
  }

  void RawMode() {
    termios t = saved;
    // Raw, as under DOS: ^C, ^S, ^Q and ^Z reach the program as characters.
    // Output processing off too, so a line feed moves straight down.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
  }

  void CheckSize() {
    TermSize(&rows, &cols);
    tooSmall = rows < kMinRows || cols < kScreenWidth;
    renderer->Resize(rows, cols);
  }

  void ShowTooSmall() {
    std::string out;
    renderer->Message("Please enlarge the terminal to at least 80x" + std::to_string(kMinRows) + " (it is " +
                          std::to_string(cols) + "x" + std::to_string(rows) + ").",
                      &out);
    if (rows > 1) out += "\r\n" + std::string("Press q or Ctrl-C to quit.").substr(0, static_cast<size_t>(cols));
    Send(out);
  }

  void Draw() {
    undrawn = false;
    keysUndrawn = 0;
    if (tooSmall) {
      ShowTooSmall();
      return;
    }
    if (!haveLatest) return;
    std::string out;
    renderer->Frame(shown, &out);
    if (!out.empty()) Send(out);
    drawnAt = NowMs();
    Dump();
  }

  // A key read while others wait is not drawn for, but a long burst (a key
  // held down on a slow line, a paste) still shows its progress.
  static constexpr int kBurstMaxKeys = 50;
  static constexpr int kBurstMaxMs = 100;
  // The screen offered while keys were waiting (a terminal too small shows
  // its request already).
  void DrawOffered() {
    if (tooSmall) undrawn = false;
    else Draw();
  }
  bool BurstTooLong() const { return keysUndrawn >= kBurstMaxKeys || NowMs() - drawnAt >= kBurstMaxMs; }

  // True when input is waiting in the terminal now; reads it.
  bool TakeWaitingInput() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return false;
    ReadInput();
    return true;
  }

  void Dump() {
    if (dumpPath.empty()) return;
    std::string bytes;
    for (const Cell& c : latest.cells()) {
      bytes += static_cast<char>(c.ch);
      bytes += static_cast<char>(c.attr);
    }
    bytes += static_cast<char>(latest.cursorCol);
    bytes += static_cast<char>(latest.cursorRow);
    bytes += static_cast<char>(latest.cursorShape);
    const std::string tmp = dumpPath + ".new";
    if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
      std::rename(tmp.c_str(), dumpPath.c_str());
    }
  }

  void Leave() {
    std::string out;
    renderer->Leave(&out);
    out += resetCursorStyle + leave;
    Send(out);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  }

  void Enter() {
    RawMode();
    Send(enter);
    renderer->Invalidate();
  }

  // Acts on a resize or a stop request that came while waiting.
  void OnWake() {
    if (g_suspend) {
      g_suspend = 0;
      Leave();
      ::signal(SIGTSTP, SIG_DFL);
      ::raise(SIGTSTP);
      // Continued: take the terminal back and draw everything again.
      struct sigaction sa{};
      sa.sa_handler = OnSuspend;
      sigemptyset(&sa.sa_mask);
      sigaction(SIGTSTP, &sa, nullptr);
      Enter();
      g_resized = 1;
    }
    if (g_resized) {
      g_resized = 0;
      CheckSize();
      Draw();
    }
  }

  // Reads what input there is; called when poll() says some is waiting.
  void ReadInput() {
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      if (input) parser.Feed(input->ToUtf8(buf, static_cast<size_t>(n)), NowMs());
      else parser.Feed(buf, static_cast<size_t>(n), NowMs());
      return;
    }
    if (n == 0 || errno == EIO) throw SessionEnded{SIGHUP};  // the terminal is gone
    if (errno == EINTR || errno == EAGAIN) return;
    throw ProgramExit{errno, {"I/O error reading the terminal"}};
  }

  bool NextKey(KeyWord* out) {
    if (!pending.empty()) {
      *out = pending.front();
      pending.pop_front();
      return true;
    }
    while (parser.Next(NowMs(), out)) {
      if (!tooSmall) return true;
      // Keys typed blind are dropped, but the request to enlarge the
      // terminal names a way out: it ends the session as Ctrl-C's signal
      // does, so it is left as Exit leaves it.
      if (IsQuitKey(*out)) {
        g_signal = SIGINT;
        return false;
      }
    }
    return false;
  }

  // Waits for input, a signal or the parser's timeout (a lone Esc), and
  // reads what came.
  void Wait() {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
    const int rc = ::poll(fds, g_signalPipe[0] >= 0 ? 2 : 1, parser.TimeoutMs(NowMs()));
    if (rc < 0 && errno != EINTR) throw ProgramExit{errno, {"I/O error reading the terminal"}};
    if (rc <= 0) return;
    if (fds[1].revents & POLLIN) DrainSignalPipe();
    if (fds[0].revents & POLLIN) ReadInput();
    else if (fds[0].revents & (POLLHUP | POLLERR)) throw SessionEnded{SIGHUP};
  }

  void DrainSignalPipe() {
    char b[64];
    while (g_signalPipe[0] >= 0 && ::read(g_signalPipe[0], b, sizeof b) > 0) {
    }
  }
};

TerminfoTerminal::TerminfoTerminal() : impl_(std::make_unique<Impl>()) {}

TerminfoTerminal::~TerminfoTerminal() { Stop(); }

std::unique_ptr<TerminfoTerminal> TerminfoTerminal::Start(std::string* whyNot) {
  auto fail = [&](const std::string& why) {
    if (whyNot) *whyNot = why;
    return nullptr;
  };
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    return fail("standard input and output must be a terminal");
  std::setlocale(LC_ALL, "");
  const char* termEnv = std::getenv("TERM");
  if (!termEnv || !*termEnv) return fail("cannot start the terminal (is TERM set?)");
  const std::string term = termEnv;
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    if (err == 0) return fail("the terminal type \"" + term + "\" is unknown (no terminfo entry for it)");
    return fail("the terminal \"" + term + "\" cannot run Gazetron: it needs a full-screen terminal "
                "that can address the cursor");
  }
  if (!HasCap("cup") || !HasCap("clear") || tigetflag(const_cast<char*>("hc")) > 0) {
    del_curterm(cur_term);
    return fail("the terminal \"" + term + "\" cannot run Gazetron: it needs a full-screen terminal "
                "that can address the cursor");
  }
  std::unique_ptr<TerminfoTerminal> t(new TerminfoTerminal());
  Impl& m = *t->impl_;
  const std::string codeset = LocaleCodeset();
  const CharsetKind charset = KindOfCodeset(codeset);
  // Typed text reaches the key parser as UTF-8, whatever the locale's
  // charset; the C locale keeps taking each byte as one Latin-1 character.
  m.parser = KeyParser(KeyParser::EscDelayFromEnv(std::getenv("ESCDELAY")), charset != CharsetKind::Ascii);
  if (charset == CharsetKind::Other) m.input = std::make_unique<CharsetInput>(codeset);
  AddTerminfoKeys(&m.parser);
  TermStrings strings = ReadTermStrings();
  m.colors = strings.colours > 0;
  // Bracketed paste on while the program runs: a pasted text comes marked, so
  // it is typed as text and never runs an editor command.
  m.enter = Cap("smcup") + Cap("smkx") + kBracketedPasteOn;
  m.leave = kBracketedPasteOff + Cap("rmkx") + Cap("rmcup");
  m.resetCursorStyle = Cap("Se");
  m.bellBytes = HasCap("bel") ? Cap("bel") : Cap("flash");
  m.renderer = std::make_unique<FrameRenderer>(std::move(strings), MakeCharsetGlyphs(codeset, Cap("acsc")), 25, 80);
  if (const char* dump = std::getenv("GAZETRON_SCREEN_DUMP")) m.dumpPath = dump;

  ::tcgetattr(STDIN_FILENO, &m.saved);
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) g_signalPipe[0] = -1;
  struct sigaction sa{};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGQUIT, &sa, nullptr);
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnSuspend;
  sigaction(SIGTSTP, &sa, nullptr);
  m.active = true;
  m.Enter();
  m.CheckSize();
  if (m.tooSmall) m.ShowTooSmall();
  return t;
}

void TerminfoTerminal::Stop() {
  Impl& m = *impl_;
  if (!m.active) return;
  m.active = false;
  m.Leave();
  del_curterm(cur_term);
}

void TerminfoTerminal::Present(const Screen& screen) {
  Impl& m = *impl_;
  if (!m.active) return;
  m.Take(screen);
  if (m.tooSmall) return;
  m.Draw();
}

void TerminfoTerminal::PresentWhenIdle(const Screen& screen) {
  Impl& m = *impl_;
  if (!m.active) return;
  m.Take(screen);
  m.undrawn = true;
}

KeyWord TerminfoTerminal::ReadKey() {
  Impl& m = *impl_;
  for (;;) {
    if (g_signal) throw SessionEnded{g_signal};
    m.OnWake();
    KeyWord k;
    if (m.NextKey(&k)) {
      // The key was waiting: the screen before it is drawn only when the
      // burst has gone on too long.
      if (m.undrawn && m.BurstTooLong()) m.DrawOffered();
      else if (m.undrawn) ++m.keysUndrawn;
      return k;
    }
    if (g_signal) continue;  // the quit key at the request to enlarge
    if (m.TakeWaitingInput()) continue;
    // No key waiting: the screen goes out before the wait.
    if (m.undrawn) m.DrawOffered();
    m.Wait();
  }
}

bool TerminfoTerminal::KeyPressed() {
  Impl& m = *impl_;
  if (g_signal) return false;
  m.OnWake();
  if (!m.pending.empty()) return true;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) m.ReadInput();
  KeyWord k;
  if (!m.NextKey(&k)) return false;
  m.pending.push_back(k);
  return true;
}

bool TerminfoTerminal::AddKeysOf(const std::string& term, KeyParser* parser) {
  int err = 0;
  if (setupterm(term.c_str(), -1, &err) != OK) return false;
  AddTerminfoKeys(parser);
  del_curterm(cur_term);
  return true;
}

void TerminfoTerminal::Beep() { impl_->Send(impl_->bellBytes); }

bool TerminfoTerminal::HasColors() const { return impl_->colors; }

int TerminfoTerminal::Rows() const { return impl_->rows; }

}  // namespace gzt
