// Turns the virtual screen into the bytes that take a terminal from what it
// shows to that screen: only changed cells, the cheapest cursor moves, one
// SGR per pen change with its parts merged, erase-to-end-of-line where a row
// ends in blanks of one colour, and no reset at the end of a frame. Knows the
// terminal only through its control strings (TermStrings), so it needs no
// terminal library and tests run it against an emulator.
//
// One frame, in the order frame_renderer.cpp has it:
//  1. the moves the screen recorded since the last frame (a band scrolled,
//     characters inserted or deleted: ScreenMove) are made by the terminal
//     where that leaves less to send: each is tried on the renderer's own
//     model of the terminal (a value: Keep, PutBack), skipped, made as told
//     or fitted, and the cheapest way kept;
//  2. the rows are drawn cell by cell where they differ, a row whose text
//     shifted sideways trying the terminal's insert and delete first, a
//     change far below the cursor trying a saved cursor;
//  3. the cursor is placed and shaped.
// A trial that cannot win is cut short: by the best so far as it draws, and
// before it draws by the least its rows can still cost (LeastToDraw). Moves
// are sized before they are built (Cheapest).
// Every tuning number is a field of one cost model (kCost), with its why.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "term/screen.h"

namespace gzt {

// A terminal's control strings. Parameterised ones are functions (empty when
// the terminal lacks them); rows and columns are 0-based.
struct TermStrings {
  std::function<std::string(int row, int col)> cup;  // required
  std::function<std::string(int n)> cuf, cub, cuu, cud, hpa, vpa;
  std::string cuf1, cub1, cuu1, cud1, cr, home, el, clear;
  std::string sgr0, bold, blink, reverse, smacs, rmacs;
  std::function<std::string(int colour)> setaf, setab;  // empty: no colours
  // PC colour n -> the terminal's colour number (ANSI order for setaf,
  // PC order for the old setf).
  bool pcColourOrder = false;
  int colours = 0;  // 0 monochrome, 8, or 16 and more
  std::string civis, cnorm, cvvis;
  std::function<std::string(int style)> ss;  // DECSCUSR
  bool bce = false;                          // erasing paints the background colour
  // Writing the last cell of the last row scrolls the screen (am without
  // xenl): that cell is left alone.
  bool lastCellScrolls = false;
  // Scrolling a band of rows: the region, one line up (at its bottom) or
  // down (at its top), and n lines.
  std::function<std::string(int top, int bottom)> csr;
  std::string ind, ri;
  std::function<std::string(int n)> indn, rin;
  // Inserting and deleting n characters at the cursor, the rest of the line
  // moving right or left.
  std::function<std::string(int n)> ich, dch;
  // Inserting and deleting n lines at the cursor's row, the rows below it
  // down to the scroll region's bottom moving down or up.
  std::function<std::string(int n)> il, dl;
  std::function<std::string(int n)> ech;  // erasing n characters, the cursor staying
  // Saving and restoring the cursor. Used only as the VT100's ESC 7 / ESC 8,
  // which save and restore the pen and the character set with the position.
  std::string sc, rc;
};

// A control sequence whose only parameter is 1 where 1 is the standard's
// default (ESC [ 1 @ -> ESC [ @, the same for moves, deletes, erases and
// scrolls); anything else unchanged.
std::string WithDefaultParameter(const std::string& s);

// What one code page 437 byte looks like on the terminal: the bytes to send,
// and whether they are sent in the alternate (line drawing) character set.
struct Glyph {
  std::string bytes;
  bool acs = false;
};
using GlyphTable = std::array<Glyph, 256>;

// UTF-8 by the code page 437 table; else the VT100 line drawing set where
// the terminal's acsc has the character, else an ASCII look-alike.
GlyphTable MakeGlyphs(bool utf8, const std::string& acsc);

class FrameRenderer {
 public:
  FrameRenderer(TermStrings strings, GlyphTable glyphs, int termRows, int termCols);

  // The terminal changed size (or its contents are unknown): the next frame
  // starts by clearing it.
  void Resize(int termRows, int termCols);
  void Invalidate() { fresh_ = true; }

  // Appends the bytes from what the terminal shows to the screen.
  void Frame(const Screen& screen, std::string* out);
  // Appends the bytes that reset the pen and show the cursor, for leaving.
  void Leave(std::string* out);
  // Appends a one-line message on a cleared terminal (the screen is too small).
  void Message(const std::string& text, std::string* out);

