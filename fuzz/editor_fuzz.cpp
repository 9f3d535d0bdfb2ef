// libFuzzer target for the memo editing engine: random key sequences on
// random texts in small buffers and areas. After every command it checks
// the text's form, the line bookkeeping, the cursor and view, the screen
// against an independent drawing of the text, and that the text's bytes
// changed only as the command may change them. At the end, undo all the way
// must give the text as it was set up, byte for byte, and redo all the way
// the text as the keys left it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/commands.h"
#include "editor/engine.h"
#include "editor/line_ops.h"
#include "editor/store_wrap.h"
#include "editor/undo.h"
#include "term/test_terminal.h"
#include "support/crlf_lines.h"

using namespace gzt;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}
#define CHECK(cond) \
  do {              \
    if (!(cond)) Fail(#cond); \
  } while (0)

struct Input {
  const uint8_t* data;
  size_t size, pos = 0;
  uint8_t Next() { return pos < size ? data[pos++] : 0; }
  bool Done() const { return pos >= size; }
};

// The text as it stands with the line string in place of its line.
std::string Effective(const EditorRun& run) {
  const EditorState& st = run.st;
  std::string t(reinterpret_cast<const char*>(st.buffer), st.textLength - 1u);
  t.replace(st.currentLineStart - 1u, run.committedLine.size(), run.line);
  return t;
}

// Bytes that carry text: no blanks (the engine may drop and add them) and
// no line ends.
std::string Content(const std::string& t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (t[i] != ' ') out += t[i];
  }
  return out;
}

