// Bytes and write() calls to the terminal per key: Gazetron against nano and
// jstar on the same texts and the same keys (each program's own form of a
// command where theirs differ), each in an 80x25 pseudo-terminal, at
// TERM=xterm-256color, screen and linux.
//
// Every kind of key is measured twice: one key at a time (each key sent once
// the program has gone quiet after the one before) and in bursts (five keys
// in one write, as a fast typist over ssh or a held-down key on a slow line
// sends them). Beside the bytes of the keys one at a time stand their floor
// and bytes / floor.
//
// The floor of a key: see floor/screen_floor.h.
//
//   terminal_bench [--gazetron PATH] [--baseline PATH] [--runs N] [--term T] [--case TEXT] [--detail] [--keys]
//   terminal_bench --cpu [--gazetron PATH] [--baseline PATH] [--term T] [--case TEXT]
//   terminal_bench --self-test
//
// --term: one terminal type only; --case: only the kinds of key whose name
// holds TEXT; --keys: every key's bytes and floor (to standard error).
// --self-test: the floor on hand-made screens (no program run), exit status
// 1 where it fails.
// --cpu: instructions per key instead of bytes, counted by callgrind
// (valgrind): each kind of key run twice, with its keys and without them,
// the difference divided by the keys, so that start-up and reaching the
// place do not count. At TERM=xterm-256color unless --term says.
// --baseline: another build of the program (e.g. before a change), measured
// in the same runs. nano and jstar are taken from /usr/bin when installed.
// TERMBENCH_TERM=1 ends each program with SIGTERM instead of SIGKILL, so that
// a profiler wrapping it writes its data: instruction counts compare programs
// without the noise of a shared machine. TERMBENCH_WRAP="valgrind
// --tool=callgrind" (words split at blanks) runs every program under it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include "floor/screen_floor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool g_detail = false;
bool g_keys = false;      // --keys: every key's bytes and floor
bool g_cpu = false;       // --cpu: every program under callgrind
long long g_floorNs = 0;  // time spent computing floors

struct Counters {
  long long bytes = 0, writes = 0, cpuNs = 0, floor = 0;
  int keys = 0, below = 0;  // below: keys sent in fewer bytes than their floor
  void operator+=(const Counters& o) {
    bytes += o.bytes;
    writes += o.writes;
    cpuNs += o.cpuNs;
    floor += o.floor;
    keys += o.keys;
    below += o.below;
  }
};

long long ProcField(pid_t pid, const char* file, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string k;
  long long v = 0;
  while (in >> k >> v)
    if (k == key) return v;
  return 0;
}

long long CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  in >> ns;
  return ns;
}

char State(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t p = all.rfind(')');
  return p != std::string::npos && p + 2 < all.size() ? all[p + 2] : '?';
}

uint32_t Colour(const VTermColor& col, bool isDefault) {
  if (isDefault) return 0;
  if (VTERM_COLOR_IS_INDEXED(&col)) return 1 + col.indexed.idx;
  return 0x100 | (col.rgb.red ^ col.rgb.green << 2 ^ col.rgb.blue << 4);
}

// The screen, the cursor and the pen as libvterm shows them.
Snapshot LookAt(VTerm* vt) {
  VTermScreen* screen = vterm_obtain_screen(vt);
  VTermState* state = vterm_obtain_state(vt);
  Snapshot s;
  s.cells.resize(kRows * kCols);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      Shown& x = s.cells[r * kCols + c];
      x.ch = cell.chars[0] ? cell.chars[0] : ' ';
      x.look = Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) |
               Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << 8 | cell.attrs.bold << 16 |
               cell.attrs.blink << 17 | cell.attrs.reverse << 18;
    }
  VTermPos pos;
  vterm_state_get_cursorpos(state, &pos);
  s.row = pos.row;
  s.col = pos.col;
  VTermValue v;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
  s.pen = Colour(v.color, VTERM_COLOR_IS_DEFAULT_FG(&v.color));
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
  s.pen |= Colour(v.color, VTERM_COLOR_IS_DEFAULT_BG(&v.color)) << 8;
  const VTermAttr flags[] = {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE};
  for (int i = 0; i < 3; ++i) {
    vterm_state_get_penattr(state, flags[i], &v);
    s.pen |= static_cast<uint32_t>(v.boolean ? 1 : 0) << (16 + i);
  }
  return s;
}

