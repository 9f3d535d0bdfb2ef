// Bytes and write() calls to the terminal per key: Gazetron against nano and
// jstar on the same texts and the same keys (each program's own form of a
// command where theirs differ), each in an 80x25 pseudo-terminal, at
// TERM=xterm-256color, screen and linux.
//
// Every kind of key is measured twice: one key at a time (each key sent once
// the program has gone quiet after the one before) and in bursts (five keys
// in one write, as a fast typist over ssh or a held-down key on a slow line
// sends them). Beside the bytes stands a floor: what drawing the changed
// cells of each key's screen needs at least, the screen read back through
// libvterm: per run of changed cells the shortest cursor move, each cell's bytes, one
// colour change where the colour changes, a row's blank end as one erase
// where the terminal erases in colour; one scroll of a band of rows by up to
// three where the rows show that (8 bytes), no inserting. A renderer may go
// below it; a frame far above it spends bytes the layout does not need.
//
//   terminal_bench [--gazetron PATH] [--baseline PATH] [--runs N] [--term T] [--case TEXT] [--detail]
//
// --term: one terminal type only; --case: only the kinds of key whose name
// holds TEXT.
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

#include <algorithm>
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

struct Counters {
  long long bytes = 0, writes = 0, cpuNs = 0, floor = 0;
  int keys = 0;
  void operator+=(const Counters& o) {
    bytes += o.bytes;
    writes += o.writes;
    cpuNs += o.cpuNs;
    floor += o.floor;
    keys += o.keys;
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

// One cell as the terminal shows it: its character and its look.
struct Shown {
  uint32_t ch = ' ';
  uint32_t look = 0;
  bool operator!=(const Shown& o) const { return ch != o.ch || look != o.look; }
};
struct Snapshot {
  std::vector<Shown> cells;
  int row = 0, col = 0;
};

int Utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The fewest bytes any of the usual moves takes from one cell to another
// (0-based; fromRow -1: the cursor's place unknown): ESC [ r ; c H, or a
// move down (LF for one) or up, then along the row (CR to its start, BS
// back one, ESC [ n C / D / G).
int MoveCost(int fromRow, int fromCol, int toRow, int toCol) {
  if (fromRow == toRow && fromCol == toCol) return 0;
  const int absolute = 4 + Digits(toRow + 1) + Digits(toCol + 1);
  if (fromRow < 0) return absolute;
  const int dr = toRow - fromRow, dc = toCol - fromCol;
  const int vertical = dr == 0 ? 0 : dr == 1 ? 1 : 2 + (dr == -1 ? 1 : 1 + Digits(dr < 0 ? -dr : dr));
  int along = dc == 0 ? 0 : toCol == 0 || dc == -1 ? 1 : 3 + (dc == 1 || dc == -1 ? 0 : Digits(dc < 0 ? -dc : dc));
  along = std::min(along, dc == 0 ? 0 : 3 + (toCol == 0 ? 0 : Digits(toCol + 1)));
  return std::min(absolute, vertical + along);
}

// The floor of one change of screen (see the top of the file).
long long Floor(const Snapshot& from, const Snapshot& to, bool bce) {
  constexpr int kPen = 5, kErase = 3, kGap = 3;
  long long bytes = 0;
  uint32_t pen = ~0u;
  int atRow = from.row, atCol = from.col;
  for (int r = 0; r < 25; ++r) {
    const Shown* a = &from.cells[r * 80];
    const Shown* b = &to.cells[r * 80];
    // Where the row's blank end begins (blanks of one look).
    int tail = 80;
    while (tail > 0 && b[tail - 1].ch == ' ' && b[tail - 1].look == b[79].look) --tail;
    const bool erasable = bce || (b[79].look & 0xFFFF) == 0;  // without bce only the default colours
    for (int c = 0; c < 80; ++c) {
      if (!(a[c] != b[c])) continue;
      bytes += MoveCost(atRow, atCol, r, c);
      if (c >= tail && erasable) {
        bytes += (b[c].look != pen ? kPen : 0) + kErase;
        pen = b[c].look;
        atRow = r, atCol = c;
        break;
      }
      // The run goes on over small gaps of unchanged cells.
      int end = c;
      for (int gap = 0, d = c; d < 80 && gap <= kGap; ++d) {
        if (a[d] != b[d]) end = d, gap = 0;
        else ++gap;
      }
      for (int d = c; d <= end; ++d) {
        if (b[d].look != pen) bytes += kPen, pen = b[d].look;
        bytes += Utf8Length(b[d].ch);
      }
      atRow = r;
      atCol = std::min(end + 1, 79);
      c = end;
    }
  }
  return bytes + MoveCost(atRow, atCol, to.row, to.col);
}

// The floor with one scroll allowed: where a band of whole rows of the new
// screen is what the old one showed k rows away, the band scrolled (a
// region and an index: at least 8 bytes) and the rest drawn; the plain floor
// where that is not less.
long long ScrollFloor(const Snapshot& from, const Snapshot& to, bool bce) {
  constexpr int kScroll = 8;
  auto sameRow = [](const Snapshot& a, int ra, const Snapshot& b, int rb) {
    for (int c = 0; c < 80; ++c)
      if (a.cells[ra * 80 + c] != b.cells[rb * 80 + c]) return false;
    return true;
  };
  long long best = Floor(from, to, bce);
  for (int k = -3; k <= 3; ++k) {
    if (k == 0) continue;
    // The longest band of changed rows r whose new contents the old row r + k held.
    int a = -1, b = -1;
    for (int r = 0, start = -1; r <= 25; ++r) {
      const bool moved = r < 25 && r + k >= 0 && r + k < 25 && !sameRow(from, r, to, r) && sameRow(from, r + k, to, r);
      if (moved && start < 0) start = r;
      if (!moved && start >= 0) {
        if (r - start > b - a + 1 || a < 0) a = start, b = r - 1;
        start = -1;
      }
    }
    if (a < 0) continue;
    // The old screen scrolled: the band shows what stood k rows away, the
    // rows scrolled in are unknown (drawn in full).
    Snapshot scrolled = from;
    const int top = k > 0 ? a : a + k, bottom = k > 0 ? b + k : b;
    for (int r = top; r <= bottom; ++r) {
      const int src = r + k;
      for (int c = 0; c < 80; ++c)
        scrolled.cells[r * 80 + c] = src >= top && src <= bottom ? from.cells[src * 80 + c] : Shown{0xFFFFFFFF, ~0u};
    }
    best = std::min(best, kScroll + Floor(scrolled, to, bce));
  }
  return best;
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
      ::kill(pid_, std::getenv("TERMBENCH_TERM") ? SIGTERM : SIGKILL);
      int st;
      ::waitpid(pid_, &st, 0);
    }
    if (master_ >= 0) ::close(master_);
    vterm_free(vt_);
  }

