// The cost of a rebuild from a maximal news file (55 messages, about 64 KiB),
// index load included, beside writing the same bytes to the same files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "store/news_file.h"
#include "bulletin/rebuild.h"
#include "sys/file_writer.h"
#include "kit/kit.h"
#include "term/null_terminal.h"

namespace {

using namespace gzt;

using QuietTerminal = NullTerminal;
using FixedClock = NullClock;

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A private directory holding the largest news file the index takes.
struct BenchDir {
  BenchDir() {
    // GZT_BENCH_DIR picks the file system (say /dev/shm for memory only).
    const char* base = std::getenv("GZT_BENCH_DIR");
    std::string tmpl = std::string(base ? base : "/tmp") + "/gzt-bench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    if (::chdir(dir.c_str()) != 0) std::abort();
    ::setenv("PATH", (dir + "/nowhere").c_str(), 1);
    std::string news;
    for (int m = 1; m <= kMaxMessages; ++m) {
      news += std::string(kMessageMarker) + "\r\n12/20/91 at 11:22:01 am\r\n";
      news += "Headline number " + std::to_string(m) + std::string(22, '!') + "\r\n";
      const int lines = m <= 44 ? 15 : 14;
      for (int l = 0; l < lines; ++l) news += std::string(73, static_cast<char>('a' + (m + l) % 26)) + "\r\n";
    }
    std::ofstream(kNewsFileName, std::ios::binary) << news;
    newsBytes = news.size();
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  size_t newsBytes = 0;
};

BenchDir& Dir() {
  static BenchDir d;
  return d;
}

NewsConfig Config(uint8_t style) {
  NewsConfig c;
  c.bbsName = "Corvalis BBS";
  c.sysopName = "Ansel Quorry";
  c.ansiFileName = "GZT.ANS";
  c.asciiFileName = "GZT.ASC";
  c.style = style;
  return c;
}

void BM_Rebuild(benchmark::State& state) {
  Dir();
  QuietTerminal term;
  FixedClock clock;
  Kit kit(term, clock);
  StyleTemplate tpl;
  MessageTable table;
  HeadlineList headlines;
  const NewsConfig config = Config(static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadMessageIndex(table, headlines));
    RebuildOutputFiles(tpl, config, true);
  }
  state.counters["news_bytes"] = static_cast<double>(Dir().newsBytes);
  state.counters["output_bytes"] =
      static_cast<double>(std::filesystem::file_size("GZT.ANS") + std::filesystem::file_size("GZT.ASC"));
}

void WriteFileBytes(const char* name, const std::string& bytes) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  WriteAllOrStop(fd, bytes.data(), bytes.size(), name);
  ::close(fd);
}

// The two bulletin files of a style, as a rebuild writes them.
std::pair<std::string, std::string> BuiltBulletins(uint8_t style) {
  Dir();
  QuietTerminal term;
  FixedClock clock;
  Kit kit(term, clock);
  StyleTemplate tpl;
  RebuildOutputFiles(tpl, Config(style), true);
  return {ReadAll("GZT.ANS"), ReadAll("GZT.ASC")};
}

void BM_BareWrite(benchmark::State& state) {
  const auto [ansi, ascii] = BuiltBulletins(static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) {
    WriteFileBytes("GZT.ANS", ansi);
    WriteFileBytes("GZT.ASC", ascii);
  }
  state.counters["output_bytes"] = static_cast<double>(ansi.size() + ascii.size());
}

// For comparison: the same bytes written to a temporary file and renamed over
// the output file, as the rebuild does to never show a half bulletin.
void BM_BareReplace(benchmark::State& state) {
  const auto [ansi, ascii] = BuiltBulletins(static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) {
    WriteFileBytes("GZT.ANS.new", ansi);
    ::rename("GZT.ANS.new", "GZT.ANS");
    WriteFileBytes("GZT.ASC.new", ascii);
    ::rename("GZT.ASC.new", "GZT.ASC");
  }
}

// Both in turn, each pass timed: reports rebuild time / bare write time, the
// figure the rebuild is judged by (the goal is at most 1.5).
void BM_RebuildOverBareWrite(benchmark::State& state) {
  Dir();
  QuietTerminal term;
  FixedClock clock;
  Kit kit(term, clock);
  StyleTemplate tpl;
  MessageTable table;
  HeadlineList headlines;
  const NewsConfig config = Config(static_cast<uint8_t>(state.range(0)));
  const auto [ansi, ascii] = BuiltBulletins(config.style);
  using Steady = std::chrono::steady_clock;
  Steady::duration rebuild{}, bare{};
  for (auto _ : state) {
    const auto t0 = Steady::now();
    benchmark::DoNotOptimize(LoadMessageIndex(table, headlines));
    RebuildOutputFiles(tpl, config, true);
    const auto t1 = Steady::now();
    WriteFileBytes("GZT.ANS", ansi);
    WriteFileBytes("GZT.ASC", ascii);
    const auto t2 = Steady::now();
    rebuild += t1 - t0;
    bare += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(rebuild).count() / std::chrono::duration<double>(bare).count();
}

// Style 5 is ThreeDee (the default), 1 Marquis (the most escape sequences).
BENCHMARK(BM_Rebuild)->Arg(5)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWrite)->Arg(5)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareReplace)->Arg(5)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildOverBareWrite)->Arg(5)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