class Session {
 public:
  Session(const std::string& dir, const std::string& term, const std::vector<std::string>& argv)
      : vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) _exit(126);
      std::vector<std::string> env = {"TERM=" + term, "LC_ALL=C.UTF-8", "ESCDELAY=25", "PATH=/usr/bin:/bin",
                                      "HOME=" + dir};
      std::vector<char*> envp, args;
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::vector<std::string> a;
      if (g_cpu) a = {"/usr/bin/valgrind", "-q", "--tool=callgrind", "--callgrind-out-file=callgrind.out.%p"};
      if (const char* wrap = std::getenv("TERMBENCH_WRAP"))
        for (const char* p = wrap; *p;) {
          while (*p == ' ') ++p;
          const char* e = p;
          while (*e && *e != ' ') ++e;
          if (e > p) a.emplace_back(p, e);
          p = e;
        }
      a.insert(a.end(), argv.begin(), argv.end());
      for (auto& s : a) args.push_back(s.data());
      args.push_back(nullptr);
      ::execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    Idle(300);
    // A program that did not start would leave every later key waiting on a
    // dead child: say so and stop.
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      std::fprintf(stderr, "terminal_bench: %s ended at start (%s %d)\n", argv.front().c_str(),
                   WIFEXITED(st) ? "exit code" : "signal", WIFEXITED(st) ? WEXITSTATUS(st) : WTERMSIG(st));
      std::exit(1);
    }
  }
  ~Session() {
    if (pid_ > 0) {
      ::kill(pid_, g_cpu || std::getenv("TERMBENCH_TERM") ? SIGTERM : SIGKILL);
      int st;
      ::waitpid(pid_, &st, 0);
    }
    if (master_ >= 0) ::close(master_);
    vterm_free(vt_);
  }

  // Sends bytes at once and waits until the program has read them and gone quiet.
  void Send(const std::string& bytes) {
    out_.clear();
    const long long readsBefore = ProcField(pid_, "io", "syscr:");
    if (::write(master_, bytes.data(), bytes.size()) < 0) return;
    // A lone Esc is one only after the escape delay.
    if (bytes == "\x1b") ::usleep(80000);
    auto start = Clock::now();
    while (ProcField(pid_, "io", "syscr:") == readsBefore && Clock::now() - start < std::chrono::milliseconds(1000))
      Drain(1);
    Idle(4);
  }

  Counters Now() const {
    Counters c;
    c.bytes = bytes_;
    c.writes = ProcField(pid_, "io", "syscw:");
    c.cpuNs = CpuNs(pid_);
    return c;
  }

  Snapshot Look() const {
    Snapshot s = LookAt(vt_);
    s.top = margins_.top, s.bottom = margins_.bottom;
    return s;
  }

  // What the program wrote since the last Send began.
  const std::string& LastOutput() const { return out_; }

 private:
  bool Drain(int waitMs) {
    pollfd p{master_, POLLIN, 0};
    bool got = false;
    while (::poll(&p, 1, got ? 0 : waitMs) > 0) {
      char buf[65536];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      bytes_ += n;
      out_.append(buf, static_cast<size_t>(n));
      vterm_input_write(vt_, buf, static_cast<size_t>(n));
      margins_.Feed(buf, static_cast<size_t>(n));
      got = true;
    }
    // Answers to the programs' queries (cursor position, device attributes).
    char answer[256];
    for (size_t n; (n = vterm_output_read(vt_, answer, sizeof answer)) > 0;)
      if (::write(master_, answer, n) < 0) break;
    return got;
  }
  // Quiet: sleeping, and nothing written for quietMs.
  void Idle(int quietMs) {
    auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(3)) {
      const long long w = ProcField(pid_, "io", "syscw:");
      if (Drain(quietMs)) continue;
      if (State(pid_) == 'S' && ProcField(pid_, "io", "syscw:") == w && !Drain(0)) return;
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  long long bytes_ = 0;
  std::string out_;
  Margins margins_;
  VTerm* vt_;
  VTermScreen* screen_;
};

// Keys by name, sent as each terminal sends them (after the programs asked
// for its application mode, as all three do); one character stands for itself.
enum class Key { Up, Down, Left, Right, Home, End, PgUp, PgDn, Enter, Backspace, Del, Top, Bottom, Esc };
struct Stroke {
  Key key;
  char ch;  // 0: the named key
};
using Script = std::vector<Stroke>;

std::string BytesOf(const Stroke& s, const std::string& term, const std::string& program) {
  if (s.ch) return std::string(1, s.ch);
  const bool linux = term == "linux", xterm = term.rfind("xterm", 0) == 0;
  switch (s.key) {
    case Key::Up:
      return linux ? "\x1b[A" : "\x1bOA";
    case Key::Down:
      return linux ? "\x1b[B" : "\x1bOB";
    case Key::Right:
      return linux ? "\x1b[C" : "\x1bOC";
    case Key::Left:
      return linux ? "\x1b[D" : "\x1bOD";
    case Key::Home:
      return xterm ? "\x1bOH" : "\x1b[1~";
    case Key::End:
      return xterm ? "\x1bOF" : "\x1b[4~";
    case Key::PgUp:
      return "\x1b[5~";
    case Key::PgDn:
      return "\x1b[6~";
    case Key::Enter:
      return "\r";
    case Key::Backspace:
      return "\x7f";
    case Key::Del:
      return "\x1b[3~";
    // The start and the end of the text: ^Q R and ^Q C in WordStar's keys,
    // nano's M-\ and M-/.
    case Key::Top:
      return program == "nano" ? "\x1b\\" : "\x11r";
    case Key::Bottom:
      return program == "nano" ? "\x1b/"
                               : "\x11"
                                 "c";
    case Key::Esc:
      return "\x1b";
  }
  return "";
}

