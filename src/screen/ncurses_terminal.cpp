/*
 * Shows the 80x25 code page 437 screen through curses and turns terminal input into BIOS key
 * words. Start sets up curses and the key table; Present then sends only the cells that differ
 * from the last screen shown. ReadKey first polls without waiting, then sleeps until input or a
 * signal comes. A change of size is noticed while reading keys, and a terminal that is too small
 * shows a notice until it grows again.
 */
#include "screen/ncurses_terminal.h"

#ifndef _XOPEN_SOURCE_EXTENDED
// Must stand before curses.h, which otherwise may not declare the wide-character calls used below,
// such as get_wch and setcchar.
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <term.h>
#undef lines
#undef columns

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "screen/cp437.h"
#include "screen/program_exit.h"

namespace gzt {

namespace {

// Self-pipe: SIGTERM and SIGHUP wake the key wait, which then ends the program.
int g_signalPipe[2] = {-1, -1};
// Set in the signal handler and read by ReadKey. Nothing resets it, so once a signal has come each
// later ReadKey throws too.
volatile sig_atomic_t g_signal = 0;

// Does no more than a handler may: it sets the flag and calls write. The pipe is non-blocking, so
// a full one cannot hang the program here.
void OnTerminate(int sig) {
  g_signal = sig;
  if (g_signalPipe[1] >= 0) {
    char c = 1;
    ssize_t ignored = ::write(g_signalPipe[1], &c, 1);
    (void)ignored;
  }
}

// PC colour number -> curses colour.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

struct KeyMap {
  int curses;
  KeyWord bios;
};

// ncurses key codes with fixed values.
const KeyMap kFixedKeys[] = {
    {KEY_UP, key::Up},       {KEY_DOWN, key::Down},   {KEY_LEFT, key::Left},   {KEY_RIGHT, key::Right},
    {KEY_HOME, key::Home},   {KEY_END, key::End},     {KEY_PPAGE, key::PgUp},  {KEY_NPAGE, key::PgDn},
    {KEY_IC, key::Ins},      {KEY_DC, key::Del},      {KEY_BTAB, key::ShiftTab}, {KEY_ENTER, key::Enter},
    {KEY_BACKSPACE, key::Backspace}, {KEY_A1, key::Home}, {KEY_A3, key::PgUp}, {KEY_C1, key::End},
    {KEY_C3, key::PgDn},     {KEY_FIND, key::Home},   {KEY_SELECT, key::End},
};

// Extended keys whose codes differ between terminals: found by terminfo name,
// with the xterm sequences as a fallback.
struct NamedKey {
  const char* name;
  // The entries of kExtraSequences have no terminfo name; Start looks them up by this sequence
  // alone.
  const char* xtermSequence;
  KeyWord bios;
};
const NamedKey kNamedKeys[] = {
    {"kLFT5", "\033[1;5D", key::CtrlLeft}, {"kRIT5", "\033[1;5C", key::CtrlRight},
    {"kHOM5", "\033[1;5H", key::CtrlHome}, {"kEND5", "\033[1;5F", key::CtrlEnd},
    {"kPRV5", "\033[5;5~", key::CtrlPgUp}, {"kNXT5", "\033[6;5~", key::CtrlPgDn},
};
// Home and End as some terminals send them, when the terminfo has other forms.
const NamedKey kExtraSequences[] = {
    {nullptr, "\033[1~", key::Home}, {nullptr, "\033[4~", key::End},
    {nullptr, "\033[7~", key::Home}, {nullptr, "\033[8~", key::End},
    {nullptr, "\033[H", key::Home},  {nullptr, "\033[F", key::End},
    {nullptr, "\033OH", key::Home},  {nullptr, "\033OF", key::End},
};

// Scan codes of F1-F12 plain, shifted, with Ctrl and with Alt.
constexpr uint8_t kFScan[4][12] = {
    {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86},
    {0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x87, 0x88},
    {0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x89, 0x8A},
    {0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x8B, 0x8C},
};

// Look-alikes for a terminal whose locale is not UTF-8.
chtype AsciiLookAlike(uint8_t ch) {
  // Printable ASCII passes unchanged. Double and mixed frame characters share the single-line
  // forms, since the curses line set has no others here.
  if (ch >= 0x20 && ch < 0x7F) return ch;
  switch (ch) {
    case 0xB3: case 0xBA: return ACS_VLINE;
    case 0xC4: case 0xCD: return ACS_HLINE;
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return ACS_ULCORNER;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return ACS_TTEE;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return ACS_BTEE;
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return ACS_PLUS;
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return ACS_URCORNER;
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return ACS_LLCORNER;
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return ACS_LRCORNER;
    case 0xC3: case 0xCC: case 0xC6: return ACS_LTEE;
    case 0xB4: case 0xB9: case 0xB5: return ACS_RTEE;
    case 0xB0: case 0xB1: return ACS_CKBOARD;
    case 0xB2: case 0xDB: return ACS_BLOCK;
    case 0xFE: case 0x04: return ACS_DIAMOND;
    case 0xF8: return ACS_DEGREE;
    case 0xFA: case 0xF9: case 0x07: return ACS_BULLET;
    default: return ch == 0 ? ' ' : '?';
  }
}

}  // namespace

struct NcursesTerminal::Impl {
  bool active = false;
  bool utf8 = true;
  bool colors = false;
  bool sixteen = false;
  std::map<int, KeyWord> codeToKey;
  // Keys translated but not handed out yet. Poll looks here before it reads the terminal.
  std::deque<KeyWord> pending;
  // Curses pair by foreground and background: 0 means not made yet, -1 that no pair was left.
  short pairOf[16][8] = {};
  // Starts at 1 because pair 0 is the terminal's default colours.
  short nextPair = 1;
  Screen shown;   // what the terminal shows
  Screen latest;  // the last screen presented, shown again after a resize
  bool haveShown = false;
  bool tooSmall = false;
  CursorShape shownShape = CursorShape::Normal;
  bool shapeSent = false;
  const char* setCursorStyle = nullptr;    // terminfo Ss
  const char* resetCursorStyle = nullptr;  // terminfo Se

