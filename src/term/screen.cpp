/*
 * Keeps a grid of character and attribute cells in one row-major array and edits it through
 * 1-based coordinates. Drawing calls clip to the grid, change cells and raise the generation
 * counter, so a reader can compare counters instead of cells. Scrolling also appends to a bounded,
 * oldest-first list of moves stamped with that counter. Saving copies a clipped rectangle out, and
 * restoring puts it back in the same order.
 */
#include "term/screen.h"

#include <algorithm>

namespace gzt {

Screen::Screen() { cells_.fill(Cell{' ', 0x07}); }

Cell Screen::At(int col, int row) const {
  if (!InRange(col, row)) return Cell{' ', 0x07};
  // Column 80 of row 25 maps to 24 * 80 + 79 = 1999, the last element.
  return cells_[(row - 1) * kScreenWidth + (col - 1)];
}

void Screen::Put(int col, int row, Cell c) {
  if (!InRange(col, row)) return;
  cells_[(row - 1) * kScreenWidth + (col - 1)] = c;
  ++generation;
}

void Screen::Write(int col, int row, const std::string& text, TextAttr attr) {
  if (row < 1 || row > kScreenHeight) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c > kScreenWidth) break;
    // Columns left of the screen are skipped, not ended on, since later characters may still land:
    // "HELLO" at column -1 shows "LLO" from column 1.
    if (c < 1) continue;
    cells_[(row - 1) * kScreenWidth + (c - 1)] = Cell{static_cast<uint8_t>(text[i]), attr};
  }
  ++generation;
}

void Screen::WriteChars(int col, int row, const std::string& text) {
  if (row < 1 || row > kScreenHeight) return;
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c > kScreenWidth) break;
    if (c < 1) continue;
    cells_[(row - 1) * kScreenWidth + (c - 1)].ch = static_cast<uint8_t>(text[i]);
  }
  ++generation;
}

namespace {
struct Clipped {
  int l, t, r, b;
  bool empty() const { return l > r || t > b; }
};
// A rectangle wholly off screen comes out with crossed edges, e.g. columns 85-90 give l = 85, r =
// 80, which empty() detects.
Clipped Clip(int left, int top, int right, int bottom) {
  return {std::max(left, 1), std::max(top, 1), std::min(right, kScreenWidth),
          std::min(bottom, kScreenHeight)};
}
}  // namespace

void Screen::Fill(int left, int top, int right, int bottom, uint8_t ch, TextAttr attr) {
  Clipped c = Clip(left, top, right, bottom);
  if (c.empty()) return;
  for (int row = c.t; row <= c.b; ++row)
    for (int col = c.l; col <= c.r; ++col) cells_[(row - 1) * kScreenWidth + (col - 1)] = Cell{ch, attr};
  ++generation;
}

void Screen::SetAttr(int left, int top, int right, int bottom, TextAttr attr) {
  Clipped c = Clip(left, top, right, bottom);
  if (c.empty()) return;
  for (int row = c.t; row <= c.b; ++row)
    for (int col = c.l; col <= c.r; ++col) cells_[(row - 1) * kScreenWidth + (col - 1)].attr = attr;
  ++generation;
}

void Screen::Clear(TextAttr attr) { Fill(1, 1, kScreenWidth, kScreenHeight, ' ', attr); }

void Screen::Scroll(int left, int top, int right, int bottom, int n, TextAttr attr) {
  Clipped c = Clip(left, top, right, bottom);
  if (c.empty() || n == 0) return;
  int height = c.b - c.t + 1;
  // Nothing survives such a scroll, so it is a plain fill with no move recorded. Past here |n| is
  // below height, which keeps the row copies inside the rectangle.
  if (n >= height || -n >= height) {
    Fill(c.l, c.t, c.r, c.b, ' ', attr);
    return;
  }
  auto rowPtr = [&](int row) { return &cells_[(row - 1) * kScreenWidth + (c.l - 1)]; };
  int width = c.r - c.l + 1;
  if (n > 0) {
    // Runs top down so each source row is read before it is overwritten. With rows 1-5 and n = 2,
    // rows 1-3 take 3-5 and rows 4-5 are blanked.
    for (int row = c.t; row <= c.b - n; ++row) std::copy(rowPtr(row + n), rowPtr(row + n) + width, rowPtr(row));
    Fill(c.l, c.b - n + 1, c.r, c.b, ' ', attr);
  } else {
    int m = -n;
    // Bottom up, for the same reason in the other direction.
    for (int row = c.b; row >= c.t + m; --row) std::copy(rowPtr(row - m), rowPtr(row - m) + width, rowPtr(row));
    Fill(c.l, c.t, c.r, c.t + m - 1, ' ', attr);
  }
  // The sign flips because n counts upward while a move counts rows downward.
  NoteMove(c.l, c.t, c.r, c.b, -n, 0);
}

void Screen::NoteMove(int left, int top, int right, int bottom, int rows, int cols) {
  Clipped c = Clip(left, top, right, bottom);
  if (c.empty() || (rows == 0 && cols == 0)) return;
  ++generation;
  if (moveCount_ == kKeptMoves) {
    // The dropped entry's stamp must be read before the shift overwrites it.
    movesLostAt_ = moves_[0].generation;
    std::copy(moves_.begin() + 1, moves_.end(), moves_.begin());
    --moveCount_;
  }
  moves_[moveCount_++] = ScreenMove{c.l, c.t, c.r, c.b, rows, cols, generation};
}

SavedRect Screen::Save(int left, int top, int right, int bottom) const {
  SavedRect s;
  Clipped c = Clip(left, top, right, bottom);
  // Corners are stored even when empty, so Restore recognises the crossed edges and does nothing.
  s.left = c.l;
  s.top = c.t;
  s.right = c.r;
  s.bottom = c.b;
  if (c.empty()) return s;
  s.cells.reserve(static_cast<size_t>((c.r - c.l + 1) * (c.b - c.t + 1)));
  for (int row = c.t; row <= c.b; ++row)
    for (int col = c.l; col <= c.r; ++col) s.cells.push_back(cells_[(row - 1) * kScreenWidth + (col - 1)]);
  return s;
}

// Corners are not clipped again and cells are consumed row by row, so s must keep the shape Save
// gave it.
void Screen::Restore(const SavedRect& s) {
  if (s.left > s.right || s.top > s.bottom) return;
  size_t i = 0;
  for (int row = s.top; row <= s.bottom; ++row)
    for (int col = s.left; col <= s.right; ++col) cells_[(row - 1) * kScreenWidth + (col - 1)] = s.cells[i++];
  ++generation;
}

std::string Screen::RowText(int row, int fromCol, int toCol) const {
  std::string out;
  for (int col = fromCol; col <= toCol; ++col) out.push_back(static_cast<char>(At(col, row).ch));
  return out;
}

}  // namespace gzt