size_t CommonPrefix(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// b is a with at most one byte inserted, removed or replaced.
bool OneEdit(const std::string& a, const std::string& b) {
  if (a == b) return true;
  size_t p = CommonPrefix(a, b);
  if (b.size() == a.size() + 1) return a.compare(p, std::string::npos, b, p + 1, std::string::npos) == 0;
  if (a.size() == b.size() + 1) return a.compare(p + 1, std::string::npos, b, p, std::string::npos) == 0;
  if (a.size() == b.size()) return a.compare(p + 1, std::string::npos, b, p + 1, std::string::npos) == 0;
  return false;
}

// b is a with one run of bytes (maybe none) removed.
bool OneCut(const std::string& a, const std::string& b) {
  if (b.size() > a.size()) return false;
  size_t p = CommonPrefix(a, b);
  size_t tail = b.size() - p;
  return a.compare(a.size() - tail, tail, b, p, tail) == 0;
}

int StartOf(const std::string& bufferText, int n) {
  int line = 1;
  for (size_t i = 0; line < n && i < bufferText.size(); ++i)
    if (bufferText[i] == '\n' && i > 0 && bufferText[i - 1] == '\r') {
      ++line;
      if (line == n) return static_cast<int>(i) + 2;
    }
  return 1;
}

void CheckScreen(const EditorRun& run, const std::vector<std::string>& lines) {
  const EditorState& st = run.st;
  const Screen& s = run.kit.screen;
  bool controls = st.controlAttr != st.textAttr;
  // The block is shown by buffer position: a line's characters from its
  // start in the buffer (the current line's as they stand in the line string).
  const std::string raw(reinterpret_cast<const char*>(st.buffer), st.textLength - 1u);
  bool block = BlockShown(st);
  for (int r = st.top; r <= st.bottom; ++r) {
    size_t n = static_cast<size_t>(st.topLine + (r - st.top));
    const std::string empty;
    const std::string& text = n <= lines.size() ? lines[n - 1] : empty;
    int start = static_cast<int>(n) == st.currentLine ? st.currentLineStart : StartOf(raw, static_cast<int>(n));
    for (int x = 0; x < st.right - st.left + 1; ++x) {
      size_t i = static_cast<size_t>(st.columnOffset + x);
      Cell want{' ', st.textAttr};
      if (i < text.size()) {
        want.ch = static_cast<uint8_t>(text[i]);
        int pos = start + static_cast<int>(i);
        if (want.ch < 32 && controls) want = Cell{static_cast<uint8_t>(want.ch + 64), st.controlAttr};
        else if (block && pos >= st.marks[kBlockBegin] && pos < st.marks[kBlockEnd]) want.attr = run.settings.blockAttr;
      }
      if (!(s.At(st.left + x, r) == want) && std::getenv("EDITOR_FUZZ_TRACE"))
        std::fprintf(stderr, "cell %d,%d is %02x/%02x, wanted %02x/%02x (line %zu from %d, block %d-%d)\n", st.left + x, r,
                     s.At(st.left + x, r).ch, s.At(st.left + x, r).attr, want.ch, want.attr, n, start,
                     st.marks[kBlockBegin], st.marks[kBlockEnd]);
      CHECK(s.At(st.left + x, r) == want);
    }
  }
  CHECK(s.cursorCol == st.left + st.cursorColumn - 1 - st.columnOffset);
  CHECK(s.cursorRow == st.top + st.currentLine - st.topLine);
}

// The form of the buffer and the bookkeeping of the state.
void CheckState(const EditorRun& run) {
  const EditorState& st = run.st;
  CHECK(st.textLength >= 1 && st.textLength <= st.capacity);
  CHECK(st.buffer[st.textLength - 1] == 0x1A);
  std::string raw(reinterpret_cast<const char*>(st.buffer), st.textLength - 1u);
  CHECK(raw.find('\x1A') == std::string::npos);
  int pairs = 0;
  for (size_t i = 1; i < raw.size(); ++i)
    if (raw[i] == '\n' && raw[i - 1] == '\r') ++pairs;
  CHECK(st.lineCount == 1 + pairs);
  CHECK(st.currentLine >= 1 && st.currentLine <= st.lineCount);
  CHECK(st.topLine >= 1 && st.topLine <= st.currentLine && st.currentLine <= st.topLine + (st.bottom - st.top));
  CHECK(st.topLineStart == StartOf(raw, st.topLine));
  CHECK(st.currentLineStart == StartOf(raw, st.currentLine));
  CHECK(raw.compare(st.currentLineStart - 1u, run.committedLine.size(), run.committedLine) == 0);
  size_t end = st.currentLineStart - 1u + run.committedLine.size();
  CHECK(end == raw.size() || raw.compare(end, 2, "\r\n") == 0);
  CHECK(run.line.size() <= 255);
  CHECK(st.cursorColumn >= 1 && st.cursorColumn <= run.maxLineLength() + 1);
  CHECK(st.cursorColumn > st.columnOffset && st.cursorColumn <= st.columnOffset + (st.right - st.left + 1));
}

enum class Kind { Keeps, Types, DeletesOne, Cuts, Undoes, Inserts, Moves, Replaces, History };

Kind KindOf(EditCommand c) {
  switch (c) {
    case EditCommand::TypeChar:
    case EditCommand::ControlChar: return Kind::Types;
    case EditCommand::Backspace:
    case EditCommand::DeleteChar: return Kind::DeletesOne;
    case EditCommand::DeleteToEnd:
    case EditCommand::DeleteLine:
    case EditCommand::DeleteWordRight: return Kind::Cuts;
    case EditCommand::Undo: return Kind::Undoes;
    case EditCommand::BlockDelete:
    case EditCommand::DeleteToLineStart: return Kind::Cuts;
    case EditCommand::BlockCopy: return Kind::Inserts;
    case EditCommand::UndoChange:
    case EditCommand::RedoChange: return Kind::History;
    case EditCommand::BlockMove: return Kind::Moves;
    case EditCommand::Replace:
    case EditCommand::FindAgain: return Kind::Replaces;
    default: return Kind::Keeps;
  }
}

// Keys the input bytes pick from: every bound key, typing, and a few keys
// nothing is bound to.
const KeyWord kKeys[] = {
    key::Enter, key::Esc, key::Tab, key::Backspace, key::CtrlBackspace, key::Home, key::End, key::Left,
    key::Right, key::Up, key::Down, key::PgUp, key::PgDn, key::Ins, key::Del, key::CtrlLeft, key::CtrlRight,
    key::CtrlHome, key::CtrlEnd, key::CtrlPgUp, key::CtrlPgDn, key::AltR, key::F1, key::F5,
    CtrlKey('A'), CtrlKey('B'), CtrlKey('C'), CtrlKey('D'), CtrlKey('E'), CtrlKey('F'), CtrlKey('G'),
    CtrlKey('O'), CtrlKey('P'), CtrlKey('Q'), CtrlKey('R'), CtrlKey('S'), CtrlKey('T'), CtrlKey('V'),
    CtrlKey('W'), CtrlKey('X'), CtrlKey('Y'), CtrlKey('Z'), CtrlKey('J'), CtrlKey('N'),
    KeyOfChar('a'), KeyOfChar('b'), KeyOfChar('c'), KeyOfChar(' '), KeyOfChar(' '), KeyOfChar('L'),
    KeyOfChar('d'), KeyOfChar('y'), KeyOfChar('w'), KeyOfChar('i'), KeyOfChar('x'), KeyOfChar('e'),
    KeyOfChar('r'), KeyOfChar('s'), MakeKey(0, 0xE9), KeyOfChar('z'),
    // Blocks, find, replace and undo, and the answers their questions take.
    CtrlKey('K'), CtrlKey('K'), CtrlKey('L'), CtrlKey('U'), KeyOfChar('k'), KeyOfChar('v'), KeyOfChar('h'),
    KeyOfChar('f'), KeyOfChar('u'), KeyOfChar('g'), KeyOfChar('n'), KeyOfChar('q'), KeyOfChar('A'),
    KeyOfChar('Y'), KeyOfChar('N'), KeyOfChar('W'), KeyOfChar('B'), key::Enter, key::Enter,
    // Redo, the numbered places and the line-start delete.
    KeyOfChar(0x1E), CtrlKey('U'), KeyOfChar('3'), KeyOfChar('7'), key::Del, key::Backspace,
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  TestTerminal term;
  TestClock clock;
  Kit kit(term, clock);
  EditorSettings settings;
  std::vector<int> errors;
  settings.errorHook = [&](Kit&, const EditorSettings&, const EditorState&, int code) { errors.push_back(code); };
  // Files are not the fuzzer's to write or read.
  BindKey(settings.keyTable, EditCommand::None, 2, CtrlKey('K'), KeyOfChar('W'));
  BindKey(settings.keyTable, EditCommand::None, 2, CtrlKey('K'), KeyOfChar('R'));
  uint8_t tune = in.Next();
  if (tune & 0x80) settings.maxLineLength = 8 + tune % 247;

  int capacity = 3 + (in.Next() | (in.Next() << 8)) % 1200;
  uint8_t flags = in.Next();
  int margin = in.Next() % 140;
  int tabSize = in.Next() % 20;
  int maxLines = (flags & 0x10) ? in.Next() % 12 : 0;
  int left = 1 + in.Next() % 60;
  int right = left + in.Next() % (81 - left);
  int top = 1 + in.Next() % 20;
  int bottom = top + in.Next() % (26 - top);
  TextAttr textAttr = 0x1F, controlAttr = (flags & 0x20) ? 0x1F : 0x4F;

  // The starting text: letters, blanks, line ends of both kinds, controls,
  // long runs, rarely an early 0x1A.
  std::vector<uint8_t> buffer(static_cast<size_t>(capacity), 0xEE);
  size_t textBytes = in.Next() % 64, n = 0;
  auto put = [&](uint8_t b) {
    if (n < buffer.size()) buffer[n++] = b;
  };
  for (size_t i = 0; i < textBytes && !in.Done(); ++i) {
    uint8_t b = in.Next();
    switch (b & 7) {
      case 0: case 1: case 2: put(static_cast<uint8_t>('a' + b % 5)); break;
      case 3: put(' '); break;
      case 4: put('\r'); put('\n'); break;
      case 5: for (int r = in.Next(); r > 0; --r) put(b & 8 ? 'x' : (r % 9 ? 'y' : ' ')); break;
      case 6: put(b & 8 ? '\n' : (b & 16 ? '\r' : 0x01)); break;
      case 7: put(b & 8 ? 0x1A : 0xFF); break;
    }
  }
  if (n < buffer.size() && !(flags & 0x40)) buffer[n] = 0x1A;

  EditorState st;
  EditorLayout layout;
  layout.left = left;
  layout.top = top;
  layout.right = right;
  layout.bottom = bottom;
  layout.textAttr = textAttr;
  layout.controlAttr = controlAttr;
  layout.insertMode = flags & 1;
  layout.autoIndent = flags & 2;
  layout.wordWrap = flags & 4;
  layout.tabSize = tabSize;
  layout.margin = margin;
  layout.maxLines = maxLines;
  SetUpEditor(settings, st, layout, capacity, buffer.data());
  const std::string original(reinterpret_cast<const char*>(st.buffer), st.textLength - 1u);
  while (!in.Done()) term.Push(kKeys[in.Next() % kKeyCount]);

  if (std::getenv("EDITOR_FUZZ_TRACE"))
    std::fprintf(stderr, "area %d,%d-%d,%d margin %d max %d flags %x maxLen %d\n", left, top, right, bottom, st.margin,
                 st.maxLines, flags, settings.maxLineLength);
  EditorRun run(kit, settings, st);
  BeginRun(run);
  bool checkLast = false;
  Kind kind = Kind::Keeps;
  std::string before, committed;
  int length = 0;
  try {
    for (;;) {
      PrepareCommand(run);
      CheckState(run);
      std::string text = Effective(run);
      CheckScreen(run, CrLfLines(text));
      std::string content = Content(text);
      int now = st.textLength + static_cast<int>(run.line.size()) - static_cast<int>(run.committedLine.size());
      if (checkLast) {
        switch (kind) {
          case Kind::Keeps: CHECK(content == before); break;
          case Kind::Types: CHECK(OneEdit(before, content)); break;
          case Kind::DeletesOne: CHECK(OneEdit(before, content) && content.size() <= before.size()); break;
          case Kind::Cuts: CHECK(OneCut(before, content)); break;
          case Kind::Undoes: CHECK(content == committed); break;
          case Kind::Inserts: CHECK(OneCut(content, before)); break;
          case Kind::Moves: {
            std::string a = before, b = content;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            CHECK(a == b);
            break;
          }
          case Kind::Replaces: break;  // any number of hits replaced
          case Kind::History: break;   // a text as it was at some command
        }
        // The text stays within its limit, except that splitting a long
        // line may borrow the two bytes kept beyond it; undo may go back to
        // what the buffer holds.
        bool split = false;
        for (int e : errors) split |= e == kErrLineSplit;
        bool restored = (kind == Kind::Undoes && now == st.textLength) || kind == Kind::History;
        CHECK(now <= capacity - 2 || (now <= capacity && (split || restored || now <= length)));
      }
      before = content;
      committed = Content(std::string(reinterpret_cast<const char*>(st.buffer), st.textLength - 1u));
      length = now;
      errors.clear();
      ReadResult command = ReadCommand(kit, settings.keyTable);
      if (std::getenv("EDITOR_FUZZ_TRACE"))
        std::fprintf(stderr, "cmd %d ch %d | line %d/%d top %d col %d len %d text %d cap %d\n",
                     static_cast<int>(command.command), command.ch, st.currentLine, st.lineCount, st.topLine,
                     st.cursorColumn, static_cast<int>(run.line.size()), st.textLength, capacity);
      kind = KindOf(command.command);
      checkLast = true;
      if (CarryOut(run, command)) {
        // Editing ends; a new run goes on with the same state, as a caller's
        // loop does.
        EndRun(run);
        CheckState(run);
        CHECK(Content(Effective(run)) == before);
        // A caller storing the text breaks its long lines first.
        int width = 1 + (before.size() + static_cast<size_t>(st.cursorColumn)) % 90;
        if (WrapLongLines(st, width)) {
          std::string stored(reinterpret_cast<const char*>(st.buffer), st.textLength - 1u);
          CHECK(st.buffer[st.textLength - 1] == 0x1A);
          for (const std::string& l : CrLfLines(stored)) CHECK(l.size() <= static_cast<size_t>(width));
          CHECK(Content(stored) == before);
        }
        BeginRun(run);
        kind = Kind::Keeps;
      }
    }
  } catch (const KeyScriptExhausted&) {
  }
  EndRun(run);
  CheckState(run);
  CHECK(run.line == run.committedLine);

  // Undo all the way, then redo all the way. The history is bounded, so
  // the original comes back only while nothing was dropped.
  // The first text comes back whole unless old steps were dropped, or
  // every line of it is too long for the line string (one must be split for
  // the cursor to stand anywhere).
  bool fits = false;
  for (const std::string& l : CrLfLines(original)) fits |= l.size() <= 255;
  const bool whole = !st.undo.dropped && fits;
  settings.errorHook = nullptr;
  BeginRun(run);
  PrepareCommand(run);  // entering the line may split it: that is a step too
  const std::string final = Effective(run);
  const size_t steps = UndoSteps(st) + RedoSteps(st), doneAtEnd = UndoSteps(st);
  if (std::getenv("EDITOR_FUZZ_TRACE")) std::fprintf(stderr, "undo %zu steps\n", steps);
  // Without a line the cursor can stand on, the first text cannot be
  // entered unchanged: the undo then stops one step short of it.
  const size_t stopAt = fits ? 0 : 1;
  while (UndoSteps(st) > stopAt) {
    UndoCommand(run, 0);
    // Every state but the first was one the engine had prepared (its line
    // trimmed, split if too long): preparing it again changes nothing.
    if (UndoSteps(st) == 0) break;
    PrepareCommand(run);
    if (UndoSteps(st) + RedoSteps(st) != steps) Fail("a state undone to changed when prepared");
    CheckState(run);
  }
  CHECK(RedoSteps(st) + stopAt == steps || steps == 0);
  if (whole && Effective(run) != original && std::getenv("EDITOR_FUZZ_TRACE")) {
    const std::string now = Effective(run);
    size_t d = CommonPrefix(original, now);
    std::fprintf(stderr, "original %zu bytes, now %zu, first difference at %zu: %02x / %02x\n", original.size(),
                 now.size(), d, d < original.size() ? static_cast<uint8_t>(original[d]) : 0,
                 d < now.size() ? static_cast<uint8_t>(now[d]) : 0);
    for (const UndoStep& u : st.undo.steps)
      std::fprintf(stderr, "step at %u: -[%s] +[%s]\n", u.pos, u.removed.c_str(), u.inserted.c_str());
  }
  if (whole) CHECK(Effective(run) == original);
  bool first = stopAt == 0;
  while (UndoSteps(st) < doneAtEnd) {
    if (!first) {
      PrepareCommand(run);
      if (UndoSteps(st) + RedoSteps(st) != steps) {
        if (std::getenv("EDITOR_FUZZ_TRACE"))
          for (const UndoStep& u : st.undo.steps)
            std::fprintf(stderr, "step at %u: -%zu +%zu, line %d col %d -> line %d col %d\n", u.pos, u.removed.size(),
                         u.inserted.size(), u.before.line, u.before.column, u.after.line, u.after.column);
        Fail("a state redone to changed when prepared");
      }
      CheckState(run);
    }
    first = false;
    RedoCommand(run, 0);
  }
  if (Effective(run) != final && std::getenv("EDITOR_FUZZ_TRACE")) {
    const std::string now = Effective(run);
    size_t d = CommonPrefix(final, now);
    std::fprintf(stderr, "final %zu bytes, now %zu, first difference at %zu\n", final.size(), now.size(), d);
    for (const UndoStep& u : st.undo.steps)
      std::fprintf(stderr, "step at %u: -%zu +%zu, line %d col %d -> line %d col %d\n", u.pos, u.removed.size(),
                   u.inserted.size(), u.before.line, u.before.column, u.after.line, u.after.column);
  }
  CHECK(Effective(run) == final);
  PrepareCommand(run);
  CheckState(run);
  EndRun(run);
  return 0;
}