  // Splits a PC attribute into foreground (bits 0-3), background (bits 4-6) and blink (bit 7). For
  // example 0x9E is blinking 14 on 1: with 16 colours that is curses colour 11 on 4, with 8
  // colours it is 3 on 4 in bold.
  attr_t AttrFor(TextAttr a, short* pair) {
    int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    attr_t at = (a & 0x80) ? A_BLINK : A_NORMAL;
    *pair = 0;
    if (!colors) {
      // Without colour a background other than black can only show as reverse video.
      if (bg != 0) at |= A_REVERSE;
      if (fg & 8) at |= A_BOLD;
      return at;
    }
    // With 8 colours a bright foreground shares the pair of its dark one and differs by bold.
    int fgIndex = sixteen ? fg : (fg & 7);
    if (!sixteen && (fg & 8)) at |= A_BOLD;
    short& p = pairOf[fgIndex][bg];
    if (p == 0) {
      // Pairs are made at first use, so a terminal with few of them spends none on combinations
      // that never appear.
      if (nextPair < COLOR_PAIRS) {
        short f = static_cast<short>(kPcToCurses[fg & 7] + ((sixteen && (fg & 8)) ? 8 : 0));
        init_pair(nextPair, f, kPcToCurses[bg]);
        p = nextPair++;
      } else {
        // Remembered as -1 so that the next cell does not try again; such cells are drawn in pair
        // 0.
        p = -1;
      }
    }
    *pair = p > 0 ? p : 0;
    return at;
  }