Script Typed(const std::string& s) {
  Script k;
  for (char c : s) k.push_back({Key::Esc, c});
  return k;
}
Script Repeat(Key key, int n) { return Script(static_cast<size_t>(n), Stroke{key, 0}); }
Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The 650-key editing script: typing, line ends, moves, deletions.
Script EditScript() {
  Script s;
  const char* sentences[] = {"the sysop posts news ", "modems hum all night ", "callers read bulletins ",
                             "frames in every colour ", "a board for the town "};
  for (int block = 0; block < 10; ++block) {
    s = s + Typed(sentences[block % 5]) + Typed("ok") + Repeat(Key::Enter, 1) + Repeat(Key::Down, 3) +
        Repeat(Key::Right, 6) + Repeat(Key::End, 1) + Repeat(Key::Home, 1) + Repeat(Key::Up, 2) +
        Repeat(Key::Backspace, 3) + Typed("news") + Repeat(Key::Left, 4) + Repeat(Key::Right, 2) +
        Repeat(Key::Down, 5) + Typed("x y") + Repeat(Key::Up, 3);
  }
  s.resize(650, Stroke{Key::Right, 0});
  return s;
}

std::string Lines(int count, unsigned seed) {
  const char* words[] = {"the", "sysop",  "keeps",     "news", "for",    "every", "caller", "of",    "board",
                         "and", "builds", "bulletins", "in",   "colour", "with",  "frames", "while", "modems"};
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string line;
    for (;;) {
      seed = seed * 1103515245u + 12345u;
      const std::string w = words[(seed >> 16) % 18];
      if (line.size() + w.size() + 1 > 66) break;
      line += (line.empty() ? "" : " ") + w;
    }
    out += line + "\r\n";
  }
  return out;
}

struct Program {
  std::string name, binary;
  bool gazetron = true;
};

// One kind of key: from the top of a text, the keys that bring the cursor
// where the kind is measured, then the measured keys.
struct Case {
  const char* name;
  bool bigText;  // the 60 KB text instead of the 45-line one
  Script reach, keys;
  int burst = 5;  // keys per write in the bursts
};

std::vector<Case> Cases() {
  const Script word = Typed("the sysop posts news to every caller ");
  std::vector<Case> c;
  c.push_back({"typing inside a line", false, Repeat(Key::Down, 2) + Repeat(Key::Right, 10), word});
  c.push_back({"45 characters at once", false, Repeat(Key::Down, 2) + Repeat(Key::Right, 10),
               Typed("a paste or fast typing over ssh, 45 of them.."), 45});
  c.push_back({"word wrap while typing", false, Repeat(Key::Down, 4) + Repeat(Key::End, 1), word + word});
  c.push_back({"Backspace, Delete, joins", false, Repeat(Key::Down, 5) + Repeat(Key::Right, 12),
               Repeat(Key::Backspace, 6) + Repeat(Key::Del, 6) + Repeat(Key::Home, 1) + Repeat(Key::Backspace, 1) +
                   Repeat(Key::End, 1) + Repeat(Key::Del, 1) + Repeat(Key::Down, 2) + Repeat(Key::Home, 1) +
                   Repeat(Key::Backspace, 1) + Repeat(Key::Del, 4) + Repeat(Key::Backspace, 2)});
  c.push_back({"Enter", false, Repeat(Key::Down, 3) + Repeat(Key::Right, 20), Repeat(Key::Enter, 10)});
  c.push_back({"Up/Down within the window", false, {}, Repeat(Key::Down, 10) + Repeat(Key::Up, 10)});
  c.push_back({"Down through the text", false, {}, Repeat(Key::Down, 30)});
  c.push_back({"Up through the text", false, Repeat(Key::Down, 44), Repeat(Key::Up, 30)});
  c.push_back({"Left/Right", false, Repeat(Key::Down, 2), Repeat(Key::Right, 20) + Repeat(Key::Left, 20)});
  c.push_back({"Home/End", false, Repeat(Key::Down, 2),
               Script{{Key::End, 0}, {Key::Down, 0}, {Key::Home, 0}, {Key::Down, 0}} +
                   Script{{Key::End, 0}, {Key::Down, 0}, {Key::Home, 0}, {Key::Down, 0}} +
                   Script{{Key::End, 0}, {Key::Down, 0}, {Key::Home, 0}, {Key::Down, 0}}});
  c.push_back({"PgDn/PgUp", false, {}, Repeat(Key::PgDn, 5) + Repeat(Key::PgUp, 5)});
  c.push_back({"PgDn on a 60 KB text", true, {}, Repeat(Key::PgDn, 10)});
  c.push_back({"^Q R / ^Q C", false, Repeat(Key::Down, 10),
               Script{{Key::Bottom, 0}, {Key::Top, 0}, {Key::Bottom, 0}, {Key::Top, 0}}});
  // A line longer than the window: typing at its end scrolls the text
  // sideways a column a key, Home and End back and forth.
  c.push_back({"a line scrolled sideways", false,
               Repeat(Key::Down, 2) + Repeat(Key::End, 1) + Repeat(Key::Enter, 1) + Typed(std::string(68, 'w')),
               Typed("abcdefgh") + Script{{Key::Home, 0}, {Key::End, 0}, {Key::Home, 0}, {Key::End, 0}}});
  c.push_back({"the 650-key mix", false, {}, EditScript()});
  return c;
}

