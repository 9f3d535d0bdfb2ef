#include "editor/wrap.h"

#include "editor/commands.h"
#include "editor/line_ops.h"

namespace gzt {

void SplitPoint(const char* s, int len, int m, int& firstLength, int& restStart) {
  if (len <= m) {
    firstLength = restStart = len;
    return;
  }
  auto blank = [&](int i) { return s[i - 1] == ' '; };  // 1-based
  int i = m;
  while (i <= len && !blank(i)) ++i;
  if (i > len) i = len;
  while (i > 0 && blank(i)) --i;
  if (i > m) {
    // The word at the margin runs past it: break before that word, or cut
    // a word longer than the margin at the margin.
    while (i > 0 && !blank(i)) --i;
    if (i == 0)
      i = m;
    else
      while (i > 0 && blank(i)) --i;
  }
  int r = i;
  while (r < len && s[r] == ' ') ++r;
  firstLength = i;
  restStart = r;
}

void SplitAtMargin(const std::string& s, int m, std::string& first, std::string& rest) {
  int i = 0, r = 0;
  SplitPoint(s.data(), static_cast<int>(s.size()), m, i, r);
  rest.assign(s, static_cast<size_t>(r), std::string::npos);
  first.assign(s, 0, static_cast<size_t>(i));
}

void WrapCurrentLine(EditorRun& run, bool strict) {
  EditorState& st = run.st;
  if (st.lineCount >= st.maxLines) {
    ReportEditorError(run, kErrLineLimitReached);
    run.ok = false;
    return;
  }
  std::string& copy = run.scratch;
  copy = run.line;
  SplitAtMargin(copy, st.margin, run.line, run.rest);
  if (st.autoIndent) run.rest.insert(0, static_cast<size_t>(IndentOf(run.line)), ' ');
  if (run.rest.size() > static_cast<size_t>(kMaxLineString)) run.rest.resize(kMaxLineString);
  int newColumn = static_cast<int>(run.rest.size()) - (static_cast<int>(copy.size()) - st.cursorColumn);
  if (newColumn < 1) newColumn = 1;
  if (newColumn > run.maxLineLength() + 1) newColumn = run.maxLineLength() + 1;

  // Room for the whole result: the first part, the line end and the rest as
  // they will stand in the buffer. Checking only after the rest has left the
  // buffer would let the text outgrow it.
  size_t restKept = run.rest.size();
  while (restKept > 0 && run.rest[restKept - 1] == ' ') --restKept;
  int grown = static_cast<int>(run.line.size()) + 2 + static_cast<int>(restKept) -
              static_cast<int>(run.committedLine.size());
  if (st.textLength + 2 + grown > st.capacity) {
    ReportEditorError(run, kErrBufferFull);
    run.ok = false;
    run.line = copy;
    StoreLine(run, true);
    return;
  }

  StoreLine(run, true);
  DrawRow(run, st.top + st.currentLine - st.topLine);
  InsertBreak(run, st.currentLine, static_cast<int>(run.line.size()) + 1);
  if (run.ok && GoToLine(run, st.currentLine + 1, strict)) {
    run.line = run.rest;
    StoreLine(run, true);
    st.columnOffset = 0;
    st.cursorColumn = static_cast<uint8_t>(newColumn);
    run.restoreColumn = newColumn;
  } else {
    run.line = copy;
    StoreLine(run, true);
  }
}

void WrapBehindCursor(EditorRun& run) {
  EditorState& st = run.st;
  int column = st.cursorColumn, line = st.currentLine;
  SplitAtMargin(run.line, st.margin, run.scratch, run.rest);
  bool follows = column - 1 > static_cast<int>(run.scratch.size());  // the cursor is in the part that moves
  WrapCurrentLine(run, true);
  if (follows || st.currentLine == line) return;
  GoToLine(run, line);
  SetCursorColumn(run, column);
  run.restoreColumn = st.cursorColumn;
}

void ReformatParagraph(EditorRun& run) {
  EditorState& st = run.st;
  StoreLine(run, true);
  if (run.line.empty()) {
    GoToLine(run, st.currentLine + 1);
    return;
  }
  uint16_t savedMaxLines = st.maxLines;
  st.maxLines = 32767;
  auto tooLong = [&] { return run.line.size() > st.margin; };
  while (st.currentLine < st.lineCount && run.ok) {
    while (tooLong() && run.ok) WrapCurrentLine(run, false);
    if (run.ok) run.ok = LineLength(run, st.currentLine + 1) > 0;
    if (!run.ok) break;
    // The joined line must fit the line string. Were it split again on
    // loading, the split would undo the join and the pass would never end,
    // so a long next line gives up only its first part.
    int fit = kMaxLineString - static_cast<int>(run.line.size()) - 1;
    if (!SplitLongLine(run, st.currentLine + 1, fit)) {
      run.ok = false;
      break;
    }
    // One blank takes the place of the line end.
    size_t p = run.line.size() + 1;  // 0-based index of the first joined byte
    StoreLine(run, false);
    JoinWithBlank(run, st.currentLine + 1);
    LoadLine(run, st.currentLine, false);
    while (run.line.size() > p && run.line[p] == ' ') run.line.erase(p, 1);
    TrimRight(run.line);
  }
  run.ok = true;
  while (tooLong() && run.ok) WrapCurrentLine(run, false);
  st.maxLines = savedMaxLines;
  run.redrawAll = true;
  GoToLine(run, st.currentLine + 1);
  int column = st.currentLine == st.lineCount ? static_cast<int>(run.line.size()) + 1 : 1;
  SetCursorColumn(run, column);
  run.restoreColumn = st.cursorColumn;
}

void ReformatAll(EditorRun& run) {
  EditorState& st = run.st;
  if (st.textLength == 1) return;
  CarryOut(run, {EditCommand::StartOfText, 0});
  while (st.currentLine < st.lineCount) {
    int before = st.currentLine, lines = st.lineCount;
    ReformatParagraph(run);
    // A line that cannot be entered for want of room stops the pass.
    if (st.currentLine <= before && st.lineCount == lines) break;
  }
}

}  // namespace gzt
