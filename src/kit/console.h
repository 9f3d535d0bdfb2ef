// The console device: a byte stream rendered into the virtual screen the way
// an ANSI.SYS console driver renders it. Bytes land at the console's own
// cursor in its current attribute; escape sequences set colours, move the
// cursor and erase. We parse these ourselves because terminal-emulator rules
// (delayed wrap, C1 controls in 0x80-0x9F, 2J not homing) differ from a PC
// console's.
//
// Interpreted: SGR (0 reset, 1 intensity, 5 blink, 7 reverse, 8 concealed,
// 30-37, 40-47), cursor up/down/forward/back (A B C D, clamped at the screen
// edge), position (H, f), erase display (J; 2J also homes) and line (K),
// save/restore cursor (s, u); CR, LF, BS, TAB and BEL. Every other byte,
// 128-255 included, is a code page 437 character. Writing in column 80 wraps
// at once; a line feed on the bottom row (25, or 24 on a terminal of 24 rows)
// scrolls the whole screen up.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace gzt {

class Console {
 public:
  // Starts at the screen's cursor in the given attribute.
  explicit Console(Kit& kit, TextAttr attr = 0x07);

  void Write(const std::string& bytes);
  void Write(uint8_t byte);

  // Clears the whole screen in attr and homes the cursor, as a program's
  // clear-screen call does; the console's own colour state is kept.
  void ClearScreen(TextAttr attr);

  // Where the rows that scroll off the top go, oldest first, for a reader
  // that keeps the whole listing; null (the default) keeps none.
  std::vector<std::array<Cell, kScreenWidth>>* scrolledOff = nullptr;

  // Rows scrolled off the top so far, and the last row a character was put
  // on, counted from the first row of the listing (1-based; 0 before any).
  int scrolledRows() const { return scrolled_; }
  int lastDrawnRow() const { return lastDrawn_; }

  int col() const { return col_; }
  int row() const { return row_; }
  // The attribute the next character is written in.
  TextAttr attr() const;

  // Longest escape sequence body (after ESC "[") that is still parsed: a
  // longer one is dropped and the bytes after it are shown as characters,
  // so no run of parameter bytes can swallow the rest of a file.
  static constexpr int kMaxSequence = 64;
  static constexpr int kMaxParams = 16;

 private:
  enum class State : uint8_t { Ground, Escape, Sequence };

  void Ground(uint8_t b);
  void SequenceByte(uint8_t b);
  void Dispatch(uint8_t final);
  void SelectGraphic();
  void PutChar(uint8_t ch);
  void LineFeed();
  void MoveTo(int col, int row);
  void ShowCursor();
  // Parameter i, or def when it is missing or 0.
  int Param(int i, int def) const;
  // Parameter i as given, -1 when missing.
  int RawParam(int i) const { return i < ParamsTaken() ? params_[i] : -1; }
  int ParamsTaken() const { return paramCount_ < kMaxParams ? paramCount_ : kMaxParams; }

  Kit& kit_;
  int bottom_;  // the bottom row the terminal shows
  int col_ = 1, row_ = 1;
  int savedCol_ = 1, savedRow_ = 1;
  int scrolled_ = 0, lastDrawn_ = 0;

  // Colour state kept apart so reverse and concealed can be undone by reset
  // and so a later colour change applies under them.
  uint8_t fg_ = 7, bg_ = 0;  // PC colours 0-7
  bool bold_ = false, blink_ = false, reverse_ = false, concealed_ = false;

  State state_ = State::Ground;
  // Parameters begun so far; those past kMaxParams all go to one spare slot
  // that is never read.
  int params_[kMaxParams + 1] = {};
  int paramCount_ = 0;
  int length_ = 0;      // bytes of the sequence body so far
  bool privateMode_ = false;  // a '<', '=', '>' or '?' marker: a mode we do not have
};

}  // namespace gzt
