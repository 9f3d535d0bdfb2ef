// The floor of one change of screen: the fewest bytes any renderer needs
// to draw it, for the terminal bench.
//
// The floor of a key is what drawing its change of screen (the screens
// before and after read back through libvterm) needs at least with the
// usual VT100/xterm operations, whichever renderer draws it. It counts
// - each changed cell's bytes: UTF-8, or 1 for a character of the VT100
//   line-drawing set where the terminal shows it in UTF-8 mode (and 1 at
//   each switch of character set, SO/SI);
// - the shortest SGR where the look changes (3 to 5 bytes for the usual
//   ones), the frame's first from the pen the terminal was left with;
// - between two changed cells of a row the shorter of the shortest move
//   (CR, BS, tabs every 8 columns, ESC [ n C / D / G ...) and writing the
//   cells between;
// - a row's changed blank end as EL (3 bytes) where the terminal erases in
//   that colour (bce, or the default colours), a run of blanks as ECH, a run
//   of one character as REP, where the terminal has them;
// - per row the cheapest of that and of one operation on the way: a shift
//   of the old row's cells [p, q) by any s columns with ICH/DCH (3 bytes
//   and the count's digits), p the first changed cell (or, in a row
//   not moved by a scroll, the one before it or one of the next two starts
//   of changed runs), q 80 (one shift) or the start of the row's unchanged
//   end (two, the far end put back, and the move between; that delete may
//   stand further right where the cells it moves are alike); what a shift
//   vacates is blank in the pen's colours where the terminal erases in
//   colour (so the pen may have to change first), else of the default; or an
//   EL where one of the row's first two runs of changed blanks starts, the
//   cells after it then drawn over blanks;
// - at most one scroll: of any band of rows by up to 3, or by more where
//   whole rows moved (PgDn), at 1 byte (a LF at the region's bottom) up to
//   4 (ESC [ n S) with the band as the scroll region (the one the program
//   left, read from its output, or set: ESC [ t ; b r, the cursor then
//   home), or ESC [ n L / M inside the region (one where the band ends at
//   its bottom, else a pair at the band's two ends); the rows the band keeps
//   drawn over what it brings them (rows changed and moved at once, with
//   shifts too), the rows it brings in over blanks; or instead of a scroll
//   ESC [ J (3 bytes) and the rows below it drawn over blanks; those blanks
//   all of one look: the pen's colours (any, the pen changed to them
//   first) where the terminal erases in colour, else the default ones;
// - the moves between rows: each drawn row entered from where the row drawn
//   before left the cursor (the first from the old cursor, or from the
//   band's edge after a scroll there, its column unknown after ESC [ n L /
//   M: CR or a column given), the shortest of LF (taken to reach
//   the next row's start too, as with onlcr), RI, ESC [ n A / B, ESC [ r d,
//   ESC [ r ; c H and a move along, or a move to a cell before and writing
//   the cells between; at the end the move to the cursor's place, or ESC 7
//   ... ESC 8 (4 bytes) where the cursor stood at that place on the way (at
//   the start, or on its row between the first and the last cell the row's
//   plan stands on) or for the least detour there between two rows drawn.
// The search keeps, per row and what the row is drawn over, the cheapest
// plan by the row's own bytes, and tries the scrolls cheapest bound first
// (sums of the rows' bounds by prefix sums; no frame goes under them).
//
// Where it is not a lower bound: the rows are drawn in one of three orders
// (top to bottom; from the old or the new cursor's row down, then round
// from the top), so a renderer that draws in another order may save a move;
// a row's plan is the one cheapest by its own bytes (on the cursor's row
// the cheapest with the way into it among those up to 4 bytes dearer, and
// the cheapest of them that passes the cursor's place), so a dearer one
// that leaves the cursor or the pen better placed for the next row is not
// tried;
// a renderer may go under it with two scrolls in one frame, left and right
// margins (DECSLRM), ESC [ 1 K, two operations in one row, a shift whose
// segment starts elsewhere, a shift in a band scrolled by more than 3, a
// partial band of rows scrolled by more than 3, tab stops of its own, or an
// ESC 8 alone where an earlier frame saved the cursor at that place. A
// key drawn in fewer bytes than its floor shows such a hole: the table
// counts them ("keys under the floor") and --detail shows their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kRows = 25, kCols = 80;

// One cell as the terminal shows it: its character and its look.
struct Shown {
  uint32_t ch = ' ';
  uint32_t look = 0;  // fg | bg << 8 | bold << 16 | blink << 17 | reverse << 18; colours 0: default, 1 + index
  bool operator==(const Shown& o) const { return ch == o.ch && look == o.look; }
  bool operator!=(const Shown& o) const { return !(*this == o); }
};
struct Snapshot {
  std::vector<Shown> cells;
  int row = 0, col = 0;
  uint32_t pen = 0;                // the terminal's pen (as a look) when the snapshot was taken
  int top = 0, bottom = kRows - 1;  // the scroll region
};

// The scroll region a stream of output leaves the terminal with (libvterm
// keeps it to itself): ESC [ t ; b r sets it, ESC c and ESC [ ! p reset it.
class Margins {
 public:
  void Feed(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) Take(static_cast<unsigned char>(p[i]));
  }
  int top = 0, bottom = kRows - 1;

 private:
  void Take(unsigned char c);
  void Set();
  enum { kText, kEsc, kCsi } state_ = kText;
  std::string params_;
  bool odd_ = false, bang_ = false;
};

// What a terminal offers beyond plain VT100, as its terminfo entry says.
struct Caps {
  bool bce = true;   // erases in the current background colour
  bool ech = true;   // ESC [ n X erases n cells
  bool rep = false;  // ESC [ n b repeats the last character
  bool su = true;    // ESC [ n S / T scroll the region wherever the cursor is
  // The VT100 line-drawing set shows in UTF-8 mode (the Linux console then
  // ignores the character sets, and GNU screen is not to be trusted with
  // them: curses draws lines in Unicode on both).
  bool lineDrawing = true;
};
Caps CapsOf(const std::string& term);

// The shortest SGR from one look to another.
int PenCost(uint32_t from, uint32_t to);

// The floor of the change from one screen to another on a terminal with
// these capabilities.
long long Floor(const Snapshot& from, const Snapshot& to, const Caps& caps);
