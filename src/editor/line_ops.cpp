#include "editor/line_ops.h"

#include <cassert>
#include <cstring>

#include "editor/undo.h"

namespace gzt {

namespace {

constexpr uint8_t kCR = 0x0D, kLF = 0x0A, kEof = 0x1A;

uint8_t* At(EditorState& st, int pos) { return st.buffer + (pos - 1); }

// After a change only lines at or after the current one move, and the top
// line is never after the current line, so it stays a valid anchor.
void ResetCache(EditorState& st) {
  st.cachedLine = st.topLine;
  st.cachedLineStart = st.topLineStart;
}

// Position of the LF of the next CR LF pair at or after pos, or 0 when the
// text ends first.
int NextLineEnd(EditorState& st, int pos) {
  int end = st.textLength;  // the closing 0x1A
  while (pos < end) {
    const void* hit = std::memchr(At(st, pos), kLF, static_cast<size_t>(end - pos));
    if (!hit) return 0;
    int lf = static_cast<int>(static_cast<const uint8_t*>(hit) - st.buffer) + 1;
    if (lf > 1 && *At(st, lf - 1) == kCR) return lf;
    pos = lf + 1;
  }
  return 0;
}

// Start of the line before the one starting at pos (pos > 1).
int PreviousLineStart(EditorState& st, int pos) {
  // The line before ends with the CR LF at pos - 2, pos - 1.
  for (int q = pos - 3; q >= 2; --q)
    if (*At(st, q) == kLF && *At(st, q - 1) == kCR) return q + 1;
  return 1;
}

int BlanksBefore(EditorState& st, int lineStart, int p) {
  int b = 0;
  while (p - b - 1 >= lineStart && *At(st, p - b - 1) == ' ') ++b;
  return b;
}

// The marks follow a change that replaces the bytes [pos, pos + removed)
// by inserted bytes: those after it move, those inside go to its start.
void MoveMarks(EditorState& st, int pos, int removed, int inserted) {
  for (uint16_t& m : st.marks) {
    if (m == 0 || m < pos) continue;
    m = static_cast<uint16_t>(m < pos + removed ? pos : m - removed + inserted);
  }
}

// Opens a gap of delta bytes at pos (delta > 0) or removes -delta bytes
// from pos on (delta < 0); the rest of the text moves, 0x1A included.
void Shift(EditorState& st, int pos, int delta) {
  NoteBufferChange(st, pos, delta < 0 ? -delta : 0, delta > 0 ? delta : 0);
  int from = delta > 0 ? pos : pos - delta;
  std::memmove(At(st, from + delta), At(st, from), static_cast<size_t>(st.textLength - from + 1));
  st.textLength = static_cast<uint16_t>(st.textLength + delta);
  if (delta > 0) MoveMarks(st, pos, 0, delta);
  else MoveMarks(st, pos, -delta, 0);
}

int CountLineEnds(const uint8_t* p, size_t n) {
  int count = 0;
  for (const uint8_t* end = p + n; p < end; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, kLF, static_cast<size_t>(end - p)));
    if (!p) break;
    ++count;
  }
  return count;
}

bool BlockMarked(const EditorState& st) {
  return !st.blockHidden && st.marks[kBlockBegin] != 0 && st.marks[kBlockBegin] < st.marks[kBlockEnd];
}

void Changed(EditorRun& run) {
  run.st.modified = true;
  run.changesStored = true;
  ResetCache(run.st);
  // The block's marks may have moved under rows that are not drawn again.
  if (BlockMarked(run.st)) run.redrawAll = true;
}

// The line end itself, without checks: at p, after dropping the b blanks
// before it.
void PutBreak(EditorRun& run, int p, int b) {
  EditorState& st = run.st;
  int at = p - b;
  NoteBufferChange(st, at, b, 2);
  // Move the text from p on to follow the new CR LF.
  std::memmove(At(st, at + 2), At(st, p), static_cast<size_t>(st.textLength - p + 1));
  *At(st, at) = kCR;
  *At(st, at + 1) = kLF;
  st.textLength = static_cast<uint16_t>(st.textLength + 2 - b);
  MoveMarks(st, at, b, 2);
  ++st.lineCount;
  Changed(run);
}