 private:
  struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false;
    bool operator==(const Pen& o) const {
      return fg == o.fg && bg == o.bg && bold == o.bold && blink == o.blink && reverse == o.reverse;
    }
  };
  struct Shown {
    Cell cell;
    bool known = false;
    bool operator!=(const Shown& o) const { return known != o.known || cell != o.cell; }
    bool operator==(const Shown& o) const { return !(*this != o); }
  };
  // Rows are compared and hashed as bytes: no padding may hide in a cell.
  static_assert(sizeof(Shown) == 3, "Shown is three bytes");
  // From a cell of a row the same in both, the last of the cells after it
  // that are too, looked at eight at a time (most of a row is unchanged).
  static int SameUpTo(const Shown* a, const Shown* b, int col) {
    while (col + 9 <= kScreenWidth && std::memcmp(a + col + 1, b + col + 1, 8 * sizeof(Shown)) == 0) col += 8;
    return col;
  }

  Pen PenOf(TextAttr a) const;
  void SetPen(const Pen& p, std::string* out);
  // SGR strings by (pen from, pen to, character set state).
  std::unordered_map<uint32_t, std::pair<std::string, bool>> penChanges_;
  void SetAcs(bool on, std::string* out);
  void MoveTo(int row, int col, const Screen& screen, std::string* out);
  void MoveToRow(int row, const Screen& screen, std::string* out);
  // A move as it will be sent, sized before it is built: a text, a unit
  // repeated after it, or cells of a row written again after it.
  struct Cheapest {
    size_t size = SIZE_MAX;  // SIZE_MAX: no such move
    const std::string* text = nullptr;
    const std::string* unit = nullptr;
    int times = 0;
    int row = 0, from = 0, to = 0;  // the cells [from, to) of row
    void Consider(const std::string* s);
    void ConsiderRepeat(const std::string& before, const std::string& u, int n);
    void ConsiderOverwrite(const std::string& before, size_t cells, int onRow, int fromCol, int toCol);
    void AppendTo(const FrameRenderer& r, std::string* out) const;
  };
  Cheapest Horizontal(int row, int col) const;
  bool Overwrite(int row, int from, int col, size_t* bytes) const;
  Cheapest Relative(int row, int col) const;
  Cheapest Vertical(int row) const;
  const std::string& Cup(int row, int col);
  std::array<std::string, kScreenWidth * kScreenHeight> cups_;
  std::string cupOther_;
  // Parameterised moves by distance (0..kScreenWidth): empty where the
  // terminal lacks the move. crCuf: a carriage return and a move right.
  // And the characters inserted and deleted by count.
  struct MoveTable {
    std::vector<std::string> cuf, cub, cuu, cud, hpa, vpa, crCuf, ich, dch;
  };
  MoveTable moves_;
  static const std::string* Param(const std::vector<std::string>& v, int n) {
    return n >= 0 && static_cast<size_t>(n) < v.size() ? &v[n] : nullptr;
  }
  void Start(const Screen& screen, std::string* out);
  void SendCursor(const Screen& screen, std::string* out);
  void ApplyScroll(const Screen& screen, int k, int a, int b, std::string* out);
  // The pen a scroll brought rows in with, this frame: for which rows, from
  // which pen, and the one chosen (-1: the pen in use).
  struct ScrollPen {
    int from = -1, to = -1, penAttr = -1;
    bool penKnown = false;
    Pen pen;
    int chosen = -1;
  };
  ScrollPen scrollPen_;
  int ScrollPenOf(const Screen& screen, int k, int top, int bottom, bool byLines);
  void SetRegion(int top, int bottom, std::string* out);
  std::vector<int> ExposedPens(const Screen& screen, int from, int to) const;
  void ScrollRegion(const Screen& screen, int k, int top, int bottom, bool byLines, std::string* out);
  bool ByLines(int k, int top, int bottom) const;
  void ShiftShown(int row, bool insert, int at, int n);
  // limit: a trial's bytes past which drawing on is of no use.
  void DrawRow(int row, const Screen& screen, std::string* out, size_t limit = SIZE_MAX);
  void DrawRows(const Screen& screen, std::string* out);
  std::array<bool, kScreenHeight> toDraw_{};  // the rows DrawRows draws
  bool RowChanged(const Screen& screen, int row) const;
  void CursorCell(const Screen& screen, int* row, int* col) const;
  void RenderRow(int row, const Screen& screen, std::string* out, size_t limit = SIZE_MAX);
  int EraseFrom(const Screen& screen, int row, int col, int tail, int* blankRunChecked, std::string* out);
  int ChangedIn(int row, int from, int to) const;
  int BlankTail(const Screen& screen, int row) const;
  int BlankRunEnd(const Screen& screen, int row, int col) const;
  // Erasing paints blanks in this attribute's pen (no bold, blink, reverse).
  bool PlainPen(TextAttr attr) const;
  void Erase(const Screen& screen, int row, int col, int end, std::string* out);
  void PutCell(const Screen& screen, int row, int col, std::string* out);
  int FirstChangedAttr(const Screen& screen, int rows) const;
  static std::string MergeSgr(const std::string& s);

