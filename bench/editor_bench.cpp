// Keystrokes of the editing engine in a 60 KiB text in a 65,521-byte buffer
// (the front end's size), reformatting all of such a text (and of a quarter
// of it, to show how the time grows), block copy and move of 60 KiB,
// replacing every hit of a word over the whole text, keystrokes that make a
// paragraph flow again, and undo and redo of one step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/blocks.h"
#include "editor/commands.h"
#include "editor/engine.h"
#include "editor/find.h"
#include "editor/line_ops.h"
#include "editor/undo.h"
#include "editor/wrap.h"
#include "kit/kit.h"

using namespace gzt;

namespace {

// Keys from a function, so a benchmark can decide each key as it goes.
class BenchTerminal : public Terminal {
 public:
  std::function<KeyWord()> next;
  void Present(const Screen&) override {}
  KeyWord ReadKey() override { return next(); }
  bool KeyPressed() override { return false; }
  void Beep() override {}
};

class BenchClock : public Clock {
 public:
  DateTime Now() override { return {}; }
  void DelayMs(int) override {}
};

constexpr int kCapacity = 65521;
constexpr size_t kTextSize = 60 * 1024;

// Paragraphs of short and long lines of words, separated by empty lines.
std::string SampleText(size_t size = kTextSize) {
  static const char* const words[] = {"news", "board", "caller", "sysop", "message", "the", "of", "a",
                                      "download", "upload", "tonight", "file", "area", "new", "doors"};
  std::string t;
  unsigned seed = 7;
  int inLine = 0, lines = 0;
  while (t.size() < size - 80) {
    seed = seed * 1103515245u + 12345u;
    std::string w = words[(seed >> 16) % 15];
    int target = 35 + static_cast<int>((seed >> 8) % 40);
    if (inLine + static_cast<int>(w.size()) + 1 > target) {
      t += "\r\n";
      inLine = 0;
      if (++lines % 6 == 0) t += "\r\n";
    }
    if (inLine > 0) t += ' ', ++inLine;
    t += w;
    inLine += static_cast<int>(w.size());
  }
  t.resize(size, 'x');
  return t;
}

struct Bench {
  BenchTerminal term;
  BenchClock clock;
  Kit kit{term, clock};
  EditorSettings settings;
  EditorState st;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kCapacity);
  EditorRun run{kit, settings, st};

  explicit Bench(size_t size = kTextSize) : Bench(SampleText(size)) {}
  explicit Bench(const std::string& text) {
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = 0x1A;
    EditorLayout layout;  // the message editor's area, modes and margin
    layout.left = 6;
    layout.top = 7;
    layout.right = 75;
    layout.bottom = 23;
    layout.textAttr = 0x1F;
    layout.controlAttr = 0x4F;
    layout.margin = 73;
    SetUpEditor(settings, st, layout, kCapacity, buffer.data());
  }
  // Moves to a line in the middle of the text, in the area's bottom row.
  void Begin(int line) {
    BeginRun(run);
    for (int i = 1; i < line; ++i) CarryOut(run, {EditCommand::Down, 0});
  }
  // One keystroke as the editing loop handles it.
  void Keystroke() {
    PrepareCommand(run);
    CarryOut(run, ReadCommand(kit, settings.keyTable));
  }
};

void BM_TypeAndBackspace(benchmark::State& state) {
  Bench b;
  b.Begin(b.st.lineCount / 2);
  bool typed = false;
  b.term.next = [&] {
    typed = !typed;
    return typed ? KeyOfChar('x') : key::Backspace;
  };
  for (auto _ : state) b.Keystroke();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeAndBackspace);

void BM_CursorUpAndDownThroughTheText(benchmark::State& state) {
  Bench b;
  b.Begin(1);
  bool down = true;
  b.term.next = [&] {
    if (b.st.currentLine == b.st.lineCount) down = false;
    if (b.st.currentLine == 1) down = true;
    return down ? key::Down : key::Up;
  };
  for (auto _ : state) b.Keystroke();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CursorUpAndDownThroughTheText);

void BM_CursorWordRight(benchmark::State& state) {
  Bench b;
  b.Begin(1);
  b.term.next = [&] { return b.st.currentLine == b.st.lineCount ? key::CtrlPgUp : key::CtrlRight; };
  for (auto _ : state) b.Keystroke();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CursorWordRight);