// Splits an over-long line at the rightmost blank up to limit, or before
// column limit. The line end may use the two bytes the buffer keeps beyond
// the text limit; when those are taken too, the split moves left to a place
// whose blanks make room for it. Only when there is no such place is the
// split refused. Text is never lost.
bool SplitAt(EditorRun& run, int start, int limit) {
  EditorState& st = run.st;
  int k = limit;
  for (int c = limit; c >= 2; --c)
    if (*At(st, start + c - 1) == ' ') {
      k = c;
      break;
    }
  int room = st.capacity - st.textLength;  // bytes free in the buffer
  int b = BlanksBefore(st, start, start + k - 1);
  if (2 - b > room) {
    k = 0;
    for (int c = limit; c >= 2 && k == 0; --c)
      if (2 - BlanksBefore(st, start, start + c - 1) <= room) k = c;
    if (k == 0) return false;
    b = BlanksBefore(st, start, start + k - 1);
  }
  PutBreak(run, start + k - 1, b);
  return true;
}

}  // namespace

void ReportEditorError(EditorRun& run, int code) {
  if (run.settings.errorHook) run.settings.errorHook(run.kit, run.settings, run.st, code);
}

int LineStart(EditorRun& run, int n) {
  EditorState& st = run.st;
  if (n <= 1) return 1;
  int line = st.cachedLine, pos = st.cachedLineStart;
  if (line < 1 || line > st.lineCount || pos < 1 || pos > st.textLength) line = 1, pos = 1;
  while (line < n) {
    int lf = NextLineEnd(st, pos);
    if (lf == 0) break;
    pos = lf + 1;
    ++line;
  }
  while (line > n) {
    pos = PreviousLineStart(st, pos);
    --line;
  }
  st.cachedLine = static_cast<int16_t>(line);
  st.cachedLineStart = static_cast<uint16_t>(pos);
  return pos;
}

int LineLength(EditorRun& run, int n) {
  EditorState& st = run.st;
  if (n > st.lineCount || n < 1) return 0;
  int start = LineStart(run, n);
  int lf = NextLineEnd(st, start);
  return (lf ? lf - 1 : st.textLength) - start;
}

void FetchLine(EditorRun& run, int n, std::string& out) {
  out.clear();
  int len = LineLength(run, n);
  if (len == 0) return;
  if (len > kMaxLineString) len = kMaxLineString;
  out.assign(reinterpret_cast<const char*>(At(run.st, LineStart(run, n))), static_cast<size_t>(len));
}

bool HasRoom(EditorRun& run, int n) {
  const EditorState& st = run.st;
  int pending = static_cast<int>(run.line.size()) - static_cast<int>(run.committedLine.size());
  if (st.textLength + 2 + pending + n <= st.capacity) return true;
  ReportEditorError(run, kErrBufferFull);
  return false;
}

void TrimRight(std::string& s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  s.resize(n);
}

void StoreLine(EditorRun& run, bool trim) {
  if (trim) TrimRight(run.line);
  if (run.line == run.committedLine) return;
  EditorState& st = run.st;
  int oldLen = static_cast<int>(run.committedLine.size());
  int newLen = static_cast<int>(run.line.size());
  int delta = newLen - oldLen;
  // Every growth was checked for room before the line string grew.
  assert(st.textLength + delta <= st.capacity);
  if (st.textLength + delta > st.capacity) return;
  NoteBufferChange(st, st.currentLineStart, oldLen, newLen);
  if (delta != 0) Shift(st, st.currentLineStart + (delta > 0 ? oldLen : newLen), delta);
  std::memcpy(At(st, st.currentLineStart), run.line.data(), static_cast<size_t>(newLen));
  run.committedLine = run.line;
  Changed(run);
}

void InsertBreak(EditorRun& run, int n, int k) {
  EditorState& st = run.st;
  if (st.lineCount >= st.maxLines) {
    ReportEditorError(run, kErrLineLimitReached);
    run.ok = false;
    return;
  }
  int start = LineStart(run, n);
  int p = start + k - 1;
  int b = BlanksBefore(st, start, p);
  if (!HasRoom(run, 2 - b)) {
    run.ok = false;
    return;
  }
  PutBreak(run, p, b);
  // Split at its start, the whole line moves down; else what follows it.
  NoteLinesMoved(run, k <= 1 ? n : n + 1, 1);
}

bool SplitLongLine(EditorRun& run, int n, int limit) {
  if (LineLength(run, n) <= limit) return true;
  if (!SplitAt(run, LineStart(run, n), limit)) return false;
  ReportEditorError(run, kErrLineSplit);
  run.redrawAll = true;
  return true;
}