  // Sends bytes at once and waits until the program has read them and gone quiet.
  void Send(const std::string& bytes) {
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
    Snapshot s;
    s.cells.resize(25 * 80);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        Shown& x = s.cells[r * 80 + c];
        x.ch = cell.chars[0] ? cell.chars[0] : ' ';
        auto colour = [](const VTermColor& col, bool isDefault) -> uint32_t {
          if (isDefault) return 0;
          if (VTERM_COLOR_IS_INDEXED(&col)) return 1 + col.indexed.idx;
          return 0x100 | (col.rgb.red ^ col.rgb.green << 2 ^ col.rgb.blue << 4);
        };
        x.look = colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) |
                 colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << 8 | cell.attrs.bold << 16 |
                 cell.attrs.blink << 17 | cell.attrs.reverse << 18;
      }
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    s.row = pos.row;
    s.col = pos.col;
    return s;
  }

 private:
  bool Drain(int waitMs) {
    pollfd p{master_, POLLIN, 0};
    bool got = false;
    while (::poll(&p, 1, got ? 0 : waitMs) > 0) {
      char buf[65536];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      bytes_ += n;
      vterm_input_write(vt_, buf, static_cast<size_t>(n));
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
    case Key::Up: return linux ? "\x1b[A" : "\x1bOA";
    case Key::Down: return linux ? "\x1b[B" : "\x1bOB";
    case Key::Right: return linux ? "\x1b[C" : "\x1bOC";
    case Key::Left: return linux ? "\x1b[D" : "\x1bOD";
    case Key::Home: return xterm ? "\x1bOH" : "\x1b[1~";
    case Key::End: return xterm ? "\x1bOF" : "\x1b[4~";
    case Key::PgUp: return "\x1b[5~";
    case Key::PgDn: return "\x1b[6~";
    case Key::Enter: return "\r";
    case Key::Backspace: return "\x7f";
    case Key::Del: return "\x1b[3~";
    // The start and the end of the text: ^Q R and ^Q C in WordStar's keys,
    // nano's M-\ and M-/.
    case Key::Top: return program == "nano" ? "\x1b\\" : "\x11r";
    case Key::Bottom: return program == "nano" ? "\x1b/" : "\x11" "c";
    case Key::Esc: return "\x1b";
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
  const char* words[] = {"the", "sysop", "keeps", "news", "for", "every", "caller", "of", "board",
                         "and", "builds", "bulletins", "in", "colour", "with", "frames", "while", "modems"};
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

// The keys one at a time (with the floor of each), or in bursts.
Counters Measure(Session& s, const Script& keys, const std::string& term, const Program& p, int burst) {
  const Counters before = s.Now();
  long long floor = 0;
  if (burst <= 1) {
    Snapshot look = s.Look();
    for (const Stroke& k : keys) {
      s.Send(BytesOf(k, term, p.name));
      Snapshot after = s.Look();
      floor += ScrollFloor(look, after, term != "screen");
      look = std::move(after);
    }
  } else {
    for (size_t i = 0; i < keys.size(); i += static_cast<size_t>(burst)) {
      std::string bytes;
      for (size_t j = i; j < keys.size() && j < i + static_cast<size_t>(burst); ++j) bytes += BytesOf(keys[j], term, p.name);
      s.Send(bytes);
    }
  }
  Counters after = s.Now();
  Counters d;
  d.bytes = after.bytes - before.bytes;
  d.writes = after.writes - before.writes;
  d.cpuNs = after.cpuNs - before.cpuNs;
  d.floor = floor;
  d.keys = static_cast<int>(keys.size());
  return d;
}

void Cell(const Counters& c, bool withFloor) {
  const double keys = c.keys ? c.keys : 1;
  std::printf(" %7.1f", c.bytes / keys);
  if (withFloor) std::printf(" %6.1f", c.floor / keys);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Program> programs = {{"gazetron", GAZETRON_BINARY}};
  std::vector<std::string> terms = {"xterm-256color", "screen", "linux"};
  int runs = 1;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--gazetron" && i + 1 < argc) programs[0].binary = argv[++i];
    else if (a == "--baseline" && i + 1 < argc) programs.push_back({"baseline", argv[++i]});
    else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (a == "--term" && i + 1 < argc) terms = {argv[++i]};
    else if (a == "--case" && i + 1 < argc) only = argv[++i];
    else if (a == "--detail") g_detail = true;
    else {
      std::fprintf(stderr,
                   "usage: terminal_bench [--gazetron PATH] [--baseline PATH] [--runs N] [--term T] [--case TEXT] "
                   "[--detail]\n");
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
    if (::access(path.c_str(), X_OK) == 0) programs.push_back({other, path, false});
    else std::fprintf(stderr, "%s is not installed (sh scripts/ensure-deps.sh bench)\n", other);
  }
  std::vector<Case> cases;
  for (Case& c : Cases())
    if (std::string(c.name).find(only) != std::string::npos) cases.push_back(std::move(c));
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
              const Counters got = Measure(*s, cases[c].keys, term, programs[p], bursts ? cases[c].burst : 1);
              (bursts ? burst : one)[term][c][p] += got;
              if (g_detail)
                std::fprintf(stderr, "%s %s %s %s: %lld bytes, %lld writes, %d keys\n", term.c_str(), cases[c].name,
                             programs[p].name.c_str(), bursts ? "bursts" : "one", got.bytes, got.writes, got.keys);
            }
            std::filesystem::remove_all(dir);
          }

  std::printf("%d run(s); bytes per key, one key at a time (with the floor) and in bursts\n", runs);
  for (const auto& term : terms) {
    std::printf("\nTERM=%s\n%-27s", term.c_str(), "");
    for (const auto& p : programs) std::printf(" | %-14s %-7s", (p.name + " (floor)").c_str(), "bursts");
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
      std::printf(" | %6.2f %6.2f       ", double(w1) / k, double(w2) / k);
    }
    std::printf("\n%-27s", "CPU us per key, one");
    for (size_t p = 0; p < programs.size(); ++p) {
      long long ns = 0, k = 0;
      for (size_t c = 0; c < cases.size(); ++c) ns += one[term][c][p].cpuNs, k += one[term][c][p].keys;
      std::printf(" | %8.1f             ", ns / 1000.0 / k);
    }
    std::printf("\n");
  }
  return 0;
}