// Enter splits a line near the start of the text, so nearly all of it
// moves; Backspace at column 1 joins it again.
void BM_EnterAndJoin(benchmark::State& state) {
  Bench b;
  b.Begin(2);
  CarryOut(b.run, {EditCommand::Right, 0});
  CarryOut(b.run, {EditCommand::Right, 0});
  bool enter = false;
  b.term.next = [&] {
    enter = !enter;
    return enter ? key::Enter : key::Backspace;
  };
  for (auto _ : state) b.Keystroke();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EnterAndJoin);

void BM_ReformatAll(benchmark::State& state) {
  int before = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<Bench>(static_cast<size_t>(state.range(0)));
    b->Begin(1);
    before = b->st.lineCount;
    state.ResumeTiming();
    ReformatAll(b->run);
    after = b->st.lineCount;
  }
  state.counters["linesBefore"] = before;
  state.counters["linesAfter"] = after;
}
BENCHMARK(BM_ReformatAll)->Arg(15 * 1024)->Arg(60 * 1024)->Unit(benchmark::kMillisecond);

// The time of ReformatAll at 60 KiB over the time at 15 KiB.
void BM_ReformatAllGrowth(benchmark::State& state) {
  using Steady = std::chrono::steady_clock;
  Steady::duration small{}, large{};
  for (auto _ : state) {
    for (size_t size : {size_t(15 * 1024), size_t(60 * 1024)}) {
      state.PauseTiming();
      auto b = std::make_unique<Bench>(size);
      b->Begin(1);
      state.ResumeTiming();
      const auto t0 = Steady::now();
      ReformatAll(b->run);
      (size == 15 * 1024 ? small : large) += Steady::now() - t0;
    }
  }
  state.counters["ratio"] = std::chrono::duration<double>(large).count() / std::chrono::duration<double>(small).count();
}
BENCHMARK(BM_ReformatAllGrowth)->Unit(benchmark::kMillisecond);

// A text of 60 KiB less a little, and a block of 60 KiB in it: the whole
// text but its first and last lines. Copying needs the room of the block
// again, so the text is halved for the copy.
struct BlockBench : Bench {
  explicit BlockBench(size_t size) : Bench(size) {
    Begin(1);
    StoreLine(run, true);
    st.marks[kBlockBegin] = static_cast<uint16_t>(LineStart(run, 2));
    st.marks[kBlockEnd] = static_cast<uint16_t>(LineStart(run, st.lineCount));
  }
};

void BM_BlockCopy30KiB(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<BlockBench>(30 * 1024);
    state.ResumeTiming();
    CarryOut(b->run, {EditCommand::EndOfText, 0});
    CarryOut(b->run, {EditCommand::BlockCopy, 0});
    benchmark::DoNotOptimize(b->st.textLength);
  }
}
BENCHMARK(BM_BlockCopy30KiB)->Unit(benchmark::kMillisecond);

void BM_BlockMove60KiB(benchmark::State& state) {
  int moved = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<BlockBench>(kTextSize);
    moved = b->st.marks[kBlockEnd] - b->st.marks[kBlockBegin];
    state.ResumeTiming();
    CarryOut(b->run, {EditCommand::StartOfText, 0});
    CarryOut(b->run, {EditCommand::BlockMove, 0});
    benchmark::DoNotOptimize(b->st.textLength);
  }
  state.counters["bytesMoved"] = moved;
}
BENCHMARK(BM_BlockMove60KiB)->Unit(benchmark::kMillisecond);

// Every "the" becomes "THE" and every "of" "OFF" (the text grows), as the
// answer A gives them, from the start of the text.
void BM_ReplaceAll60KiB(benchmark::State& state) {
  int grown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<Bench>();
    b->Begin(1);
    int before = b->st.textLength;
    FindSpec f = MakeFindSpec("of", "n");
    f.replacing = true;
    f.replacement = "OFF";
    state.ResumeTiming();
    RunFind(b->run, f);
    state.PauseTiming();
    grown = b->st.textLength - before;
    state.ResumeTiming();
  }
  state.counters["bytesAdded"] = grown;
}
BENCHMARK(BM_ReplaceAll60KiB)->Unit(benchmark::kMillisecond);