  TermStrings t_;
  GlyphTable glyphs_;
  int rows_, cols_;
  size_t shortestCup_;  // the absolute move to the top left, the shortest there is
  size_t eraseLeast_ = SIZE_MAX;  // the shortest erase of blanks (EL or ECH)
  size_t LeastToDraw(int row, size_t enough = SIZE_MAX) const;
  bool fresh_ = true;
  std::array<Shown, kScreenWidth * kScreenHeight> shown_{};
  // This frame's screen in the same form, for comparing rows as bytes.
  std::array<Shown, kScreenWidth * kScreenHeight> want_{};
  // The screen's cells as the last frame took them: rows that did not
  // change since are not taken again.
  std::array<Cell, kScreenWidth * kScreenHeight> taken_{};
  bool takenAll_ = false;
  // The terminal's modes as the bytes sent so far left them: one record, so
  // that trying a way of drawing and taking it back is one copy.
  struct Modes {
    Pen pen;
    bool penKnown = false;
    int penAttr = -1;  // the attribute the pen was set for, -1 when none
    bool acs = false;
    bool acsKnown = false;
    int curRow = -1, curCol = -1;  // -1: unknown
    // A scroll region is left set after scrolling (the next scroll of the
    // same band needs no new one); moves down out of it or up out of it then
    // go absolute, since a terminal stops relative moves at its margins.
    bool regionSet = false;
    int regionTop = 0, regionBottom = 0;
  };
  Modes m_;
  std::pair<std::string, bool> PenChange(const Modes& from, const Pen& p) const;
  const std::pair<std::string, bool>& PenChangeFrom(const Modes& from, const Pen& p);
  void ResetRegion(std::string* out);
  // What the terminal shows and its modes, as one value: a way of drawing
  // is tried on the renderer itself and taken back by putting this back.
  struct Kept {
    std::array<Shown, kScreenWidth * kScreenHeight> shown;
    Modes modes;
  };
  Kept Keep() const { return Kept{shown_, m_}; }
  void PutBack(const Kept& k) {
    shown_ = k.shown;
    m_ = k.modes;
  }
  // The moves the screen recorded since the last frame (hints): each made
  // by the terminal where that leaves less to send. False when there were
  // none to use.
  bool UseMoves(const Screen& screen, std::string* out);
  // The ways of making a move: not at all, by the terminal as told, or
  // fitted to the screen (a scroll's region left without the rows already
  // right; a shift's new blanks in the colour they want).
  enum class Way { kSkip, kWhole, kFitted, kWidened };  // kWidened: with the row above the band
  bool MakeMove(const Screen& screen, const ScreenMove& move, Way way, std::string* out);
  Way BestWay(const Screen& screen, const std::vector<ScreenMove>& moves, std::vector<Way>* ways, size_t i);
  size_t WayCost(const Screen& screen, const std::vector<ScreenMove>& moves, const std::vector<Way>& ways, size_t i,
                 int above, size_t enough);
  static bool CoveredFrom(const std::vector<ScreenMove>& moves, size_t from, int row);
  static bool Merged(std::vector<ScreenMove>* moves, const ScreenMove& m);
  bool ScrollMove(const Screen& screen, const ScreenMove& move, Way way, std::string* out);
  bool ShiftMove(const Screen& screen, const ScreenMove& move, Way way, std::string* out);
  void Shift(const Screen& screen, int row, bool insert, int at, int n, std::string* out);
  bool CanScroll() const { return t_.csr && cols_ == kScreenWidth && rows_ >= kScreenHeight; }
  // The screen's generation at the last frame: its moves up to there are done.
  uint64_t drawnGeneration_ = 0;
  // Rows a move covers this frame: no search for how their text moved.
  std::array<bool, kScreenHeight> moved_{};
  bool weighing_ = false;  // BestWay is weighing a move's ways: moved rows drawn plainly
  // Trying a row's ways of shifting: what it shows before, the best drawing
  // so far and what that left.
  struct RowCells {
    std::array<Shown, kScreenWidth> cells;
    Modes modes;
  };
  struct RowTrial {
    int row, first, changed;
    int tailFrom;  // from here on the row ends as it is shown
    bool blanksOnly;  // the row shows no text (from `first` on)
    RowCells before;
    std::string best;
    RowCells bestState;
  };
  enum class Undo { kNone, kBefore, kAfter };
  // Rows drawn from a saved cursor (DrawRows): from which row, the bytes,
  // what they left in those rows and the modes after the restore.
  struct SavedTrial {
    int from = -1;
    std::string bytes;
    std::vector<Shown> rows;
    Modes modes;
  };
  SavedTrial TrySavedCursor(const Screen& screen, int row, int rows, const std::string& plain);
  // The cursor's final place, watched for while a frame is drawn the plain
  // way: where the cursor passes it (a character deleted there, say), a
  // saved cursor there brings it back at the end.
  struct Watch {
    int row = -1, col = -1;
    const std::string* out = nullptr;  // the bytes watched
    size_t offset = std::string::npos;  // where in them the cursor stood there
    Modes modes;                        // and the modes then
  };
  Watch watch_;
  void Passing(const std::string* out) {
    if (out == watch_.out && watch_.offset == std::string::npos && m_.curRow == watch_.row && m_.curCol == watch_.col)
      watch_.offset = out->size(), watch_.modes = m_;
  }
  bool CanSave(const Screen& screen) const;
  std::vector<int> SavedTrialRows(const Screen& screen, int cursorRow, int rows) const;
  bool SavedWherePassed(const Watch& passed, int row, int col, int firstAttr, size_t least, std::string* plain,
                        std::string* out);
  size_t PenCost(const Modes& from, int attr);
  RowCells KeepRow(int row) const;
  int ChangedCells(const Screen& screen, int row, int* first) const;
  bool ShowsText(int row, int first) const;
  void PutBackRow(int row, const RowCells& k);
  int TryShiftsAtFirst(RowTrial* t, const Screen& screen, bool insert, int* bestN);
  static int BestAlignment(const uint32_t* from, const uint32_t* to, int first, bool insert, int* bestN);
  void TryShiftFurtherOn(RowTrial* t, const Screen& screen, bool insert);
  int FurtherShiftGain(const RowTrial& t, const Screen& screen, bool insert, int n, int last, int* at) const;
  // A cell the terminal shows looks as the screen's at (row, col) does.
  bool Looks(const Shown& shown, int row, int col) const {
    if (!shown.known) return false;
    const Cell& want = want_[row * kScreenWidth + col].cell;
    return shown.cell == want || BlanksAlike(shown.cell, want);
  }
  static bool Blank(const Cell& c) { return c.ch == ' ' || c.ch == 0; }
  // Where bright is drawn as bold, a blank in this attribute looks the same
  // bold or not (bold brightens only the character), unless reversed.
  bool BoldUnseen(TextAttr attr) const { return boldBright_ && !(reverseForBg_ && (attr & 0x70) != 0); }
  bool BlanksAlike(const Cell& shown, const Cell& want) const {
    return (shown.attr ^ want.attr) == 0x08 && Blank(shown) && Blank(want) && BoldUnseen(want.attr);
  }
  // A cell as a number, alike for cells that look alike (blanks bold or
  // not where that is unseen).
  uint32_t LookKey(const Cell& c) const {
    return Blank(c) && BoldUnseen(c.attr) ? 0x10000u | static_cast<uint32_t>(c.attr & ~0x08) << 8
                                          : static_cast<uint32_t>(c.ch) | c.attr << 8;
  }
  bool RowDiffers(int row) const;  // as bytes
  TextAttr ErasedAs(TextAttr attr) const;
  bool Erasable(const Screen& screen, int row, int col, TextAttr attr) const;
  Shown ExposedBlank() const;
  // Bright colours are drawn as bold (fewer than 16 colours).
  bool boldBright_;
  bool reverseForBg_;  // no colours: a background is drawn reversed (PenOf)
  void TryRowShift(RowTrial* t, const Screen& screen, bool insert, int n, Undo undo, int at);
  CursorShape shape_ = CursorShape::Normal;
  bool shapeKnown_ = false;
};

}  // namespace gzt
