#include "editor/reflow.h"

#include <algorithm>
#include <string>

#include "editor/commands.h"
#include "editor/line_ops.h"
#include "editor/undo.h"
#include "editor/wrap.h"

namespace gzt {

namespace {

// The text as it stands: the buffer with the line string in place of its
// line. Positions are 0-based, lines 1-based.
struct Text {
  EditorRun& run;
  int Delta() const { return static_cast<int>(run.line.size()) - static_cast<int>(run.committedLine.size()); }
  int Start(int n) const { return LineStart(run, n) - 1 + (n > run.st.currentLine ? Delta() : 0); }
  int Length(int n) const {
    return n == run.st.currentLine ? static_cast<int>(run.line.size()) : LineLength(run, n);
  }
  void Line(int n, std::string& out) const {
    if (n == run.st.currentLine) out = run.line;
    else FetchLine(run, n, out);
    TrimRight(out);
  }
  // The line holding position x.
  int LineOf(int x) const {
    const EditorState& st = run.st;
    const int cs = Start(st.currentLine);
    if (x >= cs && x <= cs + Length(st.currentLine)) return st.currentLine;
    const int pos = x < cs ? x : x - Delta();
    return 1 + LinesBefore(st, pos + 1);
  }
};

int LeadingBlanks(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return static_cast<int>(i);
}

int FirstWordLength(const char* s, int n) {
  int i = 0;
  while (i < n && s[i] == ' ') ++i;
  int j = i;
  while (j < n && s[j] != ' ' && s[j] != '\r') ++j;
  return j - i;
}

struct Flow {
  Text text;
  TextChange change;  // where the text differs from the shadow, kept up to date
  std::string a, b;   // working lines
};

// A line that goes on in the paragraph of the line before: not empty, not
// blank, and indented as its continuation lines are.
bool Continues(const std::string& s, int indent) {
  const int lead = LeadingBlanks(s);
  return !s.empty() && lead < static_cast<int>(s.size()) && lead == indent;
}

bool NextContinues(Flow& f, int n, int indent) {
  if (n >= f.text.run.st.lineCount) return false;
  f.b.clear();
  f.text.Line(n + 1, f.b);
  return Continues(f.b, indent);
}

// Whether line n was full before the change: the first word of the line
// after it did not fit behind it. A break the change left alone is judged
// on the text before the change, one it made on the text now.
bool WasFull(Flow& f, int n) {
  EditorRun& run = f.text.run;
  const EditorState& st = run.st;
  if (n >= st.lineCount) return false;
  const int m = st.margin;
  const int e = f.text.Start(n) + f.text.Length(n);  // the CR of its line end
  const std::string& old = st.undo.shadow;
  int oldE = -1;
  if (e + 1 < f.change.head) oldE = e;
  else if (e >= f.change.newEnd) oldE = e - f.change.newLength + f.change.oldLength;
  if (oldE >= 0 && oldE + 1 < static_cast<int>(old.size()) && old[static_cast<size_t>(oldE)] == '\r' &&
      old[static_cast<size_t>(oldE) + 1] == '\n') {
    size_t lf = oldE > 0 ? old.rfind('\n', static_cast<size_t>(oldE) - 1) : std::string::npos;
    int start = lf == std::string::npos ? 0 : static_cast<int>(lf) + 1;
    int len = oldE - start;
    while (len > 0 && old[static_cast<size_t>(start + len - 1)] == ' ') --len;
    const int next = oldE + 2;
    const int word = FirstWordLength(old.data() + next, static_cast<int>(old.size()) - next);
    return len > 0 && len + 1 + word > m;
  }
  std::string line, after;
  f.text.Line(n, line);
  f.text.Line(n + 1, after);
  return !line.empty() &&
         static_cast<int>(line.size()) + 1 + FirstWordLength(after.data(), static_cast<int>(after.size())) > m;
}

struct Result {
  int consumed = 0, emitted = 0;
};

// The paragraph from line a flows again, line by line, as far as a change
// carries: words pushed past the margin go on in the next line, a line
// that was full takes words from the next one. Returns the lines read and
// the lines they became (consumed 0: left alone).
Result Cascade(Flow& f, int a) {
  EditorRun& run = f.text.run;
  EditorState& st = run.st;
  const int m = st.margin;
  if (f.text.Length(a) > kMaxLineString) return {};
  std::string cur, rest, out;
  f.text.Line(a, cur);
  const int indent = st.autoIndent ? IndentOf(cur) : 0;
  const int cursorLine = st.currentLine, column = st.cursorColumn;
  int n = a, slots = 1, emitted = 0;
  bool full = WasFull(f, a);
  int idx = cursorLine == a ? std::min<int>(column - 1, static_cast<int>(cur.size())) : -1;
  int outLine = -1, outColumn = 1;
  auto emit = [&](const std::string& s) {
    if (emitted > 0) out += "\r\n";
    out += s;
    ++emitted;
  };
  // Line n + 1 goes on behind cur.
  auto take = [&]() {
    if (f.text.Length(n + 1) > kMaxLineString) return false;
    std::string next;
    f.text.Line(n + 1, next);
    const bool nextFull = WasFull(f, n + 1);
    ++n;
    ++slots;
    const int lead = LeadingBlanks(next);
    if (cur.empty()) cur.assign(static_cast<size_t>(indent), ' ');
    else cur += ' ';
    const int base = static_cast<int>(cur.size());
    cur.append(next, static_cast<size_t>(lead), std::string::npos);
    if (cursorLine == n) idx = base + std::max(0, std::min<int>(column - 1, static_cast<int>(next.size())) - lead);
    full = nextFull;
    return true;
  };
  for (;;) {
    if (static_cast<int>(cur.size()) > m) {
      int first = 0, restStart = 0;
      SplitPoint(cur.data(), static_cast<int>(cur.size()), m, first, restStart);
      emit(cur.substr(0, static_cast<size_t>(first)));
      if (idx >= 0) {
        if (idx <= first) {
          outLine = a + emitted - 1;
          outColumn = idx + 1;
          idx = -1;
        } else {
          idx = std::max(0, idx - restStart) + indent;
        }
      }
      // The rest takes the paragraph's indent, unless that would leave it no
      // shorter (an indent as wide as the margin): the flow must go on.
      const int restLength = static_cast<int>(cur.size()) - restStart;
      const int restIndent = indent + restLength < static_cast<int>(cur.size()) ? indent : 0;
      if (idx >= 0) idx += restIndent - indent;
      rest.assign(static_cast<size_t>(restIndent), ' ');
      rest.append(cur, static_cast<size_t>(restStart), std::string::npos);
      cur.swap(rest);
      // A rest without a line of its own goes on in the next line of the
      // paragraph, or becomes a line at its end.
      if (emitted >= slots && NextContinues(f, n, indent) && !take()) return {};
      continue;
    }
    if (full && NextContinues(f, n, indent) &&
        static_cast<int>(cur.size()) + 1 + FirstWordLength(f.b.data(), static_cast<int>(f.b.size())) <= m) {
      if (!take()) return {};
      continue;
    }
    emit(cur);
    if (idx >= 0) outLine = a + emitted - 1, outColumn = idx + 1;
    break;
  }

  // What the lines a..n were.
  const int from = f.text.Start(a), to = f.text.Start(n) + f.text.Length(n);
  std::string was;
  AppendEffective(run, from, to, was);
  if (was == out) return {n - a + 1, emitted};

  const int growth = static_cast<int>(out.size()) - static_cast<int>(was.size());
  const int lines = emitted - slots;
  if (st.textLength + f.text.Delta() + growth + 2 > st.capacity) {
    ReportEditorError(run, kErrBufferFull);
    return {};
  }
  if (lines > 0 && st.lineCount + lines > st.maxLines) {
    ReportEditorError(run, kErrLineLimitReached);
    return {};
  }
  StoreLine(run, false);
  const int startA = LineStart(run, a);
  ReplaceRange(run, startA, static_cast<int>(was.size()), reinterpret_cast<const uint8_t*>(out.data()),
               static_cast<int>(out.size()));
  st.cachedLine = static_cast<int16_t>(a);
  st.cachedLineStart = static_cast<uint16_t>(startA);

  int line = outLine >= 0 ? outLine : (cursorLine > n ? cursorLine + lines : cursorLine);
  int col = outLine >= 0 ? outColumn : column;
  line = std::clamp<int>(line, 1, st.lineCount);
  int top = std::clamp<int>(st.topLine, 1, st.lineCount);
  if (line < top) top = line;
  if (line > top + run.h()) top = line - run.h();
  // The rows from line a down show other lines now; the whole area only
  // when the view itself moved.
  if (top != st.topLine || st.columnOffset != 0) run.redrawAll = true;
  else run.redrawFromLine = run.redrawFromLine > 0 ? std::min(run.redrawFromLine, a) : a;
  st.topLineStart = static_cast<uint16_t>(LineStart(run, top));
  st.topLine = static_cast<int16_t>(top);
  SetCursorColumn(run, col);
  LoadLine(run, line, true);
  st.columnOffset = 0;

  // The reflowed lines count as changed from now on.
  TextChange& c = f.change;
  const int end = from + static_cast<int>(was.size()), newEnd = from + static_cast<int>(out.size());
  c.newEnd = c.newEnd >= end ? c.newEnd + growth : std::max(c.newEnd, newEnd);
  c.newEnd = std::max(c.newEnd, newEnd);
  c.head = std::min(c.head, from);
  c.newLength += growth;
  return {n - a + 1, emitted};
}

}  // namespace

void ReflowChangedLines(EditorRun& run) {
  EditorState& st = run.st;
  if (!st.wordWrap) return;
  Flow f{Text{run}, {}, {}, {}};
  if (!PendingChange(run, f.change)) return;
  int j = f.text.LineOf(f.change.head);
  int last = f.text.LineOf(std::max(f.change.head, f.change.newEnd));
  while (j <= last && j <= st.lineCount) {
    int a = j;
    if (j > 1) {
      f.a.clear();
      f.text.Line(j - 1, f.a);
      const int indent = st.autoIndent ? IndentOf(f.a) : 0;
      if (!f.a.empty() && NextContinues(f, j - 1, indent) && WasFull(f, j - 1)) a = j - 1;
    }
    Result r = Cascade(f, a);
    if (a < j && (r.consumed == 0 || a + r.consumed - 1 < j)) {
      // The line before took nothing from line j: it flows on its own.
      const int shift = r.consumed == 0 ? 0 : r.emitted - r.consumed;
      j += shift;
      last += shift;
      a = j;
      r = Cascade(f, a);
    }
    if (r.consumed == 0) {
      ++j;
      continue;
    }
    last += r.emitted - r.consumed;
    j = std::max(j + 1, a + r.emitted);
  }
}

}  // namespace gzt
