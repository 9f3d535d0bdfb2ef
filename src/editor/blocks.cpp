#include "editor/blocks.h"

#include "editor/line_ops.h"

namespace gzt {

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

int LineEndsIn(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// The block's bytes, or false (with a message) when none is marked.
bool TakeBlock(EditorRun& run, std::string& into) {
  EditorState& st = run.st;
  if (!BlockShown(st)) {
    ReportEditorError(run, kErrNoBlock);
    return false;
  }
  int begin = st.marks[kBlockBegin], end = st.marks[kBlockEnd];
  into.assign(reinterpret_cast<const char*>(st.buffer + begin - 1), static_cast<size_t>(end - begin));
  return true;
}

// Room in the buffer and under the line limit for bytes holding lines more
// line ends; a full buffer is reported.
bool RoomFor(EditorRun& run, size_t bytes, int lines) {
  const EditorState& st = run.st;
  if (st.textLength + bytes + 2 <= st.capacity && st.lineCount + lines <= st.maxLines) return true;
  ReportEditorError(run, kErrBufferFull);
  return false;
}

void Mark(EditorState& st, int begin, int end) {
  st.marks[kBlockBegin] = static_cast<uint16_t>(begin);
  st.marks[kBlockEnd] = static_cast<uint16_t>(end);
  st.blockHidden = false;
}

void SetMark(EditorRun& run, size_t which) {
  StoreLine(run, true);
  run.st.marks[which] = static_cast<uint16_t>(CursorPosition(run));
  run.st.blockHidden = false;
  run.redrawAll = true;
}

}  // namespace

void MarkBlockBegin(EditorRun& run, uint8_t) { SetMark(run, kBlockBegin); }
void MarkBlockEnd(EditorRun& run, uint8_t) { SetMark(run, kBlockEnd); }

void ToggleBlockShown(EditorRun& run, uint8_t) {
  run.st.blockHidden = !run.st.blockHidden;
  run.redrawAll = true;
}

void CopyBlock(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  std::string& clip = st.clip;
  if (!TakeBlock(run, clip) || !RoomFor(run, clip.size(), LineEndsIn(clip))) return;
  int pos = CursorPosition(run);
  InsertBytes(run, pos, Bytes(clip), static_cast<int>(clip.size()));
  Mark(st, pos, pos + static_cast<int>(clip.size()));
  MoveCursorTo(run, pos);
}

void MoveBlock(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  std::string& clip = st.clip;
  if (!TakeBlock(run, clip)) return;
  int begin = st.marks[kBlockBegin], end = st.marks[kBlockEnd];
  int pos = CursorPosition(run);
  if (pos >= begin && pos <= end) return;  // into itself: the text stays as it is
  int n = static_cast<int>(clip.size());
  RemoveBytes(run, begin, n);
  if (pos > begin) pos -= n;
  InsertBytes(run, pos, Bytes(clip), n);
  Mark(st, pos, pos + n);
  MoveCursorTo(run, pos);
}

void DeleteBlock(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  if (!TakeBlock(run, st.deleted)) return;
  st.lineDeleted = false;
  int begin = st.marks[kBlockBegin];
  st.marks[kTracked] = static_cast<uint16_t>(CursorPosition(run));
  RemoveBytes(run, begin, static_cast<int>(st.deleted.size()));
  int pos = st.marks[kTracked];
  st.marks[kTracked] = 0;
  st.marks[kBlockBegin] = st.marks[kBlockEnd] = 0;
  MoveCursorTo(run, pos);
}

void KeepDeletedLine(EditorRun& run) {
  run.st.deleted = run.line;
  run.st.lineDeleted = true;
}

void UndoDelete(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  std::string& text = st.deleted;
  if (text.empty() && !st.lineDeleted) return;
  if (st.lineDeleted) {
    // ^Y on the last line only empties it: the text goes back into it.
    bool intoEmptyLast = st.currentLine == st.lineCount && run.line.empty();
    if (!intoEmptyLast) text += "\r\n";
    if (!RoomFor(run, text.size(), intoEmptyLast ? 0 : 1)) {
      if (!intoEmptyLast) text.resize(text.size() - 2);
      return;
    }
    int pos = st.currentLineStart;
    InsertBytes(run, pos, Bytes(text), static_cast<int>(text.size()));
    st.cursorColumn = 1;
    MoveCursorTo(run, pos);
  } else {
    if (!RoomFor(run, text.size(), LineEndsIn(text))) return;
    int pos = CursorPosition(run);
    InsertBytes(run, pos, Bytes(text), static_cast<int>(text.size()));
    Mark(st, pos, pos + static_cast<int>(text.size()));
    MoveCursorTo(run, pos);
  }
  text.clear();
  st.lineDeleted = false;
}

}  // namespace gzt