bool LoadLine(EditorRun& run, int n, bool strict) {
  EditorState& st = run.st;
  int start = LineStart(run, n);
  int len = LineLength(run, n);
  int limit = strict && !run.looseLoad ? run.maxLineLength() : kMaxLineString;
  if (len > limit) {
    // The split of a loaded line is not a line the user adds, so the line
    // limit does not hold it back: without it the line could not be edited.
    if (!SplitAt(run, start, limit)) {
      // No room for a line end: the split is put off. A line the line
      // string can hold is entered whole; a longer one is not entered.
      if (len > kMaxLineString) return false;
      ReportEditorError(run, kErrBufferFull);
    } else {
      ReportEditorError(run, kErrLineSplit);
      run.redrawAll = true;
      len = LineLength(run, n);
    }
  }
  st.currentLine = static_cast<int16_t>(n);
  st.currentLineStart = static_cast<uint16_t>(start);
  run.line.assign(reinterpret_cast<const char*>(At(st, start)), static_cast<size_t>(len));
  run.committedLine = run.line;
  run.restoreColumn = st.cursorColumn;
  st.modified = run.changesStored;
  return true;
}

bool GoToLine(EditorRun& run, int n, bool strict) {
  EditorState& st = run.st;
  if (n > st.lineCount) n = st.lineCount;
  if (n < 1) n = 1;
  StoreLine(run, strict);
  int d = 0;
  if (n < st.topLine) d = n - st.topLine;
  else if (n > st.topLine + run.h()) d = n - (st.topLine + run.h());
  if (d != 0) ScrollBy(run, d);
  if (LoadLine(run, n, strict)) return true;
  // No room to split the line: stay where we were, in view.
  ReportEditorError(run, kErrBufferFull);
  if (st.currentLine < st.topLine || st.currentLine > st.topLine + run.h())
    SetTopLine(run, st.currentLine < st.topLine ? st.currentLine : st.currentLine - run.h());
  return false;
}

void ScrollBy(EditorRun& run, int d) {
  EditorState& st = run.st;
  int rows = run.h() + 1;
  int dist = d < 0 ? -d : d;
  bool move = !run.redrawAll && dist < rows;
  if (move) run.kit.screen.Scroll(st.left, st.top, st.right, st.bottom, d, st.textAttr);
  st.topLineStart = static_cast<uint16_t>(LineStart(run, st.topLine + d));
  st.topLine = static_cast<int16_t>(st.topLine + d);
  if (!move) {
    run.redrawAll = true;
    return;
  }
  if (d > 0)
    for (int r = st.bottom - d + 1; r <= st.bottom; ++r) DrawRow(run, r);
  else
    for (int r = st.top; r < st.top + dist; ++r) DrawRow(run, r);
}

void SetTopLine(EditorRun& run, int n) {
  EditorState& st = run.st;
  if (n > st.lineCount) n = st.lineCount;
  if (n < 1) n = 1;
  StoreLine(run, true);
  const int d = n - st.topLine;
  if (!run.redrawAll && d != 0 && (d < 0 ? -d : d) <= run.h())
    run.kit.screen.NoteMove(st.left, st.top, st.right, st.bottom, -d, 0);
  st.topLineStart = static_cast<uint16_t>(LineStart(run, n));
  st.topLine = static_cast<int16_t>(n);
  run.redrawAll = true;
}

void DeleteLineAt(EditorRun& run, int n) {
  EditorState& st = run.st;
  if (n >= st.lineCount) return;
  int start = LineStart(run, n);
  int len = LineLength(run, n);
  Shift(st, start, -(len + 2));
  --st.lineCount;
  Changed(run);
  NoteLinesMoved(run, n + 1, -1);
}

void JoinWithBlank(EditorRun& run, int n) {
  EditorState& st = run.st;
  if (n < 2 || n > st.lineCount) return;
  int start = LineStart(run, n);
  NoteBufferChange(st, start - 2, 2, 1);
  *At(st, start - 2) = ' ';
  Shift(st, start - 1, -1);
  --st.lineCount;
  Changed(run);
  NoteLinesMoved(run, n + 1, -1);
}

void JoinWithPrevious(EditorRun& run, int n) {
  EditorState& st = run.st;
  if (n < 2 || n > st.lineCount) return;
  int start = LineStart(run, n);
  Shift(st, start - 2, -2);
  --st.lineCount;
  Changed(run);
  NoteLinesMoved(run, n + 1, -1);
}

