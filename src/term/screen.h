// The 80x25 virtual text screen: code page 437 cells with PC attributes.
// Everything the program shows is drawn here; only the terminal backend
// copies it to the real terminal.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sys/text_attr.h"

namespace gzt {

constexpr int kScreenWidth = 80;
constexpr int kScreenHeight = 25;

// PC text attribute: foreground bits 0-3, background bits 4-6, blink bit 7.

struct Cell {
  uint8_t ch = ' ';
  TextAttr attr = 0x07;
  bool operator==(const Cell& o) const { return ch == o.ch && attr == o.attr; }
  bool operator!=(const Cell& o) const { return !(*this == o); }
};

enum class CursorShape : uint8_t { Hidden, Normal, Tall, Block };

// A rectangle of saved cells, 1-based inclusive corners.
struct SavedRect {
  int left = 1, top = 1, right = 0, bottom = 0;
  std::vector<Cell> cells;
};

// A move the program made or knows of (a hint for the renderer): the cells
// of a rectangle (1-based, inclusive) moved `rows` rows down (up when
// negative) or `cols` columns right (left when negative), as when text
// scrolls in a window or characters are inserted or deleted in a line. What
// moved out of the rectangle is gone; what moved in is new. A hint may be
// wrong: the renderer checks the cells anyway, a wrong hint only costs bytes.
struct ScreenMove {
  int left = 1, top = 1, right = 0, bottom = 0;
  int rows = 0, cols = 0;
  uint64_t generation = 0;  // the screen's generation once the move was made
};

class Screen {
 public:
  Screen();

  // Cell access, 1-based; out-of-range reads give a blank cell.
  Cell At(int col, int row) const;
  void Put(int col, int row, Cell c);

  // Writes a code page 437 byte string from (col, row) to the right; clipped.
  void Write(int col, int row, const std::string& text, TextAttr attr);
  // Like Write but keeps the attributes already on screen.
  void WriteChars(int col, int row, const std::string& text);
  void Fill(int left, int top, int right, int bottom, uint8_t ch, TextAttr attr);
  // Sets the attribute of a rectangle, keeping its characters.
  void SetAttr(int left, int top, int right, int bottom, TextAttr attr);
  void Clear(TextAttr attr);
  // Moves the rows of a rectangle up (n > 0) or down (n < 0) by |n| rows;
  // vacated rows become blanks in attr.
  void Scroll(int left, int top, int right, int bottom, int n, TextAttr attr);
  // Records that the cells of a rectangle moved (see ScreenMove) without
  // moving them: the caller draws the moved contents itself. Scroll records
  // its own moves.
  void NoteMove(int left, int top, int right, int bottom, int rows, int cols);
  // Characters inserted (n > 0) or deleted (n < 0) at col of a row whose
  // text ends at column right: what stood from col on moved by n.
  void NoteShift(int row, int col, int right, int n) { NoteMove(col, row, right, row, 0, n); }

  // The latest moves, oldest first; movesLostAt is the generation of the
  // newest move no longer kept (a renderer that has not drawn since then
  // cannot trust the rest).
  static constexpr int kKeptMoves = 128;  // a burst of keys drawn at once (the backend takes at most 50) fits
  const ScreenMove* moves() const { return moves_.data(); }
  int moveCount() const { return moveCount_; }
  uint64_t movesLostAt() const { return movesLostAt_; }

  SavedRect Save(int left, int top, int right, int bottom) const;
  void Restore(const SavedRect& r);

  // Text of a row (characters only), for tests and diagnostics.
  std::string RowText(int row, int fromCol = 1, int toCol = kScreenWidth) const;

  int cursorCol = 1;
  int cursorRow = 1;
  CursorShape cursorShape = CursorShape::Normal;

  void GotoXY(int col, int row) { cursorCol = col; cursorRow = row; }

  // Bumped on every change, so a backend can skip presenting an unchanged screen.
  uint64_t generation = 0;

  const std::array<Cell, kScreenWidth * kScreenHeight>& cells() const { return cells_; }

 private:
  static bool InRange(int col, int row) {
    return col >= 1 && col <= kScreenWidth && row >= 1 && row <= kScreenHeight;
  }
  std::array<Cell, kScreenWidth * kScreenHeight> cells_;
  std::array<ScreenMove, kKeptMoves> moves_{};
  int moveCount_ = 0;
  uint64_t movesLostAt_ = 0;
};

}  // namespace gzt