  void PutCell(int row, int col, Cell c) {
    short pair = 0;
    attr_t at = AttrFor(c.attr, &pair);
    if (utf8) {
      wchar_t wc[2] = {static_cast<wchar_t>(Cp437ToUnicode(c.ch)), 0};
      // A zero would end the string given to setcchar and leave the cell without a character.
      if (c.ch == 0) wc[0] = L' ';
      cchar_t cc;
      setcchar(&cc, wc, at, pair, nullptr);
      mvadd_wch(row, col, &cc);
    } else {
      mvaddch(row, col, AsciiLookAlike(c.ch) | at | COLOR_PAIR(pair));
    }
  }

  void ShowTooSmall() {
    erase();
    std::string msg = "Please enlarge the terminal to at least 80x25 (it is " + std::to_string(COLS) + "x" +
                      std::to_string(LINES) + ").";
    mvaddnstr(0, 0, msg.c_str(), COLS);
    refresh();
  }

  void SendCursorShape(CursorShape shape) {
    if (shape == CursorShape::Hidden) {
      curs_set(0);
    } else {
      curs_set(shape == CursorShape::Normal ? 1 : 2);
      if (setCursorStyle) {
        int style = shape == CursorShape::Block ? 2 : shape == CursorShape::Tall ? 3 : 4;
        putp(tiparm(setCursorStyle, style));
        // The sequence goes through stdio, not through curses, so refresh would not send it.
        std::fflush(stdout);
      }
    }
    shownShape = shape;
    shapeSent = true;
  }

  // Turns one result of get_wch into a key word; false when it yields none.
  bool Translate(int rc, wint_t wc, KeyWord* out) {
    if (rc == KEY_CODE_YES) {
      // Curses reports a new size as a key code. It is dealt with here and yields no key.
      if (wc == KEY_RESIZE) {
        OnResize();
        return false;
      }
      if (wc >= static_cast<wint_t>(KEY_F(1)) && wc <= static_cast<wint_t>(KEY_F(60))) {
        // Curses numbers the function keys on through the modifier groups, twelve to a group.
        // KEY_F(17) gives n 16, group 1, index 4: Shift+F5, scan code 0x58.
        int n = static_cast<int>(wc) - KEY_F(1);
        int group = n / 12, index = n % 12;
        // Groups 0 plain, 1 Shift, 2 Ctrl, 3 Ctrl+Shift (taken as Ctrl), 4 Alt.
        static const int kGroupRow[5] = {0, 1, 2, 2, 3};
        *out = MakeKey(kFScan[kGroupRow[group]][index], 0);
        return true;
      }
      auto it = codeToKey.find(static_cast<int>(wc));
      if (it == codeToKey.end()) return false;
      *out = it->second;
      return true;
    }
    if (rc != OK) return false;
    if (wc == 27) {
      // ESC followed at once by a character is Alt with that key.
      wint_t next = 0;
      // Does not wait: if nothing follows at once, the ESC is the Esc key itself.
      timeout(0);
      int rc2 = get_wch(&next);
      if (rc2 == OK && next != 27) {
        uint8_t c = static_cast<uint8_t>(next);
        if (next < 0x80 && std::isalnum(c)) {
          *out = AltKey(static_cast<char>(c));
          return true;
        }
        // Not an Alt key, so the input holds two keys: Esc goes to the caller and the other one to
        // pending.
        KeyWord k;
        if (Translate(rc2, next, &k)) pending.push_back(k);
      } else if (rc2 == KEY_CODE_YES || (rc2 == OK && next == 27)) {
        KeyWord k;
        // A second ESC is translated in turn and may itself begin an Alt key: ESC ESC a yields
        // both Esc and Alt+A.
        if (Translate(rc2, next, &k)) pending.push_back(k);
      }
      *out = key::Esc;
      return true;
    }
    if (wc == 0x7F || wc == 0x08) { *out = key::Backspace; return true; }
    // Start calls nonl, so Enter arrives as CR and LF is left free to mean Ctrl+Enter.
    if (wc == '\r') { *out = key::Enter; return true; }
    if (wc == '\n') { *out = key::CtrlEnter; return true; }
    if (wc == '\t') { *out = key::Tab; return true; }
    if (wc == 0) return false;
    if (wc < 0x80) { *out = KeyOfChar(static_cast<uint8_t>(wc)); return true; }
    int b = UnicodeToCp437(static_cast<char32_t>(wc));
    // A character that code page 437 lacks has no key word and is dropped.
    if (b < 0) return false;
    *out = MakeKey(0, static_cast<uint8_t>(b));
    return true;
  }