int CursorPosition(EditorRun& run) {
  int len = static_cast<int>(run.committedLine.size());
  int col = run.st.cursorColumn - 1;
  return run.st.currentLineStart + (col < len ? col : len);
}

void InsertBytes(EditorRun& run, int pos, const uint8_t* bytes, int n) {
  if (n <= 0) return;
  EditorState& st = run.st;
  Shift(st, pos, n);
  std::memcpy(At(st, pos), bytes, static_cast<size_t>(n));
  st.lineCount = static_cast<int16_t>(st.lineCount + CountLineEnds(bytes, static_cast<size_t>(n)));
  Changed(run);
}

void RemoveBytes(EditorRun& run, int pos, int n) {
  if (n <= 0) return;
  EditorState& st = run.st;
  st.lineCount = static_cast<int16_t>(st.lineCount - CountLineEnds(At(st, pos), static_cast<size_t>(n)));
  Shift(st, pos, -n);
  Changed(run);
}

void ReplaceBytes(EditorRun& run, int pos, int n, const uint8_t* bytes, int m) {
  EditorState& st = run.st;
  int delta = m - n;
  int from = pos + n;
  NoteBufferChange(st, pos, n, m);
  std::memmove(At(st, from + delta), At(st, from), static_cast<size_t>(st.textLength - from + 1));
  st.textLength = static_cast<uint16_t>(st.textLength + delta);
  std::memcpy(At(st, pos), bytes, static_cast<size_t>(m));
  MoveMarks(st, pos, n, m);
  Changed(run);
}

void ReplaceTextFrom(EditorRun& run, int pos, const uint8_t* bytes, int n) {
  EditorState& st = run.st;
  NoteBufferChange(st, pos, st.textLength - pos, n);
  std::memcpy(At(st, pos), bytes, static_cast<size_t>(n));
  *At(st, pos + n) = kEof;
  st.textLength = static_cast<uint16_t>(pos + n);
  Changed(run);
}

void ReplaceRange(EditorRun& run, int pos, int n, const uint8_t* bytes, int m) {
  EditorState& st = run.st;
  // A line starting at or before pos keeps its number and start: the
  // nearest such of the lines the state knows is the anchor afterwards.
  int anchorLine = 1, anchorStart = 1;
  const int known[][2] = {{st.topLine, st.topLineStart},
                          {st.currentLine, st.currentLineStart},
                          {st.cachedLine, st.cachedLineStart}};
  for (const auto& k : known)
    if (k[1] <= pos && k[1] > anchorStart && k[0] >= 1 && k[0] <= st.lineCount) anchorLine = k[0], anchorStart = k[1];
  int lines = CountLineEnds(bytes, static_cast<size_t>(m)) - CountLineEnds(At(st, pos), static_cast<size_t>(n));
  ReplaceBytes(run, pos, n, bytes, m);
  st.lineCount = static_cast<int16_t>(st.lineCount + lines);
  st.cachedLine = static_cast<int16_t>(anchorLine);
  st.cachedLineStart = static_cast<uint16_t>(anchorStart);
}

int LinesBefore(const EditorState& st, int pos) {
  return CountLineEnds(st.buffer, static_cast<size_t>(pos - 1));
}

int MoveCursorTo(EditorRun& run, int pos) {
  EditorState& st = run.st;
  int oldTop = st.topLine, oldRow = st.currentLine - st.topLine;
  // A long line split on entering it moves what follows; the tracked mark
  // says where the place went, so a second round lands on it.
  for (int round = 0; round < 3; ++round) {
    if (pos < 1) pos = 1;
    if (pos > st.textLength) pos = st.textLength;
    int n = 1 + LinesBefore(st, pos);
    int start = pos;
    while (start > 1 && !(*At(st, start - 1) == kLF && start > 2 && *At(st, start - 2) == kCR)) --start;
    int top = n >= oldTop && n <= oldTop + run.h() && oldTop <= st.lineCount ? oldTop : n - oldRow;
    if (top < 1) top = 1;
    if (top > n) top = n;
    st.cachedLine = static_cast<int16_t>(n);
    st.cachedLineStart = static_cast<uint16_t>(start);
    st.topLineStart = static_cast<uint16_t>(LineStart(run, top));
    st.topLine = static_cast<int16_t>(top);
    int col = pos - start + 1;
    st.cursorColumn = static_cast<uint8_t>(col > run.maxLineLength() + 1 ? run.maxLineLength() + 1 : col);
    st.marks[kTracked] = static_cast<uint16_t>(pos);
    bool entered = false;
    // A line too long to split for want of room cannot be entered: the one
    // before it can (lines that short are never split).
    for (int m = n; m >= 1 && !entered; --m) {
      entered = LoadLine(run, m, true);
      if (!entered && m - 1 < st.topLine) {
        st.topLine = static_cast<int16_t>(m - 1 < 1 ? 1 : m - 1);
        st.topLineStart = static_cast<uint16_t>(LineStart(run, st.topLine));
      }
    }
    int tracked = st.marks[kTracked];
    st.marks[kTracked] = 0;
    run.redrawAll = true;
    if (tracked == pos) break;
    pos = tracked;
  }
  run.restoreColumn = st.cursorColumn;
  return pos;
}

