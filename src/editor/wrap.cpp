#include "editor/wrap.h"

#include <algorithm>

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
    const int offset = st.columnOffset;
    st.columnOffset = 0;
    NoteAreaScrolled(run, offset);
    st.cursorColumn = static_cast<uint8_t>(newColumn);
    run.restoreColumn = newColumn;
  } else {
    run.line = copy;
    StoreLine(run, true);
  }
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

namespace {

// The end of the line starting at start of the n text bytes: its CR LF, or n.
int LineEnd(const char* text, int n, int start) {
  int end = start;
  while (end < n && !(text[end] == '\r' && end + 1 < n && text[end + 1] == '\n')) ++end;
  return end;
}

void TrimBlanks(std::string& s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  s.resize(n);
}

// One paragraph, the lines from start up to end (the end of its last line),
// joined and broken again at the margin, as ReformatParagraph does it line
// by line: the first line loses its trailing blanks, each further line its
// leading ones and joins with one blank, and every line longer than the
// margin is wrapped (its rest indented like it under auto-indent). The
// lines go to out, each followed by CR LF.
void ReformatLines(const char* text, int start, int end, int margin, bool autoIndent, std::string& cur,
                   std::string& rest, std::string& out) {
  auto wrap = [&] {
    while (static_cast<int>(cur.size()) > margin) {
      int first = 0, restStart = 0;
      SplitPoint(cur.data(), static_cast<int>(cur.size()), margin, first, restStart);
      int indent = 0;
      if (autoIndent) {
        while (indent < first && cur[static_cast<size_t>(indent)] == ' ') ++indent;
        if (indent == first) indent = 0;
      }
      out.append(cur, 0, static_cast<size_t>(first));
      out += "\r\n";
      rest.assign(static_cast<size_t>(indent), ' ');
      rest.append(cur, static_cast<size_t>(restStart), std::string::npos);
      if (rest.size() > static_cast<size_t>(kMaxLineString)) rest.resize(kMaxLineString);
      TrimBlanks(rest);
      cur.swap(rest);
    }
  };
  int lineEnd = LineEnd(text, end, start);
  cur.assign(text + start, static_cast<size_t>(lineEnd - start));
  TrimBlanks(cur);
  while (lineEnd < end) {
    wrap();
    int next = lineEnd + 2;
    lineEnd = LineEnd(text, end, next);
    while (next < lineEnd && text[next] == ' ') ++next;
    cur += ' ';
    cur.append(text + next, static_cast<size_t>(lineEnd - next));
    TrimBlanks(cur);
  }
  wrap();
  out += cur;
  out += "\r\n";
}

// ReformatAll in one pass over the text, written back at once, from the
// start of the text with the line string stored. Taken only where the
// pass line by line could meet no limit: no line the pass enters is split,
// the text stays well within the buffer and the line limit, and no block
// is marked (its marks would have to follow every join). False, with
// nothing changed, otherwise.
bool ReformatAllAtOnce(EditorRun& run) {
  EditorState& st = run.st;
  const int margin = st.margin, maxLen = run.maxLineLength();
  if (margin > maxLen || st.marks[kBlockBegin] != 0 || st.marks[kBlockEnd] != 0) return false;
  const char* text = reinterpret_cast<const char*>(st.buffer);
  const int n = st.textLength - 1;
  for (int start = 0;; start += 2) {
    int end = LineEnd(text, n, start);
    if (end - start > maxLen || end - start > kMaxLineString - 1 - margin) return false;
    if (end >= n) break;
    start = end;
  }

  std::string& out = st.clip;
  out.clear();
  // The line strings serve as the paragraph's working lines.
  std::string& cur = run.scratch;
  std::string& rest = run.rest;
  size_t largest = 0;  // the longest the text can grow to on the way
  int cursorLine = 0, cursorColumn = 1;  // the cursor's line (0-based) and column at the end
  int outLines = 0;
  bool endsOnLastLine = false;
  int start = 0, end = LineEnd(text, n, 0);
  while (end < n) {  // not on the last line
    bool blanks = true;
    for (int k = start; k < end && blanks; ++k) blanks = text[k] == ' ';
    if (blanks) {
      // An empty line (or one of blanks, which the pass empties) only
      // moves the cursor down.
      out += "\r\n";
      ++outLines;
      start = end + 2;
      end = LineEnd(text, n, start);
      continue;
    }
    // The paragraph: this line and every following one that is not empty.
    int paraEnd = end;
    while (paraEnd < n && LineEnd(text, n, paraEnd + 2) > paraEnd + 2) paraEnd = LineEnd(text, n, paraEnd + 2);
    size_t outStart = out.size();
    ReformatLines(text, start, paraEnd, margin, st.autoIndent, cur, rest, out);
    size_t outPara = out.size() - outStart;
    largest = std::max(largest, outStart + outPara + static_cast<size_t>(n + 2 - start));
    for (size_t k = outStart; k < out.size(); ++k) outLines += out[k] == '\n';
    if (paraEnd >= n) {
      // The paragraph ends the text: the cursor after its last character.
      out.resize(out.size() - 2);
      --outLines;
      size_t lastStart = out.rfind("\r\n");
      lastStart = lastStart == std::string::npos ? 0 : lastStart + 2;
      cursorLine = outLines;
      cursorColumn = static_cast<int>(out.size() - lastStart) + 1;
      endsOnLastLine = true;
      break;
    }
    start = paraEnd + 2;
    end = LineEnd(text, n, start);
    cursorColumn = end >= n ? end - start + 1 : 1;
  }
  if (!endsOnLastLine) {
    // The line the pass stops on stays as it is.
    out.append(text + start, static_cast<size_t>(end - start));
    cursorLine = outLines;
  }
  const int lineTotal = outLines + 1;
  if (largest + 2 * kMaxLineString + 3 > st.capacity || out.size() + 3 > st.capacity ||
      st.lineCount + lineTotal >= 32767)
    return false;

  if (out.size() != static_cast<size_t>(n) || out.compare(0, out.size(), text, static_cast<size_t>(n)) != 0)
    ReplaceTextFrom(run, 1, reinterpret_cast<const uint8_t*>(out.data()), static_cast<int>(out.size()));
  st.lineCount = static_cast<int16_t>(lineTotal);
  // The cursor went down line by line, so the view followed it to the
  // bottom row once it left the first screenful.
  const int line = cursorLine + 1;
  const int top = line - run.h() < 1 ? 1 : line - run.h();
  st.cachedLine = 1;
  st.cachedLineStart = 1;
  st.topLineStart = static_cast<uint16_t>(LineStart(run, top));
  st.topLine = static_cast<int16_t>(top);
  st.cursorColumn = static_cast<uint8_t>(cursorColumn > maxLen + 1 ? maxLen + 1 : cursorColumn);
  LoadLine(run, line, true);
  run.redrawAll = true;
  return true;
}

}  // namespace

void ReformatAll(EditorRun& run) {
  EditorState& st = run.st;
  if (st.textLength == 1) return;
  CarryOut(run, {EditCommand::StartOfText, 0});
  if (ReformatAllAtOnce(run)) return;
  while (st.currentLine < st.lineCount) {
    int before = st.currentLine, lines = st.lineCount;
    ReformatParagraph(run);
    // A line that cannot be entered for want of room stops the pass.
    if (st.currentLine <= before && st.lineCount == lines) break;
  }
}

}  // namespace gzt
