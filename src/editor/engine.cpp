/*
 * Opens, runs and closes an editing session on a text held in a caller's buffer, and saves that
 * buffer or shows an error on request. SetUpEditor brings the text into the form the engine needs.
 * BeginRun then loads the current line into a working copy, the loop alternates PrepareCommand
 * with one command, and EndRun stores the copy back. During a run the buffer can therefore lag
 * behind the line being edited, and the modified flag is worked out afresh before each command.
 */
#include "editor/engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "editor/commands.h"
#include "editor/line_ops.h"
#include "editor/undo.h"
#include "sys/file_writer.h"

namespace gzt {

namespace {

constexpr uint8_t kEof = 0x1A;

// Gives every lone LF (one without a CR before it) a CR, so that a line
// always ends in CR LF; once the text limit leaves no room, a lone LF
// becomes a blank. Done in one pass from the back.
void MakeLineEnds(EditorState& st) {
  uint8_t* b = st.buffer;
  int len = st.textLength - 1;  // text bytes, without the 0x1A
  int lone = 0;
  for (int i = 0; i < len; ++i)
    if (b[i] == 0x0A && (i == 0 || b[i - 1] != 0x0D)) ++lone;
  if (lone == 0) return;
  // Two bytes beyond the text stay free: with capacity 20 and textLength 11, at most 7 CRs go in.
  // The LFs blanked for lack of room are the last ones.
  int room = st.capacity - 2 - st.textLength;
  int convert = lone < room ? lone : (room > 0 ? room : 0);
  int seen = 0;
  for (int i = 0; i < len; ++i)
    if (b[i] == 0x0A && (i == 0 || b[i - 1] != 0x0D) && ++seen > convert) b[i] = ' ';
  int to = len + convert;  // index of the 0x1A after the move
  b[to] = kEof;
  // Each write lands at or above the byte being read, so nothing unread is lost. For a, LF, b the
  // 0x1A goes to index 4, b to 3, LF to 2, CR to 1, and a stays at 0.
  for (int from = len - 1; from >= 0 && to > from; --from) {
    b[--to] = b[from];
    if (b[from] == 0x0A && (from == 0 || b[from - 1] != 0x0D)) b[--to] = 0x0D;
  }
  st.textLength = static_cast<uint16_t>(len + convert + 1);
}

}  // namespace

void SetUpEditor(const EditorSettings& settings, EditorState& st, const EditorLayout& layout, int capacity,
                 uint8_t* buffer) {
  const int left = layout.left, right = layout.right, tabSize = layout.tabSize, maxLines = layout.maxLines;
  int margin = layout.margin;
  st.left = static_cast<uint8_t>(left);
  st.top = static_cast<uint8_t>(layout.top);
  st.right = static_cast<uint8_t>(right);
  st.bottom = static_cast<uint8_t>(layout.bottom);
  st.textAttr = layout.textAttr;
  st.controlAttr = layout.controlAttr;
  st.insertMode = layout.insertMode;
  st.autoIndent = layout.autoIndent;
  st.wordWrap = layout.wordWrap;
  st.tabSize = static_cast<uint8_t>(tabSize < 1 ? 1 : (tabSize > 255 ? 255 : tabSize));
  // At most 254, so that the cursor column, which may be one past the longest line, still fits its
  // uint8_t.
  int maxLen = settings.maxLineLength < 2 ? 2 : (settings.maxLineLength > 254 ? 254 : settings.maxLineLength);
  if (margin == 0) margin = right - left + 1;
  if (margin > maxLen) margin = maxLen;
  if (margin < 1) margin = 1;
  st.margin = static_cast<uint8_t>(margin);
  st.maxLines = static_cast<uint16_t>(maxLines <= 0 || maxLines > 32767 ? 32767 : maxLines);
  st.capacity = static_cast<uint16_t>(capacity);
  st.buffer = buffer;

  // The text must leave the two bytes beyond its limit free, or a long line
  // could not be split on loading without losing text.
  int limit = capacity - 2 < 1 ? 1 : capacity - 2;
  int end = 0;
  for (int i = 0; i < capacity && i < limit; ++i)
    if (buffer[i] == kEof) {
      end = i + 1;
      break;
    }
  if (end <= 1) {
    buffer[0] = kEof;
    end = 1;
  }
  st.textLength = static_cast<uint16_t>(end);
  MakeLineEnds(st);
  int lines = 1;
  // Each LF now follows a CR, so the lines are the CR LF pairs plus one; a text ending in CR LF
  // has an empty last line.
  for (int i = 1; i < st.textLength - 1; ++i)
    if (buffer[i] == 0x0A && buffer[i - 1] == 0x0D) ++lines;
  st.lineCount = static_cast<int16_t>(lines);

  st.modified = false;
  st.topLine = st.currentLine = st.cachedLine = 1;
  st.topLineStart = st.currentLineStart = st.cachedLineStart = 1;
  st.cursorColumn = 1;
  st.columnOffset = 0;
  st.marks = {};
  st.blockHidden = false;
  st.deleted.clear();
  // Block copies and replacements work in these; reserved once, so that
  // editing allocates nothing.
  st.deleted.reserve(st.capacity);
  st.clip.reserve(st.capacity);
  ResetUndo(st);
}

void BeginRun(EditorRun& run) {
  EditorState& st = run.st;
  Screen& screen = run.kit.screen;
  run.savedCursorCol = screen.cursorCol;
  run.savedCursorRow = screen.cursorRow;
  run.savedCursorShape = screen.cursorShape;
  screen.cursorShape = ModeCursor(st);
  st.cachedLine = 1;
  st.cachedLineStart = 1;
  // PrepareCommand recomputes st.modified from this flag, so unsaved changes of an earlier run
  // must be carried in here or they would be forgotten.
  run.changesStored = st.modified;
  run.startedClean = !st.modified;
  run.line.clear();
  run.committedLine.clear();
  // The caller may have changed the text between runs (breaking its long
  // lines to store it): the first step compares it whole.
  NoteTextReplaced(st);
  LoadLine(run, st.currentLine, true);
  run.redrawAll = true;
  if (st.lineCount > st.maxLines) {
    DrawArea(run);
    ReportEditorError(run, kErrLineLimitExceeded);
  }
}

void PrepareCommand(EditorRun& run) {
  EditorState& st = run.st;
  run.ok = true;
  SetCursorColumn(run, st.cursorColumn);
  int width = run.width();
  const int offset = st.columnOffset;
  // Columns offset + 1 to offset + width are in view. With width 80 and offset 0, column 81 makes
  // the offset 1.
  if (st.cursorColumn > st.columnOffset + width) {
    st.columnOffset = static_cast<uint8_t>(st.cursorColumn - width);
    NoteAreaScrolled(run, offset);
    DrawArea(run);
  } else if (st.cursorColumn < st.columnOffset + 1) {
    st.columnOffset = static_cast<uint8_t>(st.cursorColumn - 1);
    NoteAreaScrolled(run, offset);
    DrawArea(run);
  } else if (run.redrawAll) {
    DrawArea(run);
  } else {
    if (run.redrawFromLine > 0) {
      // Lines above the view have no row. With top 3, topLine 10 and redrawFromLine 12, the rows
      // from 5 down are drawn.
      const int from = run.redrawFromLine > st.topLine ? run.redrawFromLine : st.topLine;
      for (int r = st.top + (from - st.topLine); r <= st.bottom; ++r) DrawRow(run, r);
      run.redrawFromLine = 0;
    }
    DrawRow(run, st.top + st.currentLine - st.topLine);
  }
  PlaceCursor(run);
  TrimRight(run.line);
  st.modified = run.changesStored || run.line != run.committedLine;
  RecordUndoStep(run);
  // Undone back to the text the caller has: nothing to keep.
  if (AtCleanText(st)) st.modified = false;
  if (run.settings.statusHook) {
    // The buffer still holds the committed line, so the hook is lent the length with the working
    // line counted: 100 bytes and a line grown from 10 to 12 show as 102. The stored length must
    // return before the buffer is used again.
    uint16_t stored = st.textLength;
    st.textLength = static_cast<uint16_t>(st.textLength + run.line.size() - run.committedLine.size());
    run.settings.statusHook(run.kit, st);
    st.textLength = stored;
  }
}

void EndRun(EditorRun& run) {
  StoreLine(run, true);
  TextChange change;
  // The command that ended the run has not passed through PrepareCommand, so its change may not be
  // an undo step yet and is looked for separately.
  if (AtCleanText(run.st) && !PendingChange(run, change)) run.st.modified = false;
  DrawArea(run);
  Screen& screen = run.kit.screen;
  screen.GotoXY(run.savedCursorCol, run.savedCursorRow);
  screen.cursorShape = run.savedCursorShape;
}

EditCommand RunEditor(Kit& kit, const EditorSettings& settings, EditorState& state) {
  EditorRun run(kit, settings, state);
  BeginRun(run);
  for (;;) {
    PrepareCommand(run);
    ReadResult command = ReadCommand(kit, settings.keyTable);
    if (CarryOut(run, command)) {
      EndRun(run);
      return command.command;
    }
  }
}

int WriteTextFile(EditorState& state, const std::string& fileName) {
  int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 6;
  if (WriteAll(fd, reinterpret_cast<const char*>(state.buffer), state.textLength) != 0) {
    ::close(fd);
    return 7;
  }
  // A close can report a write that failed late, so the modified flag is cleared only once it
  // succeeds.
  if (::close(fd) != 0) return 8;
  state.modified = false;
  return 0;
}

void ShowEditorError(Kit& kit, const EditorSettings& settings, const EditorState&, int code) {
  // Indexed by code - 1, so the order must follow the kErr constants.
  static const char* const kMessages[] = {
      "Edit buffer is full",
      "Line too long, carriage return inserted",
      "Limit on number of lines has been reached",
      "Limit on number of lines has been exceeded",
      "Search text not found",
      "No block marked",
      "No control character goes into a bulletin's message text",
      "Cannot write that file",
      "Cannot read that file",
      "Not a text file (NUL bytes)",
  };
  constexpr int kCount = sizeof kMessages / sizeof kMessages[0];
  std::string text = code >= 1 && code <= kCount ? kMessages[code - 1] : "Unknown error";
  text = text.substr(0, kScreenWidth) + ". Press any key...";
  text.resize(kScreenWidth, ' ');
  int row = settings.messageRow;
  kit.screen.Write(1, row, text, settings.messageAttr);
  // Keys typed ahead are dropped, or one of them would dismiss the message unread.
  kit.FlushKeys();
  kit.ReadKey();
  kit.screen.Write(1, row, std::string(kScreenWidth, ' '), settings.messageAttr);
}

}  // namespace gzt
