// Bytes and write() calls to the terminal per key: Gazetron against nano on
// the same key script and text, each in an 80x25 pseudo-terminal, runs
// interleaved. After each key the program is left to finish (it has read
// the key and sleeps with nothing more to write) before the next is sent.
// Figures per key: bytes written to the terminal, write() calls
// (/proc/<pid>/io), CPU time (/proc/<pid>/schedstat).
//
//   terminal_bench [--gazetron PATH] [--baseline PATH] [--runs N]
//
// --baseline: another build of the program (e.g. before a change), measured
// in the same runs. nano is taken from /usr/bin/nano when it is installed.
// TERMBENCH_TERM=1 ends each program with SIGTERM instead of SIGKILL, so that
// a profiler wrapping it (--gazetron a script running callgrind) writes its
// data: instruction counts compare builds without the noise of a shared machine.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// --detail: bytes per kind of key (letters, each named key), for finding
// where the bytes go.
std::map<std::string, std::map<std::string, std::pair<long long, int>>> g_detail;
bool g_wantDetail = false;
// TERMBENCH_DUMP=path with --detail: every byte the programs write, each
// key's bytes after a line naming it, for reading what a key costs.
FILE* g_dump = nullptr;


struct Counters {
  long long bytes = 0, writes = 0, cpuNs = 0;
  int keys = 0;
  void operator+=(const Counters& o) {
    bytes += o.bytes;
    writes += o.writes;
    cpuNs += o.cpuNs;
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

class Session {
 public:
  Session(const std::string& dir, const std::vector<std::string>& argv) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) _exit(126);
      std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "ESCDELAY=25",
                                      "PATH=/usr/bin:/bin", "HOME=" + dir};
      std::vector<char*> envp, args;
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::vector<std::string> a = argv;
      for (auto& s : a) args.push_back(s.data());
      args.push_back(nullptr);
      ::execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    Idle(300);
  }
  ~Session() {
    if (pid_ > 0) {
      ::kill(pid_, std::getenv("TERMBENCH_TERM") ? SIGTERM : SIGKILL);
      int st;
      ::waitpid(pid_, &st, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Sends the bytes of one key and waits until the program has read them
  // and gone quiet.
  void Key(const std::string& bytes) {
    const long long readsBefore = ProcField(pid_, "io", "syscr:");
    if (::write(master_, bytes.data(), bytes.size()) < 0) return;
    // A lone Esc is one only after the escape delay.
    if (bytes == "\x1b") ::usleep(80000);
    auto start = Clock::now();
    while (ProcField(pid_, "io", "syscr:") == readsBefore &&
           Clock::now() - start < std::chrono::milliseconds(1000))
      Drain(1);
    Idle(4);
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const auto& k : keys) Key(k);
  }

  Counters Now() const {
    Counters c;
    c.bytes = bytes_;
    c.writes = ProcField(pid_, "io", "syscw:");
    c.cpuNs = CpuNs(pid_);
    return c;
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
      if (g_dump) std::fwrite(buf, 1, static_cast<size_t>(n), g_dump);
      got = true;
    }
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
};

// Keys as xterm sends them in normal cursor mode... and as it sends them
// after a program asked for application mode: nano and Gazetron both ask.
const std::string kUp = "\x1bOA", kDown = "\x1bOB", kRight = "\x1bOC", kLeft = "\x1bOD";
const std::string kHome = "\x1bOH", kEnd = "\x1bOF", kEnter = "\r", kBackspace = "\x7f";

std::vector<std::string> Typed(const std::string& s) {
  std::vector<std::string> k;
  for (char c : s) k.emplace_back(1, c);
  return k;
}

std::vector<std::string> Repeat(const std::string& key, int n) { return std::vector<std::string>(n, key); }

void Append(std::vector<std::string>* to, const std::vector<std::string>& more) {
  to->insert(to->end(), more.begin(), more.end());
}

// The 650-key editing script: typing, line ends, moves, deletions.
std::vector<std::string> EditScript() {
  std::vector<std::string> s;
  const char* sentences[] = {"the sysop posts news ", "modems hum all night ", "callers read bulletins ",
                             "frames in every colour ", "a board for the town "};
  for (int block = 0; block < 10; ++block) {
    Append(&s, Typed(sentences[block % 5]));  // ~21 keys
    Append(&s, Typed("ok"));
    s.push_back(kEnter);
    Append(&s, Repeat(kDown, 3));
    Append(&s, Repeat(kRight, 6));
    s.push_back(kEnd);
    s.push_back(kHome);
    Append(&s, Repeat(kUp, 2));
    Append(&s, Repeat(kBackspace, 3));
    Append(&s, Typed("news"));
    Append(&s, Repeat(kLeft, 4));
    Append(&s, Repeat(kRight, 2));
    Append(&s, Repeat(kDown, 5));
    Append(&s, Typed("x y"));
    Append(&s, Repeat(kUp, 3));
  }
  while (s.size() > 650) s.pop_back();
  while (s.size() < 650) s.push_back(kRight);
  return s;
}

std::string FortyFiveLines() {
  const char* words[] = {"the", "sysop", "keeps", "news", "for", "every", "caller", "of", "board",
                         "and", "builds", "bulletins", "in", "colour", "with", "frames", "while", "modems"};
  std::string out;
  unsigned seed = 7;
  for (int i = 0; i < 45; ++i) {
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
  std::string name;
  std::string binary;
  bool nano = false;
};

// Starts a program on a load in a fresh directory; ready leaves it at the
// point where measuring starts.
struct Load {
  std::string name;
  bool text;  // the 45-line text, or an empty new message
};

std::string MakeDir(bool withText) {
  char tmpl[] = "/tmp/gzt-termbench-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  if (withText) std::ofstream(dir + "/text.txt", std::ios::binary) << FortyFiveLines();
  return dir;
}

std::unique_ptr<Session> OpenEditor(const Program& p, bool text, std::string* dir) {
  *dir = MakeDir(text);
  if (p.nano) {
    return std::make_unique<Session>(
        *dir, std::vector<std::string>{p.binary, "--ignorercfile", text ? "text.txt" : "new.txt"});
  }
  auto s = std::make_unique<Session>(*dir, std::vector<std::string>{p.binary});
  if (text) {
    s->Keys({"n", "i", "t", kEnter});  // Import Text, the file starting with t
  } else {
    s->Keys({"n", "a"});  // Add New Message
  }
  s->Keys(Typed("Bench"));
  s->Key(kEnter);
  return s;
}

std::string KindOf(const std::string& k) {
  if (k.size() == 1 && std::isalpha(static_cast<unsigned char>(k[0]))) return "letter";
  if (k == " ") return "space";
  if (k == kEnter) return "Enter";
  if (k == kBackspace) return "Backspace";
  if (k == kUp) return "Up";
  if (k == kDown) return "Down";
  if (k == kLeft) return "Left";
  if (k == kRight) return "Right";
  if (k == kHome) return "Home";
  if (k == kEnd) return "End";
  return "other";
}

Counters Measure(Session& s, const std::vector<std::string>& keys, const std::string& detailAs = "") {
  const Counters before = s.Now();
  if (g_wantDetail && !detailAs.empty()) {
    for (const auto& k : keys) {
      const long long b = s.Now().bytes;
      if (g_dump) std::fprintf(g_dump, "\n=== %s %s\n", detailAs.c_str(), KindOf(k).c_str());
      s.Key(k);
      auto& d = g_detail[detailAs][KindOf(k)];
      d.first += s.Now().bytes - b;
      if (std::getenv("TERMBENCH_TRACE") && s.Now().bytes - b > 60)
        std::fprintf(stderr, "%s: key %d %s: %lld bytes\n", detailAs.c_str(), d.second, KindOf(k).c_str(),
                     s.Now().bytes - b);
      ++d.second;
    }
  } else {
    s.Keys(keys);
  }
  Counters after = s.Now();
  Counters d;
  d.bytes = after.bytes - before.bytes;
  d.writes = after.writes - before.writes;
  d.cpuNs = after.cpuNs - before.cpuNs;
  d.keys = static_cast<int>(keys.size());
  return d;
}

// A screen of the program reached from start, then its keys.
struct ScreenCase {
  const char* name;
  std::vector<std::string> reach;
  std::vector<std::string> keys;
};

std::vector<ScreenCase> ScreenCases() {
  std::vector<ScreenCase> c;
  {
    std::vector<std::string> k;
    for (int i = 0; i < 4; ++i) {
      Append(&k, {kDown});
      Append(&k, Repeat(kDown, 6));
      Append(&k, Repeat(kUp, 6));
      Append(&k, {kRight});
      Append(&k, Repeat(kDown, 3));
      Append(&k, {kLeft, "\x1b", kRight, kRight, kLeft, kLeft});
    }
    c.push_back({"menu", {}, k});
  }
  {
    std::vector<std::string> k;
    for (int i = 0; i < 3; ++i) {
      Append(&k, Typed("Town Board"));
      Append(&k, {kEnter, kEnter});
      Append(&k, Repeat(kLeft, 3));
      Append(&k, Repeat(kRight, 2));
      Append(&k, {kHome, kEnd, kDown, kDown, kUp});
    }
    c.push_back({"Setup form", {"c", "s"}, k});
  }
  {
    std::vector<std::string> k;
    for (int i = 0; i < 4; ++i) {
      Append(&k, Repeat(kRight, 5));
      Append(&k, Repeat(kDown, 3));
      Append(&k, Repeat(kLeft, 4));
      Append(&k, Repeat(kUp, 2));
    }
    c.push_back({"colour picker", {"c", "a", "b"}, k});
  }
  c.push_back({"viewer", {"n", "r", "c", "\x1b", "v"}, Repeat(" ", 12)});
  return c;
}

void Row(const char* label, const std::vector<std::string>& names, const std::vector<Counters>& c) {
  std::printf("%-30s", label);
  for (size_t i = 0; i < names.size(); ++i) {
    const double keys = c[i].keys ? c[i].keys : 1;
    std::printf(" | %8.1f B %5.2f w %6.1f us", c[i].bytes / keys, c[i].writes / keys, c[i].cpuNs / keys / 1000.0);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Program> programs = {{"gazetron", GAZETRON_BINARY}};
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--gazetron" && i + 1 < argc) programs[0].binary = argv[++i];
    else if (a == "--baseline" && i + 1 < argc) programs.push_back({"baseline", argv[++i]});
    else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (a == "--detail") g_wantDetail = true;
    else {
      std::fprintf(stderr, "usage: terminal_bench [--gazetron PATH] [--baseline PATH] [--runs N]\n");
      return 64;
    }
  }
  if (const char* dump = std::getenv("TERMBENCH_DUMP"); dump && g_wantDetail) g_dump = std::fopen(dump, "wb");
  if (::access("/usr/bin/nano", X_OK) == 0) programs.push_back({"nano", "/usr/bin/nano", true});
  else std::fprintf(stderr, "nano is not installed: measuring Gazetron alone\n");

  std::vector<std::string> names;
  for (const auto& p : programs) names.push_back(p.name);
  const std::vector<std::string> script = EditScript();
  const char* loadNames[2] = {"editor, empty message", "editor, 45-line text"};
  // Down twice: within the window only (10 lines from the top), and through
  // 20 lines, where Gazetron's 17-line window scrolls and nano's 21 lines do not.
  const char* caseNames[4] = {"typed x in the text", "Right in the text", "Down in the text, 20 lines",
                              "Down within the window"};
  constexpr int kCases = 4;
  std::vector<std::vector<Counters>> loads(2, std::vector<Counters>(programs.size()));
  std::vector<std::vector<Counters>> cases(kCases, std::vector<Counters>(programs.size()));
  const auto screens = ScreenCases();
  std::vector<std::vector<Counters>> screenTotals(screens.size(), std::vector<Counters>(programs.size()));

  for (int run = 0; run < runs; ++run) {
    for (int load = 0; load < 2; ++load)
      for (size_t p = 0; p < programs.size(); ++p) {
        std::string dir;
        auto s = OpenEditor(programs[p], load == 1, &dir);
        loads[load][p] += Measure(*s, script, programs[p].name + " " + loadNames[load]);
        s.reset();
        std::filesystem::remove_all(dir);
      }
    for (size_t p = 0; p < programs.size(); ++p) {
      std::string dir;
      auto s = OpenEditor(programs[p], true, &dir);
      // From the top of the text: Down through it, Right along a line, then typing.
      auto as = [&](int c) { return programs[p].name + " " + caseNames[c]; };
      cases[3][p] += Measure(*s, Repeat(kDown, 10), as(3));
      s->Keys(Repeat(kUp, 10));
      cases[2][p] += Measure(*s, Repeat(kDown, 20), as(2));
      s->Keys(Repeat(kUp, 20));
      cases[1][p] += Measure(*s, Repeat(kRight, 20), as(1));
      cases[0][p] += Measure(*s, Repeat("x", 20), as(0));
      s.reset();
      std::filesystem::remove_all(dir);
    }
    for (size_t i = 0; i < screens.size(); ++i)
      for (size_t p = 0; p < programs.size(); ++p) {
        if (programs[p].nano) continue;
        const std::string dir = MakeDir(false);
        Session s(dir, {programs[p].binary});
        s.Keys(screens[i].reach);
        screenTotals[i][p] += Measure(s, screens[i].keys, programs[p].name + " " + screens[i].name);
        std::filesystem::remove_all(dir);
      }
  }

  std::printf("%d runs, %zu-key script; per key: bytes, write() calls, CPU\n", runs, script.size());
  std::printf("%-30s", "");
  for (const auto& n : names) std::printf(" | %-28s", n.c_str());
  std::printf("\n");
  for (int l = 0; l < 2; ++l) Row(loadNames[l], names, loads[l]);
  for (int c = 0; c < kCases; ++c) Row(caseNames[c], names, cases[c]);
  for (size_t i = 0; i < screens.size(); ++i) {
    std::vector<Counters> row = screenTotals[i];
    Row(screens[i].name, names, row);
  }
  const size_t nano = programs.back().nano ? programs.size() - 1 : programs.size();
  if (nano < programs.size()) {
    std::printf("\nratios to nano (bytes per key, writes per key):\n");
    for (size_t p = 0; p < nano; ++p) {
      for (int l = 0; l < 2; ++l)
        std::printf("  %-9s %-24s %5.2fx  %5.2fx\n", names[p].c_str(), loadNames[l],
                    static_cast<double>(loads[l][p].bytes) / loads[l][nano].bytes,
                    static_cast<double>(loads[l][p].writes) / loads[l][nano].writes);
      for (int c = 0; c < kCases; ++c)
        std::printf("  %-9s %-24s %5.2fx  %5.2fx\n", names[p].c_str(), caseNames[c],
                    static_cast<double>(cases[c][p].bytes) / cases[c][nano].bytes,
                    static_cast<double>(cases[c][p].writes) / cases[c][nano].writes);
    }
  }
  for (const auto& [who, kinds] : g_detail) {
    std::printf("\n%s, bytes per key:", who.c_str());
    for (const auto& [kind, d] : kinds) std::printf("  %s %.1f (%d)", kind.c_str(), double(d.first) / d.second, d.second);
    std::printf("\n");
  }
  return 0;
}