// 60 KiB of paragraphs of twelve lines each, every one wrapped at 73 as
// word wrap leaves them.
std::string WrappedParagraphs() {
  static const char* const words[] = {"news", "board", "caller", "sysop", "message", "the", "of", "a",
                                      "download", "upload", "tonight", "file", "area", "new", "doors"};
  std::string t, line;
  unsigned seed = 11;
  int lines = 0;
  while (t.size() < kTextSize - 200) {
    seed = seed * 1103515245u + 12345u;
    const std::string w = words[(seed >> 16) % 15];
    if (!line.empty() && line.size() + 1 + w.size() > 73) {
      t += line + "\r\n";
      line.clear();
      if (++lines % 12 == 0) t += "\r\n";
    }
    line += (line.empty() ? "" : " ") + w;
  }
  return t + line;
}

// Typing a word at the start of a paragraph in the middle of the text and
// deleting it again: each letter pushes words down the paragraph, or pulls
// them back, as far as the change carries.
void BM_TypingFlowsTheParagraph(benchmark::State& state) {
  Bench b(WrappedParagraphs());
  const int middle = b.st.lineCount / 2;
  int first = middle;
  for (std::string l; ; --first) {  // the first line of the paragraph there
    FetchLine(b.run, first - 1, l);
    if (l.empty()) break;
  }
  b.Begin(first);
  int n = 0;
  b.term.next = [&] { return n++ % 24 < 12 ? KeyOfChar('W') : key::Backspace; };
  // How often the keystroke changed the line below as well.
  long flowed = 0;
  std::string below, after;
  for (auto _ : state) {
    state.PauseTiming();
    FetchLine(b.run, first + 1, below);
    state.ResumeTiming();
    b.Keystroke();
    state.PauseTiming();
    FetchLine(b.run, first + 1, after);
    flowed += below != after;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["flowed %"] = 100.0 * static_cast<double>(flowed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TypingFlowsTheParagraph);

// The worst case: twelve lines of exactly 73 characters in the middle of
// the text. A letter typed at the start pushes a word down through every
// line of the paragraph; Backspace pulls each of them back.
void BM_TypingFlowsAFullParagraph(benchmark::State& state) {
  std::string text = SampleText();
  const std::string full = "aaaaaaaa aaaaaaaa aaaaaaaa aaaaaaaa aaaaaaaa aaaaaaaa bbbbbbbbb bbbbbbbbb";  // 73
  std::string para = "\r\n";
  for (int i = 0; i < 12; ++i) para += full + "\r\n";
  size_t at = text.find("\r\n\r\n", text.size() / 2) + 2;
  text.insert(at, para);
  text.resize(kTextSize);
  Bench b(text);
  int first = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1;
  b.Begin(first);
  bool typed = false;
  b.term.next = [&] {
    typed = !typed;
    return typed ? KeyOfChar('W') : key::Backspace;
  };
  long flowed = 0;
  std::string last;
  for (auto _ : state) {
    b.Keystroke();
    state.PauseTiming();
    FetchLine(b.run, first + 12, last);  // the word pushed through all twelve lines, or nothing
    flowed += typed ? last == "bbbbbbbbb" : last.empty();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rippled through %"] = 100.0 * static_cast<double>(flowed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TypingFlowsAFullParagraph);

// One step undone and done again, in the middle of a 60 KiB text.
void BM_UndoAndRedoOneStep(benchmark::State& state) {
  Bench b;
  b.Begin(b.st.lineCount / 2);
  for (char c : std::string("flowing ")) {
    b.term.next = [c] { return KeyOfChar(static_cast<uint8_t>(c)); };
    b.Keystroke();
  }
  PrepareCommand(b.run);
  bool undo = false;
  b.term.next = [&] {
    undo = !undo;
    return undo ? CtrlKey('U') : KeyOfChar(0x1E);
  };
  for (auto _ : state) b.Keystroke();
  state.SetItemsProcessed(state.iterations());
  state.counters["steps"] = static_cast<double>(UndoSteps(b.st) + RedoSteps(b.st));
}
BENCHMARK(BM_UndoAndRedoOneStep);

}  // namespace

BENCHMARK_MAIN();