  // Curses has already updated LINES and COLS. The cleared haveShown makes Present send each cell
  // again, and clearok makes curses repaint the terminal from nothing. With enough room the redraw
  // itself is left to ReadKey or the next Present.
  void OnResize() {
    tooSmall = LINES < kScreenHeight || COLS < kScreenWidth;
    haveShown = false;  // draw everything again
    clearok(curscr, TRUE);
    if (tooSmall) ShowTooSmall();
  }

  // Reads what input is there without waiting; true when a key came.
  bool Poll(KeyWord* out) {
    if (!pending.empty()) {
      *out = pending.front();
      pending.pop_front();
      return true;
    }
    for (;;) {
      wint_t wc = 0;
      timeout(0);
      int rc = get_wch(&wc);
      if (rc == ERR) return false;
      KeyWord k;
      // Resizes and unknown keys yield nothing, so the loop goes on until a key comes or the input
      // is empty.
      if (!Translate(rc, wc, &k)) continue;
      if (tooSmall) continue;  // keys typed blind are dropped
      if (!pending.empty()) {
        pending.push_back(k);
        *out = pending.front();
        pending.pop_front();
      } else {
        *out = k;
      }
      return true;
    }
  }
};

NcursesTerminal::NcursesTerminal() : impl_(std::make_unique<Impl>()) {}

NcursesTerminal::~NcursesTerminal() { Stop(); }

// Returns null, with the reason in whyNot if given, when there is no terminal to work on.
// Otherwise the returned object owns the curses session, and its destructor ends it.
std::unique_ptr<NcursesTerminal> NcursesTerminal::Start(std::string* whyNot) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    if (whyNot) *whyNot = "standard input and output must be a terminal";
    return nullptr;
  }
  // Comes before newterm, because curses takes the character encoding from the locale; nl_langinfo
  // below depends on it too.
  std::setlocale(LC_ALL, "");
  if (!std::getenv("ESCDELAY")) ::setenv("ESCDELAY", "25", 1);
  // Returns null on failure, where initscr would end the program.
  if (!newterm(nullptr, stdout, stdin)) {
    if (whyNot) *whyNot = "cannot start the terminal (is TERM set?)";
    return nullptr;
  }
  std::unique_ptr<NcursesTerminal> t(new NcursesTerminal());
  Impl& m = *t->impl_;
  m.active = true;
  const char* codeset = nl_langinfo(CODESET);
  m.utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  // Ctrl+C, Ctrl+Z and the like now arrive as keys instead of raising signals.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    m.colors = true;
    // COLORS has its value only after start_color.
    m.sixteen = COLORS >= 16;
  }
  for (const auto& k : kFixedKeys) m.codeToKey[k.curses] = k.bios;
  int nextCode = KEY_MAX + 1;
  for (const auto& k : kNamedKeys) {
    char* seq = tigetstr(const_cast<char*>(k.name));
    int code = 0;
    // tigetstr gives null for an absent capability and -1 for a name that is not a string
    // capability; neither may go to key_defined.
    if (seq && seq != reinterpret_cast<char*>(-1)) code = key_defined(seq);
    if (code <= 0) {
      // Falls back to the xterm sequence, and binds it to a new code only if curses does not know
      // it yet.
      code = key_defined(k.xtermSequence);
      if (code <= 0) {
        code = nextCode++;
        define_key(k.xtermSequence, code);
      }
    }
    m.codeToKey[code] = k.bios;
  }
  for (const auto& k : kExtraSequences) {
    // A sequence the terminfo already binds keeps that meaning.
    if (key_defined(k.xtermSequence) > 0) continue;
    int code = nextCode++;
    define_key(k.xtermSequence, code);
    m.codeToKey[code] = k.bios;
  }
  const char* ss = tigetstr(const_cast<char*>("Ss"));
  if (ss && ss != reinterpret_cast<const char*>(-1)) m.setCursorStyle = ss;
  const char* se = tigetstr(const_cast<char*>("Se"));
  if (se && se != reinterpret_cast<const char*>(-1)) m.resetCursorStyle = se;

  // Made once and kept for a later Start. Without the pipe ReadKey waits on the terminal alone.
  if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) g_signalPipe[0] = -1;
  struct sigaction sa{};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // In raw mode the keyboard no longer raises these two, but another process can still send them.
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGQUIT, &sa, nullptr);
  m.tooSmall = LINES < kScreenHeight || COLS < kScreenWidth;
  if (m.tooSmall) m.ShowTooSmall();
  return t;
}

