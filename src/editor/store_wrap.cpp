#include "editor/store_wrap.h"

#include <cstring>
#include <vector>

#include "editor/wrap.h"

namespace gzt {

namespace {

// Breaks the long lines of the n bytes at text into out; every offset in
// places (0-based, at most n) is turned into the offset of the same
// character in out. An offset among the blanks a break takes goes to the
// break's line end.
void Wrap(const char* text, int n, int width, std::string& out, std::vector<int>& places) {
  if (width < 1) width = 1;
  out.clear();
  out.reserve(static_cast<size_t>(n) + static_cast<size_t>(n) / 8 + 2);
  std::vector<bool> done(places.size(), false);
  int lineStart = 0;
  for (;;) {
    int end = lineStart;
    while (end < n && !(text[end] == '\r' && end + 1 < n && text[end + 1] == '\n')) ++end;
    // The line is [lineStart, end); its pieces go out one by one.
    int from = lineStart;
    for (;;) {
      int firstLength = 0, restStart = 0;
      SplitPoint(text + from, end - from, width, firstLength, restStart);
      int outAt = static_cast<int>(out.size());
      for (size_t k = 0; k < places.size(); ++k) {
        if (done[k] || places[k] < from) continue;
        int o = places[k] - from;
        bool lastPiece = restStart == end - from;
        if (o < firstLength) {
          places[k] = outAt + o, done[k] = true;
        } else if (o < restStart || (lastPiece && o <= restStart)) {
          places[k] = outAt + firstLength, done[k] = true;  // the blanks the break takes, or the line's end
        }
      }
      out.append(text + from, static_cast<size_t>(firstLength));
      if (restStart >= end - from) break;
      out += "\r\n";
      from += restStart;
    }
    if (end >= n) break;
    out += "\r\n";
    lineStart = end + 2;
  }
  for (size_t k = 0; k < places.size(); ++k)
    if (!done[k]) places[k] = static_cast<int>(out.size());
}

}  // namespace

std::string WrapLongLines(const std::string& text, int width) {
  std::string out;
  std::vector<int> none;
  Wrap(text.data(), static_cast<int>(text.size()), width, out, none);
  return out;
}

bool WrapLongLines(EditorState& st, int width) {
  const int n = st.textLength - 1;
  const char* text = reinterpret_cast<const char*>(st.buffer);
  // Nothing to do unless a line is too long: the common case costs one scan.
  bool tooLong = false;
  for (int p = 0, start = 0; p <= n && !tooLong; ++p)
    if (p == n || (text[p] == '\r' && p + 1 < n && text[p + 1] == '\n')) {
      tooLong = p - start > width;
      start = p + 2;
    }
  if (!tooLong) return true;

  // The cursor: its place in the line, and how far it stands past the end.
  int lineStart = st.currentLineStart - 1, lineEnd = lineStart;
  while (lineEnd < n && !(text[lineEnd] == '\r' && lineEnd + 1 < n && text[lineEnd + 1] == '\n')) ++lineEnd;
  int column = st.cursorColumn - 1;
  int inLine = column < lineEnd - lineStart ? column : lineEnd - lineStart;
  std::vector<int> places = {lineStart + inLine, st.topLineStart - 1};
  for (uint16_t m : st.marks) places.push_back(m == 0 ? 0 : m - 1);
  std::string out;
  Wrap(text, n, width, out, places);
  if (out.size() + 1 > static_cast<size_t>(st.capacity) - 2) return false;

  std::memcpy(st.buffer, out.data(), out.size());
  st.buffer[out.size()] = 0x1A;
  st.textLength = static_cast<uint16_t>(out.size() + 1);
  // The line and the line start of the cursor's and of the top line's places.
  int lines = 1, cursorLine = 1, cursorLineStart = 0, topLine = 1, topStart = 0;
  for (size_t i = 1; i < out.size(); ++i)
    if (out[i] == '\n' && out[i - 1] == '\r') {
      ++lines;
      if (static_cast<int>(i) < places[0]) cursorLine = lines, cursorLineStart = static_cast<int>(i) + 1;
      if (static_cast<int>(i) < places[1]) topLine = lines, topStart = static_cast<int>(i) + 1;
    }
  st.lineCount = static_cast<int16_t>(lines);
  for (size_t k = 0; k < st.marks.size(); ++k)
    if (st.marks[k] != 0) st.marks[k] = static_cast<uint16_t>(places[k + 2] + 1);
  // The cursor stays on its character; the view stays unless that leaves
  // the cursor below it, which then shows in the bottom row.
  st.currentLine = static_cast<int16_t>(cursorLine);
  st.currentLineStart = static_cast<uint16_t>(cursorLineStart + 1);
  int newColumn = places[0] - cursorLineStart + 1 + (column - inLine);
  st.cursorColumn = static_cast<uint8_t>(newColumn > 255 ? 255 : newColumn);
  if (st.cursorColumn <= st.right - st.left + 1) st.columnOffset = 0;
  const int h = st.bottom - st.top;
  if (cursorLine > topLine + h) {
    topStart = cursorLineStart;
    for (topLine = cursorLine; topLine > cursorLine - h; --topLine) {
      int q = topStart - 3;  // before the CR LF ending the line above
      while (q >= 1 && !(out[static_cast<size_t>(q)] == '\n' && out[static_cast<size_t>(q - 1)] == '\r')) --q;
      topStart = q >= 1 ? q + 1 : 0;
    }
  }
  st.topLine = static_cast<int16_t>(topLine);
  st.topLineStart = static_cast<uint16_t>(topStart + 1);
  st.cachedLine = st.topLine;
  st.cachedLineStart = st.topLineStart;
  st.modified = true;
  return true;
}

}  // namespace gzt