int IndentOf(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return i == s.size() ? 0 : static_cast<int>(i);
}

void NoteLinesMoved(EditorRun& run, int n, int by) {
  const EditorState& st = run.st;
  const int from = st.top + n - st.topLine;  // where line n stood
  const int top = by > 0 ? from : from + by;
  if (run.redrawAll || top < st.top || top >= st.bottom) return;
  run.kit.screen.NoteMove(st.left, top, st.right, st.bottom, by, 0);
}

void NoteLineShifted(EditorRun& run, int col, int by) {
  const EditorState& st = run.st;
  const int x = st.left + col - 1 - st.columnOffset, row = st.top + st.currentLine - st.topLine;
  if (run.redrawAll || x < st.left || x >= st.right) return;
  run.kit.screen.NoteShift(row, x, st.right, by);
}

void NoteAreaScrolled(EditorRun& run, int offset) {
  const EditorState& st = run.st;
  if (run.redrawAll || offset == st.columnOffset) return;
  run.kit.screen.NoteMove(st.left, st.top, st.right, st.bottom, 0, offset - st.columnOffset);
}

void DrawRow(EditorRun& run, int row) {
  EditorState& st = run.st;
  Screen& screen = run.kit.screen;
  int n = st.topLine + (row - st.top);
  const uint8_t* text = nullptr;
  int len = 0, start = 0;
  if (n == st.currentLine) {
    text = reinterpret_cast<const uint8_t*>(run.line.data());
    len = static_cast<int>(run.line.size());
    start = st.currentLineStart;
  } else if (n <= st.lineCount) {
    len = LineLength(run, n);
    start = LineStart(run, n);
    text = At(st, start);
  }
  bool showControls = st.controlAttr != st.textAttr;
  // The characters of the line inside the block (or the asked-about hit)
  // are shown in the block colour: columns [from, to) of the line.
  int from = 0, to = 0;
  int begin = run.highlightBegin, end = run.highlightEnd;
  if (begin == 0 && BlockShown(st)) begin = st.marks[kBlockBegin], end = st.marks[kBlockEnd];
  if (begin != 0 && len > 0) {
    // Trailing blanks of the line string are about to go: they show as
    // the blanks past the end of a line do.
    int shown = len;
    if (n == st.currentLine)
      while (shown > 0 && text[shown - 1] == ' ') --shown;
    from = begin - start < 0 ? 0 : begin - start;
    to = end - start > shown ? shown : end - start;
  }
  int width = run.width();
  for (int x = 0; x < width; ++x) {
    int i = st.columnOffset + x;
    Cell c{' ', st.textAttr};
    if (i < len) {
      c.ch = text[i];
      if (c.ch < 32 && showControls) c = Cell{static_cast<uint8_t>(c.ch + 64), st.controlAttr};
      else if (i >= from && i < to) c.attr = run.settings.blockAttr;
    }
    screen.Put(st.left + x, row, c);
  }
}

bool BlockShown(const EditorState& st) { return BlockMarked(st); }

void DrawArea(EditorRun& run) {
  for (int r = run.st.top; r <= run.st.bottom; ++r) DrawRow(run, r);
  run.redrawAll = false;
  run.redrawFromLine = 0;
}

void PlaceCursor(EditorRun& run) {
  const EditorState& st = run.st;
  run.kit.screen.GotoXY(st.left + st.cursorColumn - 1 - st.columnOffset, st.top + st.currentLine - st.topLine);
}

CursorShape ModeCursor(const EditorState& st) { return st.insertMode ? CursorShape::Tall : CursorShape::Normal; }

}  // namespace gzt