std::string MakeDir(bool big) {
  char tmpl[] = "/tmp/gzt-termbench-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  std::ofstream(dir + "/text.txt", std::ios::binary) << (big ? Lines(900, 11) : Lines(45, 7));
  return dir;
}

std::unique_ptr<Session> OpenEditor(const Program& p, const std::string& term, const std::string& dir) {
  if (!p.gazetron) return std::make_unique<Session>(dir, term, std::vector<std::string>{p.binary, "text.txt"});
  auto s = std::make_unique<Session>(dir, term, std::vector<std::string>{p.binary});
  for (const char* k : {"n", "i", "t", "\r", "B", "e", "n", "c", "h", "\r"})  // Import Text "text.txt"
    s->Send(k);
  return s;
}

// Bytes as C escapes, for a key's output shown with --detail.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char b[8];
    if (c == 0x1b)
      out += "\\e";
    else if (c < 0x20 || c == 0x7f)
      std::snprintf(b, sizeof b, "\\x%02x", c), out += b;
    else
      out += static_cast<char>(c);
  }
  return out;
}

// The keys one at a time (with the floor of each), or in bursts.
Counters Measure(Session& s, const Script& keys, const std::string& term, const Program& p, int burst,
                 const char* name) {
  const Counters before = s.Now();
  Counters d;
  if (burst <= 1) {
    const Caps caps = CapsOf(term);
    Snapshot look = s.Look();
    for (size_t i = 0; i < keys.size(); ++i) {
      const long long bytesBefore = s.Now().bytes;
      s.Send(BytesOf(keys[i], term, p.name));
      Snapshot after = s.Look();
      const auto start = Clock::now();
      const long long floor = Floor(look, after, caps);
      g_floorNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
      const long long bytes = s.Now().bytes - bytesBefore;
      d.floor += floor;
      // A key drawn in fewer bytes than its floor shows a hole in the floor.
      if (bytes < floor) ++d.below;
      if ((g_detail && bytes < floor) || g_keys)
        std::fprintf(stderr, "  %s%s %s %s key %zu: %lld bytes, floor %lld: %s\n",
                     bytes < floor ? "under the floor: " : "", term.c_str(), name, p.name.c_str(), i, bytes, floor,
                     Escaped(s.LastOutput()).c_str());
      look = std::move(after);
    }
  } else {
    for (size_t i = 0; i < keys.size(); i += static_cast<size_t>(burst)) {
      std::string bytes;
      for (size_t j = i; j < keys.size() && j < i + static_cast<size_t>(burst); ++j)
        bytes += BytesOf(keys[j], term, p.name);
      s.Send(bytes);
    }
  }
  Counters after = s.Now();
  d.bytes = after.bytes - before.bytes;
  d.writes = after.writes - before.writes;
  d.cpuNs = after.cpuNs - before.cpuNs;
  d.keys = static_cast<int>(keys.size());
  return d;
}

// Bytes per key, and with the floor: the floor per key and bytes / floor.
void Cell(const Counters& c, bool withFloor) {
  const double keys = c.keys ? c.keys : 1;
  std::printf(" %8.1f", c.bytes / keys);
  if (withFloor) std::printf(" %6.1f %5.2f", c.floor / keys, c.floor ? double(c.bytes) / c.floor : 0.0);
}