// The active flag makes a second call do nothing, so the destructor may follow an explicit Stop.
// Present does nothing from then on.
void NcursesTerminal::Stop() {
  Impl& m = *impl_;
  if (!m.active) return;
  m.active = false;
  if (m.resetCursorStyle) putp(m.resetCursorStyle);
  curs_set(1);
  endwin();
  std::fflush(stdout);
}

void NcursesTerminal::Present(const Screen& screen) {
  Impl& m = *impl_;
  if (!m.active) return;
  // Kept even while the terminal is too small, so ReadKey can draw it once there is room.
  m.latest = screen;
  if (m.tooSmall) return;
  for (int row = 1; row <= kScreenHeight; ++row)
    for (int col = 1; col <= kScreenWidth; ++col) {
      Cell c = screen.At(col, row);
      if (m.haveShown && m.shown.At(col, row) == c) continue;
      // Screen counts columns and rows from 1, curses from 0.
      m.PutCell(row - 1, col - 1, c);
    }
  m.shown = screen;
  m.haveShown = true;
  // The position is clamped to the screen: row 30 becomes curses row 24, and row 0 becomes 0.
  if (screen.cursorShape != CursorShape::Hidden)
    move(std::max(0, std::min(screen.cursorRow, kScreenHeight) - 1),
         std::max(0, std::min(screen.cursorCol, kScreenWidth) - 1));
  refresh();
  if (!m.shapeSent || screen.cursorShape != m.shownShape) m.SendCursorShape(screen.cursorShape);
}

KeyWord NcursesTerminal::ReadKey() {
  Impl& m = *impl_;
  for (;;) {
    // Tested on each turn, so a signal that came before the wait or during it ends the session
    // here.
    if (g_signal) throw SessionEnded{g_signal};
    KeyWord k;
    // Poll may change tooSmall while it handles a resize, so the old value is taken first.
    bool wasSmall = m.tooSmall;
    if (m.Poll(&k)) return k;
    if (wasSmall && !m.tooSmall) {
      // The terminal is large enough again: draw the whole screen.
      m.haveShown = false;
      // A copy, since Present assigns to m.latest itself.
      Screen s = m.latest;
      Present(s);
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
    // Waits without limit. A resize signal interrupts the wait with EINTR, and the next turn's
    // Poll picks up the new size.
    int rc = ::poll(fds, g_signalPipe[0] >= 0 ? 2 : 1, -1);
    if (rc < 0 && errno != EINTR) throw ProgramExit{errno, {"I/O error reading the terminal"}};
    // A terminal that has gone away counts as a hangup; without this the loop would spin.
    if (fds[0].revents & (POLLHUP | POLLERR)) throw SessionEnded{SIGHUP};
  }
}

// Poll takes the key out, so it goes back to the front of pending and the next ReadKey returns the
// same one.
bool NcursesTerminal::KeyPressed() {
  Impl& m = *impl_;
  KeyWord k;
  if (!m.Poll(&k)) return false;
  m.pending.push_front(k);
  return true;
}

void NcursesTerminal::Beep() { beep(); }

bool NcursesTerminal::HasColors() const { return impl_->colors; }

}  // namespace gzt
