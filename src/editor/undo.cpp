// The history holds, besides its steps, one copy of the text as it stood at
// the last command (at most the buffer's capacity, 64 KiB). The steps hold
// at most kUndoMaxBytes bytes of text and kUndoMaxSteps steps, so the whole
// history stays under 64 KiB + 512 KiB + 8192 step records (about 100 bytes
// each): well under 1.5 MiB.
#include "editor/undo.h"

#include <algorithm>
#include <climits>

#include "editor/commands.h"
#include "editor/line_ops.h"

namespace gzt {

namespace {

constexpr uint32_t kAll = UINT32_MAX;

// The typing groups: a run of one of these commands, each going on where the
// last left off, is one step.
uint8_t GroupOf(EditCommand c) {
  switch (c) {
    case EditCommand::TypeChar:
    case EditCommand::ControlChar: return 1;
    case EditCommand::Backspace: return 2;
    case EditCommand::DeleteChar: return 3;
    default: return 0;
  }
}

int TextBytes(const EditorState& st) { return st.textLength - 1; }

// The difference between shadow and buffer is the line string's alone: it
// lies within the current line.
void PendingLineOnly(const EditorRun& run) {
  EditorState& st = run.st;
  UndoHistory& u = st.undo;
  if (run.line == run.committedLine) {
    u.sameHead = u.sameTail = kAll;
    return;
  }
  u.sameHead = st.currentLineStart - 1u;
  u.sameTail = static_cast<uint32_t>(TextBytes(st) - (st.currentLineStart - 1 + static_cast<int>(run.committedLine.size())));
}

void DropOldest(UndoHistory& u) {
  const UndoStep& s = u.steps.front();
  u.bytes -= s.removed.size() + s.inserted.size();
  u.steps.pop_front();
  if (u.done > 0) --u.done;
  u.dropped = true;
  if (u.cleanAt == 0) u.cleanKnown = false;
  else --u.cleanAt;
}

// Two changes one after the other, the second touching or overlapping what
// the first inserted, as one change.
bool MergeInto(UndoStep& a, const UndoStep& b) {
  const size_t p = a.pos, i1 = a.inserted.size(), q = b.pos, r2 = b.removed.size();
  if (q > p + i1 || q + r2 < p) return false;
  std::string removed, inserted;
  if (q < p) removed.append(b.removed, 0, p - q);
  removed += a.removed;
  if (q + r2 > p + i1) removed.append(b.removed, p + i1 - q, std::string::npos);
  if (p < q) inserted.append(a.inserted, 0, q - p);
  inserted += b.inserted;
  if (p + i1 > q + r2) inserted.append(a.inserted, q + r2 - p, std::string::npos);
  a.pos = static_cast<uint32_t>(std::min(p, q));
  a.removed.swap(removed);
  a.inserted.swap(inserted);
  a.after = b.after;
  return true;
}

// Puts the cursor and the view back to a place of the history, on the text
// as it stood there. Lines there were short enough to be entered, so no
// line is split on the way.
void GoToPlace(EditorRun& run, const EditPlace& place) {
  EditorState& st = run.st;
  const int h = run.h();
  int line = std::clamp<int>(place.line, 1, st.lineCount);
  int top = std::clamp<int>(place.topLine, std::max(1, line - h), line);
  // The cache is a valid anchor after a change (ReplaceRange leaves it so).
  st.topLineStart = static_cast<uint16_t>(LineStart(run, top));
  st.topLine = static_cast<int16_t>(top);
  st.cursorColumn = place.column;
  SetCursorColumn(run, place.column);
  // The line is entered whole, as it was there. Only the text as loaded may
  // hold a line too long for the line string: the cursor then goes to the
  // nearest line that is not, and only when there is none is it split.
  auto fits = [&](int n) { return LineLength(run, n) <= kMaxLineString; };
  if (!fits(line)) {
    int other = 0;
    for (int d = 1; other == 0 && (line - d >= 1 || line + d <= st.lineCount); ++d) {
      if (line + d <= st.lineCount && fits(line + d)) other = line + d;
      else if (line - d >= 1 && fits(line - d)) other = line - d;
    }
    if (other != 0) {
      line = other;
      if (line < top) top = line;
      if (line > top + h) top = line - h;
      st.topLineStart = static_cast<uint16_t>(LineStart(run, top));
      st.topLine = static_cast<int16_t>(top);
    }
  }
  const bool loose = run.looseLoad;
  run.looseLoad = true;
  while (!LoadLine(run, line, true) && line > 1) --line;
  run.looseLoad = loose;
  if (st.currentLine < st.topLine) {
    st.topLine = st.currentLine;
    st.topLineStart = st.currentLineStart;
  }
  run.redrawAll = true;
}

// Replaces bytes [pos, pos + n) of the text by s, the line string stored.
void Apply(EditorRun& run, uint32_t pos, size_t n, const std::string& s) {
  EditorState& st = run.st;
  ReplaceRange(run, static_cast<int>(pos) + 1, static_cast<int>(n), reinterpret_cast<const uint8_t*>(s.data()),
               static_cast<int>(s.size()));
  st.undo.shadow.replace(pos, n, s);
  st.undo.sameHead = st.undo.sameTail = kAll;
  st.undo.groupOpen = false;
}

}  // namespace

void ResetUndo(EditorState& st) {
  UndoHistory& u = st.undo;
  u.steps.clear();
  u.done = 0;
  u.bytes = 0;
  u.shadow.reserve(st.capacity);
  u.shadow.assign(reinterpret_cast<const char*>(st.buffer), static_cast<size_t>(TextBytes(st)));
  u.sameHead = u.sameTail = kAll;
  u.place = CurrentPlace(st);
  u.groupOpen = false;
  u.dropped = false;
  u.cleanAt = 0;
  u.cleanKnown = true;
}

bool AtCleanText(const EditorState& st) { return st.undo.cleanKnown && st.undo.cleanAt == st.undo.done; }

void NoteBufferChange(EditorState& st, int pos, int removed, int inserted) {
  (void)inserted;
  UndoHistory& u = st.undo;
  const int before = pos - 1;
  const int after = TextBytes(st) - (before + removed);
  if (before >= 0 && static_cast<uint32_t>(before) < u.sameHead) u.sameHead = static_cast<uint32_t>(before);
  if (before < 0) u.sameHead = 0;
  const uint32_t tail = after > 0 ? static_cast<uint32_t>(after) : 0u;
  if (tail < u.sameTail) u.sameTail = tail;
}

void NoteTextReplaced(EditorState& st) { st.undo.sameHead = st.undo.sameTail = 0; }

void AppendEffective(const EditorRun& run, int from, int to, std::string& out) {
  const EditorState& st = run.st;
  const char* buf = reinterpret_cast<const char*>(st.buffer);
  const int start = st.currentLineStart - 1, len = static_cast<int>(run.line.size());
  const int shift = static_cast<int>(run.committedLine.size()) - len;
  // Before the line, the line string, after it.
  if (from < start) out.append(buf + from, static_cast<size_t>(std::min(to, start) - from));
  const int a = std::max(from, start), b = std::min(to, start + len);
  if (a < b) out.append(run.line, static_cast<size_t>(a - start), static_cast<size_t>(b - a));
  const int c = std::max(from, start + len);
  if (c < to) out.append(buf + c + shift, static_cast<size_t>(to - c));
}

char EffectiveByte(const EditorRun& run, int i) {
  const EditorState& st = run.st;
  const int start = st.currentLineStart - 1;
  if (i < start) return static_cast<char>(st.buffer[i]);
  const int len = static_cast<int>(run.line.size());
  if (i < start + len) return run.line[static_cast<size_t>(i - start)];
  return static_cast<char>(st.buffer[i - len + static_cast<int>(run.committedLine.size())]);
}

bool PendingChange(const EditorRun& run, TextChange& c) {
  const EditorState& st = run.st;
  const UndoHistory& u = st.undo;
  const int oldLen = static_cast<int>(u.shadow.size());
  const int newLen = TextBytes(st) + static_cast<int>(run.line.size()) - static_cast<int>(run.committedLine.size());
  long head = u.sameHead, tail = u.sameTail;
  if (run.line != run.committedLine) {
    head = std::min<long>(head, st.currentLineStart - 1);
    tail = std::min<long>(tail, TextBytes(st) - (st.currentLineStart - 1 + static_cast<long>(run.committedLine.size())));
  }
  head = std::min<long>({head, oldLen, newLen});
  tail = std::max<long>(0, std::min<long>({tail, oldLen - head, newLen - head}));
  int h = static_cast<int>(head), oldEnd = oldLen - static_cast<int>(tail), newEnd = newLen - static_cast<int>(tail);
  const char* old = u.shadow.data();
  if (run.line == run.committedLine) {
    // The buffer is the text: compared directly.
    const char* now = reinterpret_cast<const char*>(st.buffer);
    while (h < oldEnd && h < newEnd && old[h] == now[h]) ++h;
    while (oldEnd > h && newEnd > h && old[oldEnd - 1] == now[newEnd - 1]) --oldEnd, --newEnd;
  } else {
    while (h < oldEnd && h < newEnd && old[h] == EffectiveByte(run, h)) ++h;
    while (oldEnd > h && newEnd > h && old[oldEnd - 1] == EffectiveByte(run, newEnd - 1)) --oldEnd, --newEnd;
  }
  c = {h, oldEnd, newEnd, oldLen, newLen};
  return h != oldEnd || h != newEnd;
}

EditPlace CurrentPlace(const EditorState& st) { return {st.currentLine, st.topLine, st.cursorColumn}; }

void RecordUndoStep(EditorRun& run) {
  EditorState& st = run.st;
  UndoHistory& u = st.undo;
  TextChange c;
  const EditPlace now = CurrentPlace(st);
  const uint8_t group = GroupOf(run.lastCommand);
  const bool markClean = run.startedClean;
  run.startedClean = false;
  if (!PendingChange(run, c)) {
    if (markClean) u.cleanAt = u.done, u.cleanKnown = true;
    PendingLineOnly(run);
    // A command that changed nothing (a cursor move) ends a typing group.
    if (run.lastCommand != EditCommand::None) u.groupOpen = false;
    u.place = now;
    return;
  }
  UndoStep step;
  step.pos = static_cast<uint32_t>(c.head);
  step.removed = u.shadow.substr(static_cast<size_t>(c.head), static_cast<size_t>(c.oldEnd - c.head));
  AppendEffective(run, c.head, c.newEnd, step.inserted);
  step.before = u.place;
  step.after = now;
  step.group = group;
  u.shadow.replace(step.pos, step.removed.size(), step.inserted);
  PendingLineOnly(run);
  u.place = now;

  // What was undone can no longer be redone.
  if (u.cleanKnown && u.cleanAt > u.done) u.cleanKnown = false;
  while (u.steps.size() > u.done) {
    u.bytes -= u.steps.back().removed.size() + u.steps.back().inserted.size();
    u.steps.pop_back();
  }
  bool merged = false;
  // The text the caller has stays a state of its own, never merged away.
  const bool cleanHere = u.cleanKnown && u.cleanAt == u.done;
  if (group != 0 && u.groupOpen && !cleanHere && !u.steps.empty() && u.steps.back().group == group) {
    UndoStep& last = u.steps.back();
    const size_t was = last.removed.size() + last.inserted.size();
    merged = MergeInto(last, step);
    if (merged) u.bytes = u.bytes - was + last.removed.size() + last.inserted.size();
  }
  if (!merged) {
    u.bytes += step.removed.size() + step.inserted.size();
    u.steps.push_back(std::move(step));
    u.done = u.steps.size();
  }
  // A run that began on the caller's text, changed since by the caller (a
  // save breaks long lines before it writes): the caller has the text after
  // this step. Only the text as loaded comes before its first step (a line
  // split on entering it).
  if (markClean && !(u.steps.size() == 1 && !u.dropped)) u.cleanAt = u.done, u.cleanKnown = true;
  u.groupOpen = group != 0;
  while (u.steps.size() > 1 && (u.bytes > kUndoMaxBytes || u.steps.size() > kUndoMaxSteps)) DropOldest(u);
}

void UndoCommand(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  UndoHistory& u = st.undo;
  if (u.done == 0) {
    run.kit.Beep();
    return;
  }
  StoreLine(run, false);
  const UndoStep& s = u.steps[u.done - 1];
  Apply(run, s.pos, s.inserted.size(), s.removed);
  --u.done;
  GoToPlace(run, s.before);
  u.place = CurrentPlace(st);
}

void RedoCommand(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  UndoHistory& u = st.undo;
  if (u.done == u.steps.size()) {
    run.kit.Beep();
    return;
  }
  StoreLine(run, false);
  const UndoStep& s = u.steps[u.done];
  Apply(run, s.pos, s.removed.size(), s.inserted);
  ++u.done;
  GoToPlace(run, s.after);
  u.place = CurrentPlace(st);
}

size_t UndoSteps(const EditorState& st) { return st.undo.done; }
size_t RedoSteps(const EditorState& st) { return st.undo.steps.size() - st.undo.done; }

}  // namespace gzt