// The floor on hand-made changes of screen, each drawn by bytes worked out
// by hand (fed through libvterm for the screen after): the floor must not
// exceed those bytes (else it is no lower bound) nor fall under what any
// drawing of the change needs (worked out by hand too: else it says nothing).
int SelfTest() {
  struct Check {
    const char* name;
    std::string setup, keys;  // the screen before; the bytes that draw the change
    int row;                  // a row of the screen after, and what it must read
    std::string reads;
    long long atLeast;
    std::string term = "xterm-256color";
  };
  const std::string line = "the sysop keeps news for every caller of the board and builds";
  const std::string text60 = "modems hum all night while callers read bulletins in colour!";
  std::string frame;  // rows 2..17 framed (columns 1 and 78), a region over them
  for (int r = 2; r <= 17; ++r)
    frame += "\x1b[" + std::to_string(r + 1) + ";2H\u2502line " + std::to_string(r) + " of the text\x1b[" +
             std::to_string(r + 1) + ";79H\u2502";
  frame += "\x1b[3;18r\x1b[6;11H";
  std::string rows;  // rows 3..17 of text, a status line, a region over rows 5..17
  for (int r = 3; r <= 17; ++r) rows += "\x1b[" + std::to_string(r + 1) + ";1Hrow " + std::to_string(r) + ": " + line;
  rows += "\x1b[25;71HLine 4\x1b[6;18r\x1b[5;21H";
  const std::string rest = std::string("row 4: " + line).substr(20);
  std::string page;  // rows 2..20 of text under a region, the cursor on row 21
  for (int r = 2; r <= 20; ++r) page += "\x1b[" + std::to_string(r + 1) + ";1Hpage row " + std::to_string(r);
  page += "\x1b[3;21r\x1b[22;1H";
  std::vector<Check> checks = {
      {"a character typed at the end of a line", "\x1b[4;1Hhello", "X", 3, "helloX", 1},
      // Any drawing writes the X and inserts (ESC [ @) or writes the 56 cells after it.
      {"a character inserted (ICH)", "\x1b[4;1H" + line + "\x1b[4;6H", "\x1b[@X", 3,
       line.substr(0, 5) + "X" + line.substr(5), 4},
      // The X, an insert, and the frame at column 78 kept: a delete, or the cells rewritten.
      {"a character inserted in a framed row (DCH, ICH)", "\x1b[4;2H\u2502" + text60 + "\x1b[4;79H\u2502\x1b[4;13H",
       "\x1b[78G\x1b[P\x1b[13G\x1b[@X", 3, " \u2502" + text60.substr(0, 10) + "X" + text60.substr(10), 7},
      // A scroll (a byte at least) and the row it brings in: 15 characters.
      {"a band scrolled by one inside a frame (SU)", frame,
       "\x1b[S\x1b[18;2H\u2502new text here\x1b[79G\u2502\x1b[6;11H", 16, " \u2502line 17 of the text", 16},
      // The status line's digit, and the rest of the split row written (48
      // cells) or brought from row 4 by a scroll (a byte) and a delete (5),
      // row 4's 20 cells then written again.
      {"Enter: a row split, the rows below moved down (RI)", rows, "\x1b[K\r\n\x1bM" + rest + "\x1b[25;76H5\x1b[6H", 5,
       rest, 1 + 1 + 5 + 20},
      // " news" written, a delete of 5 (4 bytes) or the row rewritten, a move down.
      {"a word moved up a row by reflow (DCH)",
       "\x1b[5;1Hthe sysop keeps\x1b[6;1Hnews for every caller of the board\x1b[5;16H",
       " news\x1b"
       "7\r\n\x1b[5P\x1b"
       "8",
       5, "for every caller of the board", 10},
  };
  int failed = 0;
  // The pen: one parameter where only the background changes; a reset.
  failed += PenCost(0x10508, 0x10208) != 5 || PenCost(0x40000, 0) != 3 || PenCost(0, 0x40000) != 4;
  if (failed) std::printf("FAIL the shortest SGR\n");
  // The blank an insert leaves written again, only to move on (1 byte): then
  // down a column kept (5), and back by ESC 7 / ESC 8.
  checks.push_back({"a blank inserted, a status character below it (writing as a move)",
                    "\x1b[4;1H" + line + "\x1b[4;6H",
                    "\x1b[@ \x1b"
                    "7\x1b[25dX\x1b"
                    "8",
                    24, "      X", 14});
  // A cell changed before the insert: '*', the insert, X, a move between.
  checks.push_back({"a character changed, one inserted further on (ICH after)", "\x1b[4;1H" + line + "\x1b[4;31H",
                    "\x1b[3G*\x1b[31G\x1b[@X", 3, "th*", 7});
  // No ECH on screen: the erase, the bar (and a move to it), or 11 blanks.
  checks.push_back({"a row's text erased, its bar kept (EL, then the bar)", "\x1b[4;1Hhello world\x1b[4;79H|\x1b[4;1H",
                    "\x1b[K\x1b[79G|", 3, std::string(78, ' ') + "|", 5, "screen"});
  // A blue row's first word deleted where the terminal erases in the
  // default colours: a delete (4) leaves six default blanks at the row's
  // end to write again in blue (a pen change, a move there, 6), so the 11
  // cells are written again (5 and 11).
  checks.push_back({"a word deleted in a blue row without bce (the cells written again)",
                    "\x1b[44m\x1b[4;1Hhello world" + std::string(69, ' ') + "\x1b[m\x1b[4;1H",
                    "\x1b[44mworld      \r", 3, "world      ", 16, "screen"});
  // A delete in a blue row, the pen left red: the blank the delete leaves
  // at the row's end takes the pen's colours, so the pen turns blue first
  // (5); then the frame's bar written back where it was (" |" after a move).
  const std::string blueRow = text60 + std::string(18, ' ') + "| ";
  checks.push_back({"a character deleted in a coloured row, the pen elsewhere (DCH)",
                    "\x1b[44m\x1b[4;1H" + blueRow + "\x1b[41m\x1b[25;1HLine 1\x1b[4;11H",
                    "\x1b"
                    "7\x1b[44m\x1b[P\x1b[78G |\x1b"
                    "8",
                    3, text60.substr(0, 10) + text60.substr(11) + std::string(19, ' ') + "|", 19});
  // Reflow after Enter: row 4 loses its end, row 5 gets it in front of its
  // own text, which moves right by 41 (the bar at column 78 kept): the
  // text (40) and two shifts (10) at least.
  auto padded = [](std::string text) { return text + std::string(78 - text.size(), ' ') + "|"; };
  checks.push_back(
      {"a row's text moved right by a word from the row above (DCH far, ICH near)",
       "\x1b[4;1H" + padded("   coloux frames in every colour okyr caller and every of while colour with") +
           "\x1b[5;1H" + padded("   bulletins for every while every modems of keeps news keeps with sysop") +
           "\x1b[4;36H",
       "\x1b[42X\n\b\x1b[41P\x1b[4G\x1b[41@yr caller and every of while colour with", 4,
       padded("   yr caller and every of while colour with bulletins for every while every"), 50});
  checks.push_back({"a page scrolled by 16 (ESC [ 16 S)", page, "\x1b[16S", 2, "page row 18", 5});
  // A blue band framed by default blanks, scrolled by one: the row it
  // brings in is blank in one look, the pen's colours, so either the band's
  // blue or the blanks at its sides take a pen change and writing (a pen
  // change, two cells and a move to them at least, and the scroll).
  std::string blue;
  for (int r = 2; r <= 17; ++r)
    blue += "\x1b[" + std::to_string(r + 1) + ";2H\x1b[44mline " + std::to_string(r) + std::string(78 - 6 - (r > 9), ' ') +
            "\x1b[m";
  blue += "\x1b[3;18r\x1b[44m\x1b[6;11H";
  checks.push_back({"a blue band between default blanks scrolled by one (SU)", blue,
                    "\x1b[S\x1b[18H\x1b[m \x1b[80G \x1b[6;11H", 16, " line 17", 7});
  // The cursor down a row, a status character changed: ESC 7 saves the
  // cursor only once it stands at its new place (a LF), else the move back
  // is spelt out.
  checks.push_back({"the cursor down a row, the status line changed (ESC 7 at the new place)", rows + "\x1b[5;31H",
                    "\n\x1b"
                    "7\x1b[25HX\x1b"
                    "8",
                    24, "X", 11});
  // Rows 2..10 of the page scrolled up by one under the region over rows
  // 2..20: the region set (7), a scroll (1) and the row brought in (3), or
  // a delete and an insert (3 each) and the moves to them; the moves to the
  // band and back, 5 at least.
  std::string words;  // rows 2..20 of unlike text under a region, the cursor on row 21
  for (int r = 2; r <= 20; ++r)
    words += "\x1b[" + std::to_string(r + 1) + ";1H" + std::to_string(r * 7919 % 1000) + " " + line.substr(r, 40);
  words += "\x1b[3;21r\x1b[22;1H";
  checks.push_back({"a band inside the region scrolled by one (the region set)", words,
                    "\x1b[3;11r\x1b[11H\nnew\x1b[22H", 10, "new", 16});
  // The erase, or each row's EL (a byte at least to reach each): 3.
  checks.push_back({"the rows below erased (ESC [ J)", rows + "\x1b[r\x1b[4;1H", "\x1b[J", 3, std::string(80, ' '), 3});
  for (const Check& c : checks) {
    VTerm* vt = vterm_new(kRows, kCols);
    vterm_set_utf8(vt, 1);
    vterm_screen_reset(vterm_obtain_screen(vt), 1);
    Margins margins;
    vterm_input_write(vt, c.setup.data(), c.setup.size());
    margins.Feed(c.setup.data(), c.setup.size());
    Snapshot before = LookAt(vt);
    before.top = margins.top, before.bottom = margins.bottom;
    vterm_input_write(vt, c.keys.data(), c.keys.size());
    const Snapshot after = LookAt(vt);
    vterm_free(vt);
    std::string reads;
    for (int col = 0; col < kCols; ++col) {
      const uint32_t ch = after.cells[c.row * kCols + col].ch;
      if (ch < 0x80)
        reads += static_cast<char>(ch);
      else if (ch < 0x800)
        reads += static_cast<char>(0xC0 | ch >> 6), reads += static_cast<char>(0x80 | (ch & 0x3F));
      else
        reads += static_cast<char>(0xE0 | ch >> 12), reads += static_cast<char>(0x80 | (ch >> 6 & 0x3F)),
            reads += static_cast<char>(0x80 | (ch & 0x3F));
    }
    const bool drawn = reads.compare(0, c.reads.size(), c.reads) == 0;
    const long long floor = Floor(before, after, CapsOf(c.term));
    const bool ok = drawn && floor <= static_cast<long long>(c.keys.size()) && floor >= c.atLeast;
    failed += !ok;
    std::printf("%s %s: floor %lld, drawn in %zu, needs at least %lld%s\n", ok ? "ok  " : "FAIL", c.name, floor,
                c.keys.size(), c.atLeast, drawn ? "" : " (the bytes do not draw the change)");
  }
  return failed ? 1 : 0;
}

}  // namespace

// The instructions callgrind counted in a session's directory (its output
// files, written as the program ended).
long long Instructions(const std::string& dir) {
  long long total = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("callgrind.out", 0) != 0) continue;
    std::ifstream in(e.path());
    for (std::string line; std::getline(in, line);)
      if (line.rfind("totals:", 0) == 0) total += std::atoll(line.c_str() + 7);
  }
  return total;
}

// Instructions per key of each kind for each program (--cpu), and each
// program's against nano's.
int CpuTable(const std::vector<Program>& programs, const std::vector<std::string>& terms,
             const std::vector<Case>& cases) {
  if (::access("/usr/bin/valgrind", X_OK) != 0) {
    std::fprintf(stderr, "terminal_bench: --cpu needs valgrind (apt-get install valgrind)\n");
    return 69;
  }
  size_t nano = programs.size();
  for (size_t p = 0; p < programs.size(); ++p)
    if (programs[p].name == "nano") nano = p;
  std::printf("instructions per key (callgrind), one key at a time, start-up and the keys before taken off\n");
  for (const auto& term : terms) {
    std::printf("\nTERM=%s\n%-27s", term.c_str(), "");
    for (const auto& p : programs) std::printf(" | %9.9s %5s", p.name.c_str(), nano < programs.size() ? "x" : "");
    std::printf("\n");
    for (const Case& c : cases) {
      std::printf("%-27s", c.name);
      std::vector<double> perKey;
      for (const Program& p : programs) {
        long long counted[2] = {0, 0};
        for (int with = 0; with < 2; ++with) {
          const std::string dir = MakeDir(c.bigText);
          {
            auto s = OpenEditor(p, term, dir);
            for (const Stroke& k : c.reach) s->Send(BytesOf(k, term, p.name));
            if (with) Measure(*s, c.keys, term, p, 1, c.name);
          }
          counted[with] = Instructions(dir);
          std::filesystem::remove_all(dir);
        }
        perKey.push_back(double(counted[1] - counted[0]) / static_cast<double>(c.keys.size()));
      }
      for (size_t p = 0; p < programs.size(); ++p)
        if (nano < programs.size())
          std::printf(" | %9.0f %5.2f", perKey[p], perKey[nano] > 0 ? perKey[p] / perKey[nano] : 0.0);
        else
          std::printf(" | %9.0f %5s", perKey[p], "");
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  std::vector<Program> programs = {{"gazetron", GAZETRON_BINARY}};
  std::vector<std::string> terms = {"xterm-256color", "screen", "linux"};
  int runs = 1;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--gazetron" && i + 1 < argc)
      programs[0].binary = argv[++i];
    else if (a == "--baseline" && i + 1 < argc)
      programs.push_back({"baseline", argv[++i]});
    else if (a == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (a == "--term" && i + 1 < argc)
      terms = {argv[++i]};
    else if (a == "--case" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--detail")
      g_detail = true;
    else if (a == "--keys")
      g_keys = true;
    else if (a == "--self-test")
      return SelfTest();
    else if (a == "--cpu")
      g_cpu = true;
    else {
      std::fprintf(stderr,
                   "usage: terminal_bench [--gazetron PATH] [--baseline PATH] [--runs N] [--term T] [--case TEXT] "
                   "[--detail] [--keys] [--cpu] | --self-test\n");
      return 64;
    }
  }
  // The sessions start in a directory of their own, so a relative path
  // would name nothing there.
  for (Program& p : programs) {
    char resolved[PATH_MAX];
    if (!::realpath(p.binary.c_str(), resolved) || ::access(resolved, X_OK) != 0) {
      std::fprintf(stderr, "terminal_bench: %s: %s\n", p.binary.c_str(), std::strerror(errno ? errno : EACCES));
      return 66;
    }
    p.binary = resolved;
  }
  for (const char* other : {"nano", "jstar"}) {
    const std::string path = std::string("/usr/bin/") + other;
    if (::access(path.c_str(), X_OK) == 0)
      programs.push_back({other, path, false});
    else
      std::fprintf(stderr, "%s is not installed (sh scripts/ensure-deps.sh bench)\n", other);
  }
  std::vector<Case> cases;
  for (Case& c : Cases())
    if (std::string(c.name).find(only) != std::string::npos) cases.push_back(std::move(c));
  if (g_cpu) {
    if (terms.size() > 1) terms = {"xterm-256color"};
    return CpuTable(programs, terms, cases);
  }
  // [term][case][program]: one at a time, and in bursts.
  std::map<std::string, std::vector<std::vector<Counters>>> one, burst;
  for (const auto& term : terms) {
    one[term].assign(cases.size(), std::vector<Counters>(programs.size()));
    burst[term].assign(cases.size(), std::vector<Counters>(programs.size()));
  }
  for (int run = 0; run < runs; ++run)
    for (const auto& term : terms)
      for (size_t c = 0; c < cases.size(); ++c)
        for (size_t p = 0; p < programs.size(); ++p)
          for (int bursts = 0; bursts < 2; ++bursts) {
            const std::string dir = MakeDir(cases[c].bigText);
            {
              auto s = OpenEditor(programs[p], term, dir);
              for (const Stroke& k : cases[c].reach) s->Send(BytesOf(k, term, programs[p].name));
              const Counters got =
                  Measure(*s, cases[c].keys, term, programs[p], bursts ? cases[c].burst : 1, cases[c].name);
              (bursts ? burst : one)[term][c][p] += got;
              if (g_detail)
                std::fprintf(stderr, "%s %s %s %s: %lld bytes, %lld writes, %d keys\n", term.c_str(), cases[c].name,
                             programs[p].name.c_str(), bursts ? "bursts" : "one", got.bytes, got.writes, got.keys);
            }
            std::filesystem::remove_all(dir);
          }

  std::printf("%d run(s); bytes per key one key at a time, its floor and bytes / floor (x), bytes per key in bursts\n",
              runs);
  for (const auto& term : terms) {
    std::printf("\nTERM=%s\n%-27s", term.c_str(), "");
    for (const auto& p : programs) std::printf(" | %8.8s %6s %5s %7s", p.name.c_str(), "floor", "x", "bursts");
    std::printf("\n");
    for (size_t c = 0; c < cases.size(); ++c) {
      std::printf("%-27s", cases[c].name);
      for (size_t p = 0; p < programs.size(); ++p) {
        std::printf(" |");
        Cell(one[term][c][p], true);
        Cell(burst[term][c][p], false);
      }
      std::printf("\n");
    }
    std::printf("%-27s", "writes per key, one / burst");
    for (size_t p = 0; p < programs.size(); ++p) {
      long long w1 = 0, w2 = 0, k = 0;
      for (size_t c = 0; c < cases.size(); ++c) {
        w1 += one[term][c][p].writes;
        w2 += burst[term][c][p].writes;
        k += one[term][c][p].keys;
      }
      std::printf(" | %8.2f %6.2f %13s", double(w1) / k, double(w2) / k, "");
    }
    std::printf("\n%-27s", "CPU us per key, one");
    for (size_t p = 0; p < programs.size(); ++p) {
      long long ns = 0, k = 0;
      for (size_t c = 0; c < cases.size(); ++c) ns += one[term][c][p].cpuNs, k += one[term][c][p].keys;
      std::printf(" | %8.1f %20s", ns / 1000.0 / k, "");
    }
    std::printf("\n%-27s", "keys under the floor, one");
    for (size_t p = 0; p < programs.size(); ++p) {
      long long below = 0;
      for (size_t c = 0; c < cases.size(); ++c) below += one[term][c][p].below;
      std::printf(" | %8lld %20s", below, "");
    }
    std::printf("\n");
  }
  std::fprintf(stderr, "terminal_bench: %.1f s computing floors\n", g_floorNs / 1e9);
  return 0;
}
