// Bytes and write() calls to the terminal per key: Gazetron against nano and
// jstar on the same texts and the same keys (each program's own form of a
// command where theirs differ), each in an 80x25 pseudo-terminal, at
// TERM=xterm-256color, screen and linux.
//
// Every kind of key is measured twice: one key at a time (each key sent once
// the program has gone quiet after the one before) and in bursts (five keys
// in one write, as a fast typist over ssh or a held-down key on a slow line
// sends them). Beside the bytes of the keys one at a time stand their floor
// and bytes / floor.
//
// The floor of a key is what drawing its change of screen (the screens
// before and after read back through libvterm) needs at least with the
// usual VT100/xterm operations, whichever renderer draws it. It counts
// - each changed cell's bytes: UTF-8, or 1 for a character of the VT100
//   line-drawing set (and 1 at each switch of character set, SO/SI);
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
//   colour (so the pen may have to change first), else of any look; or an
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
//   band's edge after a scroll there), the shortest of LF (taken to reach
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
// a row's plan is the one cheapest by its own bytes, so a dearer one that
// leaves the cursor or the pen better placed for the next row is not tried;
// a renderer may go under it with two scrolls in one frame, left and right
// margins (DECSLRM), ESC [ 1 K, two operations in one row, a shift whose
// segment starts elsewhere, a shift in a band scrolled by more than 3, a
// partial band of rows scrolled by more than 3, tab stops of its own, or an
// ESC 8 alone where an earlier frame saved the cursor at that place. A
// key drawn in fewer bytes than its floor shows such a hole: the table
// counts them ("keys under the floor") and --detail shows their bytes.
//
//   terminal_bench [--gazetron PATH] [--baseline PATH] [--runs N] [--term T] [--case TEXT] [--detail] [--keys]
//   terminal_bench --self-test
//
// --term: one terminal type only; --case: only the kinds of key whose name
// holds TEXT; --keys: every key's bytes and floor (to standard error).
// --self-test: the floor on hand-made screens (no program run), exit status
// 1 where it fails.
// --baseline: another build of the program (e.g. before a change), measured
// in the same runs. nano and jstar are taken from /usr/bin when installed.
// TERMBENCH_TERM=1 ends each program with SIGTERM instead of SIGKILL, so that
// a profiler wrapping it writes its data: instruction counts compare programs
// without the noise of a shared machine. TERMBENCH_WRAP="valgrind
// --tool=callgrind" (words split at blanks) runs every program under it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool g_detail = false;
bool g_keys = false;      // --keys: every key's bytes and floor
long long g_floorNs = 0;  // time spent computing floors

struct Counters {
  long long bytes = 0, writes = 0, cpuNs = 0, floor = 0;
  int keys = 0, below = 0;  // below: keys sent in fewer bytes than their floor
  void operator+=(const Counters& o) {
    bytes += o.bytes;
    writes += o.writes;
    cpuNs += o.cpuNs;
    floor += o.floor;
    keys += o.keys;
    below += o.below;
  }
};

long long ProcField(pid_t pid, const char* file, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string k;
  long long v = 0;
  while (in >> k >> v)
    if (k == key) return v;
  std::fprintf(stderr, "terminal_bench: %.1f s computing floors\n", g_floorNs / 1e9);
  return 0;
}

long long CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  in >> ns;
  return ns;
}

char State(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t p = all.rfind(')');
  return p != std::string::npos && p + 2 < all.size() ? all[p + 2] : '?';
}

// ------------------------------------------------------------------ the floor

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
  void Take(unsigned char c) {
    if (state_ == kEsc) {
      state_ = c == '[' ? kCsi : kText;
      if (c == 'c') top = 0, bottom = kRows - 1;
      if (c == '[') params_.clear(), odd_ = false, bang_ = false;
    } else if (state_ == kCsi) {
      if (c >= 0x40 && c <= 0x7E) {
        state_ = kText;
        if (c == 'p' && bang_) top = 0, bottom = kRows - 1;
        if (c == 'r' && !odd_ && !bang_) Set();
      } else if (c == '!') {
        bang_ = true;
      } else if ((c < '0' || c > '9') && c != ';') {
        odd_ = true;  // a private marker or an intermediate: another sequence
      } else {
        params_ += static_cast<char>(c);
      }
    } else if (c == 0x1B) {
      state_ = kEsc;
    }
  }
  void Set() {
    const size_t semi = params_.find(';');
    const std::string t = params_.substr(0, semi), b = semi == std::string::npos ? "" : params_.substr(semi + 1);
    const int tt = t.empty() ? 1 : std::atoi(t.c_str()), bb = b.empty() ? kRows : std::atoi(b.c_str());
    const int lo = std::max(tt, 1) - 1, hi = std::min(bb, kRows) - 1;
    if (lo < hi) top = lo, bottom = hi;
  }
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
};
Caps CapsOf(const std::string& term) {
  if (term == "screen") return {false, false, false, true};
  if (term == "linux") return {true, true, false, false};
  return {true, true, term.rfind("xterm", 0) == 0, true};
}

int Utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// A count parameter, left out where it is 1 (ESC [ C moves one column).
int Count(int n) { return n > 1 ? Digits(n) : 0; }

// The VT100 line-drawing set: one byte a character once the set is chosen.
bool IsLineDrawing(uint32_t c) {
  if (c < 0x80) return false;
  static const char32_t kSet[] = U"◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·";
  for (const char32_t* p = kSet; *p; ++p)
    if (*p == c) return true;
  return false;
}
// The character set a character needs: 0 either, 1 ASCII (the line-drawing
// set shows 0x5F..0x7E as other glyphs), 2 line drawing.
int CharsetOf(uint32_t c) { return IsLineDrawing(c) ? 2 : c >= 0x5F && c <= 0x7E ? 1 : 0; }
int GlyphBytes(uint32_t c) { return IsLineDrawing(c) ? 1 : Utf8Length(c); }

// The shortest SGR from one look to another: ESC [ params m, either the
// parameters that differ (39, 3x, 9x, 38;5;n, 49, 4x, 10x; 1/22, 5/25,
// 7/27) or a reset (an empty first parameter) and the look's own.
int PenCost(uint32_t from, uint32_t to) {
  if (from == to) return 0;
  auto colour = [](uint32_t v, bool bg) {
    if (v == 0) return 2;
    const uint32_t i = v - 1;
    return i < 8 ? 2 : i < 16 ? (bg ? 3 : 2) : 5 + Digits(static_cast<int>(i & 0xFF));
  };
  int changeLen = 0, changeN = 0, setLen = 0, setN = 0;
  const uint32_t fgFrom = from & 0xFF, fgTo = to & 0xFF, bgFrom = from >> 8 & 0xFF, bgTo = to >> 8 & 0xFF;
  if (fgFrom != fgTo) changeLen += colour(fgTo, false), ++changeN;
  if (bgFrom != bgTo) changeLen += colour(bgTo, true), ++changeN;
  if (fgTo) setLen += colour(fgTo, false), ++setN;
  if (bgTo) setLen += colour(bgTo, true), ++setN;
  // (Masks, not a loop over shifts: GCC 12 at -O2 got that loop wrong.)
  for (const uint32_t flag : {1u << 16, 1u << 17, 1u << 18}) {  // bold, blink, reverse
    const bool f = (from & flag) != 0, t = (to & flag) != 0;
    if (f != t) changeLen += t ? 1 : 2, ++changeN;
    if (t) setLen += 1, ++setN;
  }
  const int change = changeN ? 3 + changeLen + changeN - 1 : 3;
  return std::min(change, 3 + setLen + setN);
}

// Moves, each the fewest bytes of the usual forms (0-based cells).
// Right along a row: ESC [ n C, ESC [ c G, tabs (a stop every 8 columns).
int Forward(int from, int to) {
  int best = std::min(3 + Count(to - from), 3 + Digits(to + 1));
  const int tabs = to / 8 - from / 8, stop = to / 8 * 8;
  if (tabs > 0) best = std::min(best, tabs + (stop == to ? 0 : std::min(3 + Count(to - stop), 3 + Digits(to + 1))));
  return best;
}
// Along a row: the above, CR, BS, ESC [ n D.
int Along(int from, int to) {
  if (from == to) return 0;
  if (to == 0) return 1;
  const int way = to > from ? Forward(from, to) : std::min({from - to, 3 + Count(from - to), 3 + Digits(to + 1)});
  return std::min(way, 1 + Forward(0, to));
}
// Up or down, the column kept: LF, RI (ESC M), ESC [ n B / A, ESC [ r d.
int Vertical(int from, int to) {
  const int d = to - from;
  if (d == 0) return 0;
  const int vpa = 3 + Count(to + 1);
  return d > 0 ? std::min({d, 3 + Count(d), vpa}) : std::min({-2 * d, 3 + Count(-d), vpa});
}
// ESC [ r ; c H, either number left out where it is 1.
int Absolute(int row, int col) { return 3 + (row ? Digits(row + 1) : 0) + (col ? 1 + Digits(col + 1) : 0); }
// From one cell to another (fromRow -1: the cursor's place unknown).
// LF is allowed to bring the cursor to the next row's start too (as with
// onlcr), which keeps this a lower bound whatever the tty does.
int MoveCost(int fromRow, int fromCol, int toRow, int toCol) {
  if (fromRow < 0) return Absolute(toRow, toCol);
  fromCol = std::min(fromCol, kCols - 1);  // a pending wrap stands on the last column
  if (fromRow == toRow) return Along(fromCol, toCol);
  int best = std::min(Absolute(toRow, toCol), Vertical(fromRow, toRow) + Along(fromCol, toCol));
  if (toRow > fromRow) best = std::min(best, toRow - fromRow + Along(0, toCol));
  return best;
}

constexpr uint32_t kAnyPen = ~0u;

constexpr uint32_t kColours = 0xFFFF;  // of a look; the rest its attributes

// The pen and the character set while a row is drawn. The first pen a row
// needs is free here: the frame charges it against the pen the row is
// entered with. The first character set is free (the way into the row can
// have chosen it; switching costs at least 1 byte: SO/SI). A shift needs
// only the pen's colours (the blanks it leaves take them, not its
// attributes): until a cell is written the attributes stay unknown, then
// taken as the cell's.
struct Ink {
  uint32_t pen = kAnyPen, firstPen = kAnyPen;
  bool firstColoursOnly = false, attributesUnknown = false;
  int charset = 0;
  int Pen(uint32_t look) {
    if (pen == look && !attributesUnknown) return 0;
    int cost = 0;
    if (pen == kAnyPen)
      firstPen = look;
    else if (attributesUnknown)
      cost = PenCost((look & ~kColours) | (pen & kColours), look);
    else
      cost = PenCost(pen, look);
    pen = look, attributesUnknown = false;
    return cost;
  }
  int Colours(uint32_t look) {
    int cost = 0;
    if (pen == kAnyPen)
      firstPen = look, firstColoursOnly = attributesUnknown = true;
    else if (attributesUnknown)
      cost = PenCost(pen & kColours, look & kColours);
    else
      cost = PenCost(pen, (pen & ~kColours) | (look & kColours)), look = (pen & ~kColours) | (look & kColours);
    pen = look;
    return cost;
  }
  int Write(const Shown& c) {
    int cost = Pen(c.look) + GlyphBytes(c.ch);
    const int need = CharsetOf(c.ch);
    if (need && need != charset) cost += charset ? 1 : 0, charset = need;
    return cost;
  }
};
struct RowPlan {
  int cost = 0;
  int first = -1;  // the column the cursor must come to first; -1: nothing to draw
  int end = 0;     // the cursor's column after; kCols: just past the last (a wrap pending)
  int lo = kCols;  // the leftmost column the cursor stands on (from there to `first` or `end` taken as passed)
  uint32_t firstPen = kAnyPen, lastPen = kAnyPen;
  bool firstColoursOnly = false, lastColoursOnly = false;  // the attributes are the pen's before
  // A delete at the far end, then the insert at `toward`: the delete may
  // stand up to `span` columns further right where the cells it then moves
  // match (blanks over blanks), for a shorter way in.
  int span = 0, toward = 0;
};

// Draws the new row `want` over `have` (vacant cells: blanks of whatever
// look a shift or a scroll left there), left to right: each changed cell
// written (its UTF-8 bytes, a pen change where the look changes), the way
// between two changed cells the shorter of a move and writing the cells
// between, a blank end erased by EL where the terminal erases in that
// colour, a run of blanks by ECH, a run of one character by REP. `op` (if
// any): a shift or an erase done on the way, once the cells before its
// column are drawn; `have` shows the row as it leaves it (before its column
// the row as it was).
struct RowOp {
  int at, entry, exit, cost;  // the cursor goes to entry; the op leaves it at exit
  uint32_t pen;               // the pen it needs, or kAnyPen
  bool colours;               // of that pen only its colours (a shift)
};
RowPlan DrawRow(const Shown* want, const Shown* have, const bool* vacant, const RowOp* op, const Caps& caps) {
  bool changed[kCols];
  int firstChanged = kCols;
  for (int c = kCols - 1; c >= 0; --c) {
    changed[c] = vacant[c] ? want[c].ch != ' ' : want[c] != have[c];
    if (changed[c]) firstChanged = c;
  }
  RowPlan plan;
  if (firstChanged == kCols && !op) return plan;
  int tail = kCols;
  while (tail > 0 && want[tail - 1].ch == ' ' && want[tail - 1].look == want[kCols - 1].look) --tail;
  auto erasable = [&](uint32_t look) { return caps.bce || (look & 0xFFFF) == 0; };
  Ink ink;
  int cur = -1, cost = 0;
  // The way from cur to the column `to` on this row, ready to write there:
  // a move, or writing the cells between where that is less.
  auto way = [&](int to) {
    if (cur == to) return 0;
    const int move = Along(std::min(cur, kCols - 1), to);
    if (to < cur || to - cur >= move) return move;  // each cell written is a byte at least
    Ink printed = ink;
    int print = 0;
    for (int d = cur; d < to; ++d) print += printed.Write(want[d]);
    Ink printedThen = printed, movedThen = ink;
    if (print + printedThen.Pen(want[to].look) >= move + movedThen.Pen(want[to].look)) return move;
    ink = printed;
    return print;
  };
  bool opDone = !op;
  auto doOp = [&] {
    if (cur < 0)
      plan.first = op->entry;
    else
      cost += way(op->entry);
    cost += op->cost + (op->pen == kAnyPen ? 0 : op->colours ? ink.Colours(op->pen) : ink.Pen(op->pen));
    cur = op->exit;
    opDone = true;
  };
  for (int c = firstChanged; c < kCols;) {
    if (!changed[c]) {
      ++c;
      continue;
    }
    if (!opDone && c >= op->at) doOp();
    if (cur < 0)
      plan.first = cur = c;
    else
      cost += way(c);
    cur = c;
    const Shown w = want[c];
    if (c >= tail && erasable(w.look)) {  // EL
      cost += ink.Pen(w.look) + 3;
      break;
    }
    int last = c;  // the run of cells like this one, to its last changed cell
    for (int d = c + 1; d < kCols && want[d] == w; ++d)
      if (changed[d]) last = d;
    const int run = last - c + 1;
    if (run >= 2 && w.ch == ' ' && caps.ech && erasable(w.look)) {
      int next = last + 1;
      while (next < kCols && !changed[next]) ++next;
      Ink erased = ink, written = ink;
      const int ech = erased.Pen(w.look) + 3 + Count(run);
      int write = 0;
      for (int d = c; d <= last; ++d) write += written.Write(want[d]);
      const int after = next < kCols ? Along(c, next) : 0;
      const int afterWritten = next < kCols ? Along(std::min(last + 1, kCols - 1), next) : 0;
      if (ech + after < write + afterWritten) {
        ink = erased;
        cost += ech;
        c = last + 1;  // the cursor stays where the erase began
        continue;
      }
    }
    if (run >= 2 && caps.rep) {
      const int one = GlyphBytes(w.ch);
      if (one + 3 + Count(run - 1) < run * one) {
        cost += ink.Write(w) + 3 + Count(run - 1);
        cur = c = last + 1;
        continue;
      }
    }
    cost += ink.Write(w);
    cur = ++c;
  }
  if (!opDone) doOp();
  plan.cost = cost;
  plan.end = cur;
  plan.lo = std::min({plan.first, plan.end, firstChanged, op ? op->at : kCols});
  plan.firstPen = ink.firstPen;
  plan.lastPen = ink.pen;
  plan.firstColoursOnly = ink.firstColoursOnly;
  plan.lastColoursOnly = ink.attributesUnknown;
  return plan;
}

// A cell as a number, for the quick bounds on shifts (two cells alike in
// it but not alike only make a bound lower: still a bound).
uint32_t CellHash(const Shown& c) { return c.ch * 2654435761u ^ c.look; }

// The ways to draw new row `want` over old row `src` (nullptr: a row a
// scroll brought in, blank): as it stands, or with one operation on the way:
// - a shift of a segment [p, q) of the old row by any s columns (ICH/DCH
//   at p, p the first changed cell or, for a row over its own old
//   self, the cell before it or the start of one of its next two changed
//   runs): q = 80 with one shift, or q the start of the row's unchanged end
//   with two (the far end deleted or inserted so that it stays put); cells
//   a shift vacates are blanks in the pen's colours (of any look without
//   bce);
// - an erase to the line's end (EL) where one of the first two runs of
//   changed blanks starts, the cells after it then drawn over blanks.
// The operations are tried only when asked (Best), cheapest bound first:
// most rows never need them.
class RowChoices {
 public:
  // Over a row of blanks of one look (a scroll or an erase brought it in).
  void PrepareOver(const Shown* want, uint32_t look, const Caps& caps) {
    want_ = want, src_ = nullptr, caps_ = &caps;
    variants_.clear();
    next_ = 0;
    bool vacant[kCols] = {};
    Shown blank[kCols];
    std::fill(blank, blank + kCols, Shown{' ', look});
    plan_ = DrawRow(want, blank, vacant, nullptr, caps);
  }
  void Prepare(const Shown* want, const Shown* src, const Caps& caps, bool ownRow) {
    want_ = want, src_ = src, caps_ = &caps;
    variants_.clear();
    next_ = 0;
    bool vacant[kCols];
    std::fill(vacant, vacant + kCols, !src);
    Shown blank[kCols];
    plan_ = DrawRow(want, src ? src : blank, vacant, nullptr, caps);
    if (!src || plan_.first < 0 || plan_.cost <= 3) return;  // an operation costs 3 at least
    // Bounds, to try the promising ones only: a changed cell costs a byte at
    // least, except the fourth and later of a run of one character (an
    // erase or a repeat takes 3 bytes or more for any run). Prefix sums:
    // weights, of the changed cells, of the cells a vacant blank is not,
    // bytes.
    int weight[kCols], weights[kCols + 1] = {0}, changedWeights[kCols + 1] = {0}, vacantWeights[kCols + 1] = {0},
                                       glyphs[kCols + 1] = {0};
    for (int c = 0, run = 0; c < kCols; ++c) {
      wantKey_[c] = CellHash(want[c]);
      srcKey_[c] = CellHash(src[c]);
      run = c > 0 && want[c] == want[c - 1] ? run + 1 : 0;
      weight[c] = run < 3 ? 1 : 0;
      weights[c + 1] = weights[c] + weight[c];
      changedWeights[c + 1] = changedWeights[c] + (want[c] != src[c] ? weight[c] : 0);
      vacantWeights[c + 1] = vacantWeights[c] + (want[c].ch != ' ' ? weight[c] : 0);
      glyphs[c + 1] = glyphs[c] + GlyphBytes(want[c].ch);
    }
    int z = kCols;
    while (want[z - 1] == src[z - 1]) --z;
    // Where changed runs start: the shifts' and the erases' columns.
    for (int c = 0, starts = 0, blanks = 0; c < z; ++c) {
      if (want[c] == src[c] || (c > 0 && want[c - 1] != src[c - 1])) continue;
      if (starts < (ownRow ? 3 : 1)) AddShifts(c, z, weight, weights, vacantWeights, glyphs), ++starts;
      // A column earlier too: a shorter move there (ESC [ 9 G, not 10) can
      // pay for rewriting the cell the shift then moves.
      if (starts == 1 && c > 0 && ownRow) AddShifts(c - 1, z, weight, weights, vacantWeights, glyphs);
      const bool erasable = caps.bce || (want[c].look & 0xFFFF) == 0;
      if (want[c].ch == ' ' && erasable && blanks < 2) {
        // Over blanks of that look from c on.
        int bound = 3 + changedWeights[c] - changedWeights[0];
        for (int d = c; d < kCols; ++d) bound += want[d].ch != ' ' || want[d].look != want[c].look ? weight[d] : 0;
        if (bound < plan_.cost) variants_.push_back({bound, c, 0, kCols, 3});
        ++blanks;
      }
    }
    std::sort(variants_.begin(), variants_.end(), [](const Variant& x, const Variant& y) { return x.bound < y.bound; });
  }
  // No plan of this row costs less.
  int Bound() const { return next_ < variants_.size() ? std::min(plan_.cost, variants_[next_].bound) : plan_.cost; }
  const RowPlan& Best() {
    Shown have[kCols];
    bool vacant[kCols];
    for (; next_ < variants_.size() && variants_[next_].bound < plan_.cost; ++next_) {
      const Variant& v = variants_[next_];
      const int p = v.at, s = v.s, q = v.q, n = s < 0 ? -s : s;
      RowOp op{p, p, p, v.ops, kAnyPen, false};
      if (s == 0) {  // an erase: blanks of the look of p from p on
        op.pen = want_[p].look;
        for (int c = 0; c < kCols; ++c) have[c] = c < p ? src_[c] : Shown{' ', want_[p].look}, vacant[c] = false;
      } else {
        // After the shift: inside [p, q) cell c shows src[c - s], a vacant
        // blank where the segment moved away.
        for (int c = 0; c < kCols; ++c) {
          const bool moved = c >= p && c < q;
          vacant[c] = moved && (s > 0 ? c < p + n : c >= q - n);
          have[c] = moved && !vacant[c] ? src_[c - s] : src_[c];
        }
        if (q < kCols && s > 0) op.entry = q - n;  // the far end's delete first
        if (q < kCols && s < 0) op.exit = q - n;   // the far end's insert last
        // Where the terminal erases in colour the blanks a shift leaves take
        // the pen's colours: those of the first blank wanted there.
        for (int c = 0; c < kCols && caps_->bce; ++c)
          if (vacant[c] && want_[c].ch == ' ') {
            op.pen = want_[c].look & kColours, op.colours = true;
            break;
          }
        for (int c = 0; c < kCols && op.colours; ++c)
          if (vacant[c]) have[c] = Shown{' ', op.pen}, vacant[c] = false;
      }
      RowPlan plan = DrawRow(want_, have, vacant, &op, *caps_);
      if (s > 0 && q < kCols && plan.first == op.entry) {
        int far = q;
        while (far < kCols && src_[far - n] == src_[far]) ++far;
        plan.span = far - q, plan.toward = p;
      }
      if (plan.cost < plan_.cost) plan_ = plan;
    }
    next_ = variants_.size();
    return plan_;
  }

 private:
  struct Variant {
    int bound, at, s, q, ops;  // s 0: an erase at `at`
  };
  // The shifts of segments that start at p: for each s the weight of the
  // cells that match where the segment lands (one shift: all of [lo, hi);
  // two: [lo, hi2)), from the pairs of alike cells (a chain of the old
  // row's cells by hash); the changed cells before p count too.
  void AddShifts(int p, int z, const int* weight, const int* weights, const int* vacantWeights, const int* glyphs) {
    constexpr int kMaxShift = kCols - 1, kBuckets = 128;
    auto range = [&](int s, int& lo, int& hi, int& hi2) {
      const int n = s < 0 ? -s : s;
      lo = s > 0 ? p + n : p, hi = s > 0 ? kCols : kCols - n;
      hi2 = std::min(std::max(s > 0 ? z : z - n, lo), hi);
    };
    int before = 0;  // the changed cells before p
    for (int c = 0; c < p; ++c) before += want_[c] != src_[c] ? weight[c] : 0;
    int head[kBuckets], chain[kCols];
    std::fill(head, head + kBuckets, -1);
    for (int d = kCols - 1; d >= 0; --d) chain[d] = head[srcKey_[d] % kBuckets], head[srcKey_[d] % kBuckets] = d;
    int matched[2 * kMaxShift + 1] = {0}, matched2[2 * kMaxShift + 1] = {0};
    for (int c = p; c < kCols; ++c) {
      if (!weight[c]) continue;
      for (int d = head[wantKey_[c] % kBuckets]; d >= 0; d = chain[d]) {
        const int s = c - d;
        if (s == 0 || s > kMaxShift || s < -kMaxShift || srcKey_[d] != wantKey_[c]) continue;
        int lo, hi, hi2;
        range(s, lo, hi, hi2);
        if (c >= lo && c < hi) matched[s + kMaxShift] += weight[c];
        if (c >= lo && c < hi2) matched2[s + kMaxShift] += weight[c];
      }
    }
    auto vacantSum = [&](int a, int b) { return vacantWeights[b] - vacantWeights[a]; };
    for (int s = -kMaxShift; s <= kMaxShift; ++s) {
      const int n = s < 0 ? -s : s;
      if (s == 0 || kCols - p <= n) continue;
      const int shift = 3 + Count(n);
      int lo, hi, hi2;
      range(s, lo, hi, hi2);
      const int moved = weights[hi] - weights[lo] - matched[s + kMaxShift];
      const int moved2 = weights[hi2] - weights[lo] - matched2[s + kMaxShift];
      auto add = [&](int bound, int q, int ops) {
        if (before + bound < plan_.cost) variants_.push_back({before + bound, p, s, q, ops});
      };
      add(shift + moved + (s > 0 ? vacantSum(p, p + n) : vacantSum(kCols - n, kCols)), kCols, shift);
      if (z == kCols || z - p <= n) continue;
      const int ops = 2 * shift + (s > 0 ? Along(z - n, p) : std::min(Along(p, z - n), glyphs[z - n] - glyphs[p]));
      add(ops + moved2 + (s > 0 ? vacantSum(p, p + n) : vacantSum(z - n, z)), z, ops);
    }
  }

  std::vector<Variant> variants_;
  size_t next_ = 0;
  const Shown* want_ = nullptr;
  const Shown* src_ = nullptr;
  const Caps* caps_ = nullptr;
  RowPlan plan_;
  uint32_t wantKey_[kCols], srcKey_[kCols];
};

// The floor of one change of screen (see the top of the file).
long long Floor(const Snapshot& from, const Snapshot& to, const Caps& caps) {
  constexpr int kNear = 3;  // scrolls searched over every band, with shifts
  constexpr int kMaxLooks = 12;
  constexpr int kBlank = 2 * kNear + 1, kSame = kBlank + 1, kOver = kSame + 1, kPlans = kOver + kMaxLooks;
  constexpr int kOwn = kNear;  // plan index of k = 0
  // choices[r][k + kNear]: row r drawn over what old row r + k showed;
  // [kSame]: nothing to draw; [kOver + i]: over blanks of looks[i]. Kept
  // from call to call for their memory. kBlank names a row brought in by a
  // scroll or an erase, drawn over blanks of the one look all those rows
  // take: the pen's colours where the terminal erases in colour (none of
  // its attributes), else the default ones. The looks tried: those of the
  // blanks wanted, the commonest first.
  static std::vector<std::array<RowChoices, kPlans>> choices(kRows);
  auto want = [&](int r) { return &to.cells[r * kCols]; };
  auto had = [&](int r) { return &from.cells[r * kCols]; };
  auto sameRow = [&](int r, int old) { return std::equal(want(r), want(r) + kCols, had(old)); };
  std::vector<uint32_t> looks = {0};
  if (caps.bce) {
    std::map<uint32_t, int> count;
    for (const Shown& c : to.cells)
      if (c.ch == ' ' && (c.look & ~kColours) == 0 && c.look != 0) ++count[c.look];
    std::vector<std::pair<int, uint32_t>> byCount;
    for (const auto& [look, n] : count) byCount.push_back({-n, look});
    std::sort(byCount.begin(), byCount.end());
    for (size_t i = 0; i < byCount.size() && looks.size() < kMaxLooks; ++i) looks.push_back(byCount[i].second);
  }
  const int nLooks = static_cast<int>(looks.size());
  for (int r = 0; r < kRows; ++r) {
    for (int k = -kNear; k <= kNear; ++k)
      if (r + k >= 0 && r + k < kRows) choices[r][k + kNear].Prepare(want(r), had(r + k), caps, k == 0);
    choices[r][kSame].Prepare(want(r), want(r), caps, false);
    for (int i = 0; i < nLooks; ++i) choices[r][kOver + i].PrepareOver(want(r), looks[i], caps);
  }

  // One frame: (after a scroll that cost `op` and left the cursor at
  // (row, col)) the rows in order, each by its plan, then the cursor to
  // its place: a move, or ESC 7 ... ESC 8 (4 bytes). The order: top to
  // bottom (as curses draws), or from the cursor's row (old or new) down and
  // then round from the top (as the cursor's row drawn first, the status
  // lines after): the cheapest of the three.
  int source[kRows];
  // A move, or writing the cells of the row the cursor is on up to the
  // column wanted and then a move up or down.
  // Or a move to a cell before the one wanted on its row and writing the
  // cells between again.
  auto Reach = [&](int row, int col, int toRow, int toCol) {
    int best = MoveCost(row, col, toRow, toCol);
    int print = 0;
    for (int c = toCol - 1; c >= 0 && print < best; --c) {
      print += GlyphBytes(want(toRow)[c].ch);
      best = std::min(best, MoveCost(row, col, toRow, c) + print);
    }
    if (col < 0 || col >= toCol) return best;
    print = Vertical(row, toRow);
    for (int c = col; c < toCol && print < best; ++c) print += GlyphBytes(want(row)[c].ch);
    return std::min(best, print);
  };
  // ESC 7 ... ESC 8 (4 bytes) takes the cursor back to where it was saved,
  // so it must have stood at its final place on the way: where it started,
  // on the row it ends on between the first and the last cell drawn there
  // (taken as passed), or by a detour between two rows drawn.
  const bool startsThere = from.row == to.row && from.col == to.col;
  uint32_t startPen = from.pen;  // the pen the rows start with (after a scroll, the one it needed)
  auto inOrder = [&](long long op, int row, int col, int firstRow) {
    long long cost = op;
    uint32_t pen = startPen;
    int detour = startsThere ? 0 : INT_MAX;
    for (int i = 0; i < kRows; ++i) {
      const int r = (firstRow + i) % kRows;
      const RowPlan& p = choices[r][source[r]].Best();
      if (p.first < 0) continue;
      int move = col == kCols && r == row + 1 && p.first == 0 ? 0 : Reach(row, col, r, p.first);
      if (detour > 0) {
        if (r == to.row && p.lo <= to.col && to.col <= std::max(p.first, p.end))
          detour = 0;
        else
          detour = std::min(detour, std::max(0, Reach(row, col, to.row, to.col) +
                                                     Reach(to.row, to.col, r, p.first) - move));
      }
      for (int d = 1; d <= p.span; ++d)
        move =
            std::min(move, Reach(row, col, r, p.first + d) + Along(p.first + d, p.toward) - Along(p.first, p.toward));
      const uint32_t firstPen = p.firstColoursOnly ? (pen & ~kColours) | (p.firstPen & kColours) : p.firstPen;
      cost += move + (p.firstPen == kAnyPen ? 0 : PenCost(pen, firstPen)) + p.cost;
      row = r, col = p.end;
      if (p.lastPen != kAnyPen) pen = p.lastColoursOnly ? (pen & ~kColours) | (p.lastPen & kColours) : p.lastPen;
    }
    const long long back = Reach(row, col, to.row, to.col);
    return cost + (detour == INT_MAX ? back : std::min<long long>(back, 4LL + detour));
  };
  auto frame = [&](long long op, int row, int col) {
    long long cost = inOrder(op, row, col, 0);
    if (from.row > 0) cost = std::min(cost, inOrder(op, row, col, from.row));
    if (to.row > 0 && to.row != from.row) cost = std::min(cost, inOrder(op, row, col, to.row));
    return cost;
  };
  // A scroll of the band [a, b] by k (old row r + k shows at r), `pen` the
  // bytes of the pen change before it. With the band as the scroll region
  // (as the terminal has it, or set by ESC [ t ; b r, which takes the cursor
  // home): ESC [ n S / T with the cursor anywhere, or at the band's edge LFs
  // (k > 0, at b), RIs (k < 0, at a), ESC [ n M / L (at a). Inside the
  // region as it stands: ESC [ n M / L at a where the band ends at the
  // region's bottom, else a pair of them (a delete at one end of the band,
  // then an insert at the other). The cursor goes to the edge at its own
  // column, at the start of the row, or where the edge row is drawn first,
  // and stays there.
  long long best = 0;
  auto scrolled = [&](int k, int a, int b, long long rowsAtLeast, long long pen) {
    const int n = k < 0 ? -k : k, shift = 3 + Count(n);
    auto atEdge = [&](int row, int col, long long op, int edge, int scroll) {
      const int first = choices[edge][source[edge]].Best().first;
      for (const int at : {col, 0, first}) {
        if (at < 0) continue;
        const long long cost = op + MoveCost(row, col, edge, at) + scroll;
        if (cost + rowsAtLeast < best) best = std::min(best, frame(cost, edge, at));
      }
    };
    auto asRegion = [&](int row, int col, long long op) {
      if (caps.su && op + shift + rowsAtLeast < best) best = std::min(best, frame(op + shift, row, col));
      atEdge(row, col, op, k > 0 ? b : a, k > 0 ? n : 2 * n);
      atEdge(row, col, op, a, shift);
    };
    if (from.top == a && from.bottom == b) return asRegion(from.row, from.col, pen);
    asRegion(0, 0, pen + 3 + (a ? Digits(a + 1) : 0) + (b != kRows - 1 ? 1 + Digits(b + 1) : 0));
    if (a < from.top || b > from.bottom) return;
    if (b == from.bottom) return atEdge(from.row, from.col, pen, a, shift);
    const int one = k > 0 ? a : b - n + 1, other = k > 0 ? b - n + 1 : a;
    for (const int col : {from.col, 0}) {
      const long long cost = pen + MoveCost(from.row, from.col, one, col) + shift + Vertical(one, other) + shift;
      if (cost + rowsAtLeast < best) best = std::min(best, frame(cost, other, col));
    }
  };

  // The candidates: no scroll; every band [a, b] scrolled by a near k, the
  // rows it brings in blank; for far k (PgDn, PgUp) each longest band of
  // whole rows that stand k rows away, with the rows it brings in. Tried
  // cheapest bound first (a sum of bounds of the rows' costs, from prefix
  // sums), then against the rows' costs with their shifts tried: no frame
  // goes under either, so the search stops at the first bound not under
  // the best frame found.
  struct Candidate {
    long long atLeast;
    int k, a, b, runFrom, runTo;  // far k: rows [runFrom, runTo) show old rows whole; an erase: runFrom its bytes
  };
  std::vector<std::array<long long, kRows + 1>> sum(kBlank + 1);
  for (int i = 0; i <= kBlank; ++i) {
    sum[i][0] = 0;
    for (int r = 0; r < kRows; ++r) {
      int bound = i < kBlank ? choices[r][i].Bound() : INT_MAX;
      for (int l = 0; i == kBlank && l < nLooks; ++l) bound = std::min(bound, choices[r][kOver + l].Bound());
      sum[i][r + 1] = sum[i][r] + bound;
    }
  }
  auto rows = [&](int i, int a, int b) { return sum[i][b + 1] - sum[i][a]; };  // rows a..b
  std::vector<Candidate> candidates = {{rows(kOwn, 0, kRows - 1), 0, 0, -1, 0, 0}};
  for (int k = -kNear; k <= kNear; ++k) {
    if (k == 0) continue;
    const int n = k < 0 ? -k : k;
    for (int a = 0; a < kRows; ++a)
      for (int b = a + n; b < kRows; ++b) {
        const long long moved = k > 0 ? rows(k + kNear, a, b - n) + rows(kBlank, b - n + 1, b)
                                      : rows(kBlank, a, a + n - 1) + rows(k + kNear, a + n, b);
        candidates.push_back({1 + rows(kOwn, 0, a - 1) + rows(kOwn, b + 1, kRows - 1) + moved, k, a, b, 0, 0});
      }
  }
  for (int k = -(kRows - 1); k < kRows; ++k) {
    if (k >= -kNear && k <= kNear) continue;
    const int n = k < 0 ? -k : k;
    for (int r = 0; r < kRows; ++r) {
      int e = r;
      bool changes = false;
      while (e < kRows && e + k >= 0 && e + k < kRows && sameRow(e, e + k)) changes |= !sameRow(e, e), ++e;
      if (e > r && changes) {
        const int a = k > 0 ? r : r - n, b = k > 0 ? e - 1 + n : e - 1;  // the region
        const long long brought = k > 0 ? rows(kBlank, e, b) : rows(kBlank, a, r - 1);
        candidates.push_back({1 + rows(kOwn, 0, a - 1) + rows(kOwn, b + 1, kRows - 1) + brought, k, a, b, r, e});
        // Or the band of the scroll region the program left, where the run
        // holds all the rows that scroll keeps.
        const int top = from.top, bottom = from.bottom;
        const int keepFrom = k > 0 ? top : top + n, keepTo = k > 0 ? bottom - n + 1 : bottom + 1;
        if ((top != a || bottom != b) && keepFrom < keepTo && r <= keepFrom && keepTo <= e) {
          const long long in = k > 0 ? rows(kBlank, keepTo, bottom) : rows(kBlank, top, keepFrom - 1);
          candidates.push_back({1 + rows(kOwn, 0, top - 1) + rows(kOwn, bottom + 1, kRows - 1) + in, k, top, bottom,
                                keepFrom, keepTo});
        }
      }
      r = e;
    }
  }
  // Or no scroll and the screen erased below (ESC [ J, 3 bytes) from the
  // start of row a, or from where row a - 1 ends when that row is drawn
  // (taken as free there: it can stand for the row's EL); the rows from a
  // drawn over blanks. Where the cursor must go for it is not counted.
  constexpr int kEraseBelow = kRows;
  for (int a = 0; a < kRows; ++a) {
    const int op = a > 0 && choices[a - 1][kOwn].Bound() > 0 ? 0 : 3;
    candidates.push_back({op + rows(kOwn, 0, a - 1) + rows(kBlank, a, kRows - 1), kEraseBelow, a, kRows - 1, op, 0});
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& x, const Candidate& y) { return x.atLeast < y.atLeast; });
  best = LLONG_MAX / 4;
  for (const Candidate& c : candidates) {
    if (c.atLeast >= best) break;
    const bool near = c.k >= -kNear && c.k <= kNear;
    for (int l = 0; l < (c.k ? nLooks : 1); ++l) {
      std::fill(source, source + kRows, kOwn);
      for (int r = c.a; r <= c.b; ++r)
        source[r] = near ? (r + c.k >= c.a && r + c.k <= c.b ? c.k + kNear : kOver + l)
                         : (c.k != kEraseBelow && r >= c.runFrom && r < c.runTo ? kSame : kOver + l);
      // Where the terminal erases in colour, the blanks brought in take the
      // pen's colours: the pen has them by the scroll or the erase.
      startPen = c.k && caps.bce ? (from.pen & ~kColours) | looks[l] : from.pen;
      const long long pen = PenCost(from.pen, startPen);
      const long long op = (c.k == kEraseBelow ? c.runFrom : c.k ? 1 : 0) + pen;
      long long exact = 0;
      for (int r = 0; r < kRows && op + exact < best; ++r) exact += choices[r][source[r]].Best().cost;
      if (op + exact >= best) continue;
      if (c.k == 0 || c.k == kEraseBelow)
        best = std::min(best, frame(op, from.row, from.col));
      else
        scrolled(c.k, c.a, c.b, exact, pen);
    }
  }
  return best;
}

uint32_t Colour(const VTermColor& col, bool isDefault) {
  if (isDefault) return 0;
  if (VTERM_COLOR_IS_INDEXED(&col)) return 1 + col.indexed.idx;
  return 0x100 | (col.rgb.red ^ col.rgb.green << 2 ^ col.rgb.blue << 4);
}

// The screen, the cursor and the pen as libvterm shows them.
Snapshot LookAt(VTerm* vt) {
  VTermScreen* screen = vterm_obtain_screen(vt);
  VTermState* state = vterm_obtain_state(vt);
  Snapshot s;
  s.cells.resize(kRows * kCols);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      Shown& x = s.cells[r * kCols + c];
      x.ch = cell.chars[0] ? cell.chars[0] : ' ';
      x.look = Colour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) |
               Colour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << 8 | cell.attrs.bold << 16 |
               cell.attrs.blink << 17 | cell.attrs.reverse << 18;
    }
  VTermPos pos;
  vterm_state_get_cursorpos(state, &pos);
  s.row = pos.row;
  s.col = pos.col;
  VTermValue v;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
  s.pen = Colour(v.color, VTERM_COLOR_IS_DEFAULT_FG(&v.color));
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
  s.pen |= Colour(v.color, VTERM_COLOR_IS_DEFAULT_BG(&v.color)) << 8;
  const VTermAttr flags[] = {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE};
  for (int i = 0; i < 3; ++i) {
    vterm_state_get_penattr(state, flags[i], &v);
    s.pen |= static_cast<uint32_t>(v.boolean ? 1 : 0) << (16 + i);
  }
  return s;
}

class Session {
 public:
  Session(const std::string& dir, const std::string& term, const std::vector<std::string>& argv)
      : vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) _exit(126);
      std::vector<std::string> env = {"TERM=" + term, "LC_ALL=C.UTF-8", "ESCDELAY=25", "PATH=/usr/bin:/bin",
                                      "HOME=" + dir};
      std::vector<char*> envp, args;
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      std::vector<std::string> a;
      if (const char* wrap = std::getenv("TERMBENCH_WRAP"))
        for (const char* p = wrap; *p;) {
          while (*p == ' ') ++p;
          const char* e = p;
          while (*e && *e != ' ') ++e;
          if (e > p) a.emplace_back(p, e);
          p = e;
        }
      a.insert(a.end(), argv.begin(), argv.end());
      for (auto& s : a) args.push_back(s.data());
      args.push_back(nullptr);
      ::execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    Idle(300);
    // A program that did not start would leave every later key waiting on a
    // dead child: say so and stop.
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      std::fprintf(stderr, "terminal_bench: %s ended at start (%s %d)\n", argv.front().c_str(),
                   WIFEXITED(st) ? "exit code" : "signal", WIFEXITED(st) ? WEXITSTATUS(st) : WTERMSIG(st));
      std::exit(1);
    }
  }
  ~Session() {
    if (pid_ > 0) {
      ::kill(pid_, std::getenv("TERMBENCH_TERM") ? SIGTERM : SIGKILL);
      int st;
      ::waitpid(pid_, &st, 0);
    }
    if (master_ >= 0) ::close(master_);
    vterm_free(vt_);
  }

  // Sends bytes at once and waits until the program has read them and gone quiet.
  void Send(const std::string& bytes) {
    out_.clear();
    const long long readsBefore = ProcField(pid_, "io", "syscr:");
    if (::write(master_, bytes.data(), bytes.size()) < 0) return;
    // A lone Esc is one only after the escape delay.
    if (bytes == "\x1b") ::usleep(80000);
    auto start = Clock::now();
    while (ProcField(pid_, "io", "syscr:") == readsBefore && Clock::now() - start < std::chrono::milliseconds(1000))
      Drain(1);
    Idle(4);
  }

  Counters Now() const {
    Counters c;
    c.bytes = bytes_;
    c.writes = ProcField(pid_, "io", "syscw:");
    c.cpuNs = CpuNs(pid_);
    return c;
  }

  Snapshot Look() const {
    Snapshot s = LookAt(vt_);
    s.top = margins_.top, s.bottom = margins_.bottom;
    return s;
  }

  // What the program wrote since the last Send began.
  const std::string& LastOutput() const { return out_; }

 private:
  bool Drain(int waitMs) {
    pollfd p{master_, POLLIN, 0};
    bool got = false;
    while (::poll(&p, 1, got ? 0 : waitMs) > 0) {
      char buf[65536];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      bytes_ += n;
      out_.append(buf, static_cast<size_t>(n));
      vterm_input_write(vt_, buf, static_cast<size_t>(n));
      margins_.Feed(buf, static_cast<size_t>(n));
      got = true;
    }
    // Answers to the programs' queries (cursor position, device attributes).
    char answer[256];
    for (size_t n; (n = vterm_output_read(vt_, answer, sizeof answer)) > 0;)
      if (::write(master_, answer, n) < 0) break;
    return got;
  }
  // Quiet: sleeping, and nothing written for quietMs.
  void Idle(int quietMs) {
    auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(3)) {
      const long long w = ProcField(pid_, "io", "syscw:");
      if (Drain(quietMs)) continue;
      if (State(pid_) == 'S' && ProcField(pid_, "io", "syscw:") == w && !Drain(0)) return;
    }
  }

  pid_t pid_ = -1;
  int master_ = -1;
  long long bytes_ = 0;
  std::string out_;
  Margins margins_;
  VTerm* vt_;
  VTermScreen* screen_;
};

// Keys by name, sent as each terminal sends them (after the programs asked
// for its application mode, as all three do); one character stands for itself.
enum class Key { Up, Down, Left, Right, Home, End, PgUp, PgDn, Enter, Backspace, Del, Top, Bottom, Esc };
struct Stroke {
  Key key;
  char ch;  // 0: the named key
};
using Script = std::vector<Stroke>;

std::string BytesOf(const Stroke& s, const std::string& term, const std::string& program) {
  if (s.ch) return std::string(1, s.ch);
  const bool linux = term == "linux", xterm = term.rfind("xterm", 0) == 0;
  switch (s.key) {
    case Key::Up:
      return linux ? "\x1b[A" : "\x1bOA";
    case Key::Down:
      return linux ? "\x1b[B" : "\x1bOB";
    case Key::Right:
      return linux ? "\x1b[C" : "\x1bOC";
    case Key::Left:
      return linux ? "\x1b[D" : "\x1bOD";
    case Key::Home:
      return xterm ? "\x1bOH" : "\x1b[1~";
    case Key::End:
      return xterm ? "\x1bOF" : "\x1b[4~";
    case Key::PgUp:
      return "\x1b[5~";
    case Key::PgDn:
      return "\x1b[6~";
    case Key::Enter:
      return "\r";
    case Key::Backspace:
      return "\x7f";
    case Key::Del:
      return "\x1b[3~";
    // The start and the end of the text: ^Q R and ^Q C in WordStar's keys,
    // nano's M-\ and M-/.
    case Key::Top:
      return program == "nano" ? "\x1b\\" : "\x11r";
    case Key::Bottom:
      return program == "nano" ? "\x1b/"
                               : "\x11"
                                 "c";
    case Key::Esc:
      return "\x1b";
  }
  return "";
}

Script Typed(const std::string& s) {
  Script k;
  for (char c : s) k.push_back({Key::Esc, c});
  return k;
}
Script Repeat(Key key, int n) { return Script(static_cast<size_t>(n), Stroke{key, 0}); }
Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The 650-key editing script: typing, line ends, moves, deletions.
Script EditScript() {
  Script s;
  const char* sentences[] = {"the sysop posts news ", "modems hum all night ", "callers read bulletins ",
                             "frames in every colour ", "a board for the town "};
  for (int block = 0; block < 10; ++block) {
    s = s + Typed(sentences[block % 5]) + Typed("ok") + Repeat(Key::Enter, 1) + Repeat(Key::Down, 3) +
        Repeat(Key::Right, 6) + Repeat(Key::End, 1) + Repeat(Key::Home, 1) + Repeat(Key::Up, 2) +
        Repeat(Key::Backspace, 3) + Typed("news") + Repeat(Key::Left, 4) + Repeat(Key::Right, 2) +
        Repeat(Key::Down, 5) + Typed("x y") + Repeat(Key::Up, 3);
  }
  s.resize(650, Stroke{Key::Right, 0});
  return s;
}

std::string Lines(int count, unsigned seed) {
  const char* words[] = {"the", "sysop",  "keeps",     "news", "for",    "every", "caller", "of",    "board",
                         "and", "builds", "bulletins", "in",   "colour", "with",  "frames", "while", "modems"};
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string line;
    for (;;) {
      seed = seed * 1103515245u + 12345u;
      const std::string w = words[(seed >> 16) % 18];
      if (line.size() + w.size() + 1 > 66) break;
      line += (line.empty() ? "" : " ") + w;
    }
    out += line + "\r\n";
  }
  return out;
}

struct Program {
  std::string name, binary;
  bool gazetron = true;
};

// One kind of key: from the top of a text, the keys that bring the cursor
// where the kind is measured, then the measured keys.
struct Case {
  const char* name;
  bool bigText;  // the 60 KB text instead of the 45-line one
  Script reach, keys;
  int burst = 5;  // keys per write in the bursts
};

std::vector<Case> Cases() {
  const Script word = Typed("the sysop posts news to every caller ");
  std::vector<Case> c;
  c.push_back({"typing inside a line", false, Repeat(Key::Down, 2) + Repeat(Key::Right, 10), word});
  c.push_back({"45 characters at once", false, Repeat(Key::Down, 2) + Repeat(Key::Right, 10),
               Typed("a paste or fast typing over ssh, 45 of them.."), 45});
  c.push_back({"word wrap while typing", false, Repeat(Key::Down, 4) + Repeat(Key::End, 1), word + word});
  c.push_back({"Backspace, Delete, joins", false, Repeat(Key::Down, 5) + Repeat(Key::Right, 12),
               Repeat(Key::Backspace, 6) + Repeat(Key::Del, 6) + Repeat(Key::Home, 1) + Repeat(Key::Backspace, 1) +
                   Repeat(Key::End, 1) + Repeat(Key::Del, 1) + Repeat(Key::Down, 2) + Repeat(Key::Home, 1) +
                   Repeat(Key::Backspace, 1) + Repeat(Key::Del, 4) + Repeat(Key::Backspace, 2)});
  c.push_back({"Enter", false, Repeat(Key::Down, 3) + Repeat(Key::Right, 20), Repeat(Key::Enter, 10)});
  c.push_back({"Up/Down within the window", false, {}, Repeat(Key::Down, 10) + Repeat(Key::Up, 10)});
  c.push_back({"Down through the text", false, {}, Repeat(Key::Down, 30)});
  c.push_back({"Up through the text", false, Repeat(Key::Down, 44), Repeat(Key::Up, 30)});
  c.push_back({"Left/Right", false, Repeat(Key::Down, 2), Repeat(Key::Right, 20) + Repeat(Key::Left, 20)});
  c.push_back({"Home/End", false, Repeat(Key::Down, 2),
               Script{{Key::End, 0}, {Key::Down, 0}, {Key::Home, 0}, {Key::Down, 0}} +
                   Script{{Key::End, 0}, {Key::Down, 0}, {Key::Home, 0}, {Key::Down, 0}} +
                   Script{{Key::End, 0}, {Key::Down, 0}, {Key::Home, 0}, {Key::Down, 0}}});
  c.push_back({"PgDn/PgUp", false, {}, Repeat(Key::PgDn, 5) + Repeat(Key::PgUp, 5)});
  c.push_back({"PgDn on a 60 KB text", true, {}, Repeat(Key::PgDn, 10)});
  c.push_back({"^Q R / ^Q C", false, Repeat(Key::Down, 10),
               Script{{Key::Bottom, 0}, {Key::Top, 0}, {Key::Bottom, 0}, {Key::Top, 0}}});
  // A line longer than the window: typing at its end scrolls the text
  // sideways a column a key, Home and End back and forth.
  c.push_back({"a line scrolled sideways", false,
               Repeat(Key::Down, 2) + Repeat(Key::End, 1) + Repeat(Key::Enter, 1) + Typed(std::string(68, 'w')),
               Typed("abcdefgh") + Script{{Key::Home, 0}, {Key::End, 0}, {Key::Home, 0}, {Key::End, 0}}});
  c.push_back({"the 650-key mix", false, {}, EditScript()});
  return c;
}

std::string MakeDir(bool big) {
  char tmpl[] = "/tmp/gzt-termbench-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  std::ofstream(dir + "/text.txt", std::ios::binary) << (big ? Lines(900, 11) : Lines(45, 7));
  return dir;
}

std::unique_ptr<Session> OpenEditor(const Program& p, const std::string& term, const std::string& dir) {
  if (!p.gazetron) return std::make_unique<Session>(dir, term, std::vector<std::string>{p.binary, "text.txt"});
  auto s = std::make_unique<Session>(dir, term, std::vector<std::string>{p.binary});
  for (const char* k : {"n", "i", "t", "\r", "B", "e", "n", "c", "h", "\r"})  // Import Text "text.txt"
    s->Send(k);
  return s;
}

// Bytes as C escapes, for a key's output shown with --detail.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char b[8];
    if (c == 0x1b)
      out += "\\e";
    else if (c < 0x20 || c == 0x7f)
      std::snprintf(b, sizeof b, "\\x%02x", c), out += b;
    else
      out += static_cast<char>(c);
  }
  return out;
}

// The keys one at a time (with the floor of each), or in bursts.
Counters Measure(Session& s, const Script& keys, const std::string& term, const Program& p, int burst,
                 const char* name) {
  const Counters before = s.Now();
  Counters d;
  if (burst <= 1) {
    const Caps caps = CapsOf(term);
    Snapshot look = s.Look();
    for (size_t i = 0; i < keys.size(); ++i) {
      const long long bytesBefore = s.Now().bytes;
      s.Send(BytesOf(keys[i], term, p.name));
      Snapshot after = s.Look();
      const auto start = Clock::now();
      const long long floor = Floor(look, after, caps);
      g_floorNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
      const long long bytes = s.Now().bytes - bytesBefore;
      d.floor += floor;
      // A key drawn in fewer bytes than its floor shows a hole in the floor.
      if (bytes < floor) ++d.below;
      if ((g_detail && bytes < floor) || g_keys)
        std::fprintf(stderr, "  %s%s %s %s key %zu: %lld bytes, floor %lld: %s\n",
                     bytes < floor ? "under the floor: " : "", term.c_str(), name, p.name.c_str(), i, bytes, floor,
                     Escaped(s.LastOutput()).c_str());
      look = std::move(after);
    }
  } else {
    for (size_t i = 0; i < keys.size(); i += static_cast<size_t>(burst)) {
      std::string bytes;
      for (size_t j = i; j < keys.size() && j < i + static_cast<size_t>(burst); ++j)
        bytes += BytesOf(keys[j], term, p.name);
      s.Send(bytes);
    }
  }
  Counters after = s.Now();
  d.bytes = after.bytes - before.bytes;
  d.writes = after.writes - before.writes;
  d.cpuNs = after.cpuNs - before.cpuNs;
  d.keys = static_cast<int>(keys.size());
  return d;
}

// Bytes per key, and with the floor: the floor per key and bytes / floor.
void Cell(const Counters& c, bool withFloor) {
  const double keys = c.keys ? c.keys : 1;
  std::printf(" %8.1f", c.bytes / keys);
  if (withFloor) std::printf(" %6.1f %5.2f", c.floor / keys, c.floor ? double(c.bytes) / c.floor : 0.0);
}

// The floor on hand-made changes of screen, each drawn by bytes worked out
// by hand (fed through libvterm for the screen after): the floor must not
// exceed those bytes (else it is no lower bound) nor fall under what any
// drawing of the change needs (worked out by hand too: else it says nothing).
int SelfTest() {
  struct Check {
    const char* name;
    std::string setup, keys;  // the screen before; the bytes that draw the change
    int row;                  // a row of the screen after, and what it must read
    std::string reads;
    long long atLeast;
    std::string term = "xterm-256color";
  };
  const std::string line = "the sysop keeps news for every caller of the board and builds";
  const std::string text60 = "modems hum all night while callers read bulletins in colour!";
  std::string frame;  // rows 2..17 framed (columns 1 and 78), a region over them
  for (int r = 2; r <= 17; ++r)
    frame += "\x1b[" + std::to_string(r + 1) + ";2H\u2502line " + std::to_string(r) + " of the text\x1b[" +
             std::to_string(r + 1) + ";79H\u2502";
  frame += "\x1b[3;18r\x1b[6;11H";
  std::string rows;  // rows 3..17 of text, a status line, a region over rows 5..17
  for (int r = 3; r <= 17; ++r) rows += "\x1b[" + std::to_string(r + 1) + ";1Hrow " + std::to_string(r) + ": " + line;
  rows += "\x1b[25;71HLine 4\x1b[6;18r\x1b[5;21H";
  const std::string rest = std::string("row 4: " + line).substr(20);
  std::string page;  // rows 2..20 of text under a region, the cursor on row 21
  for (int r = 2; r <= 20; ++r) page += "\x1b[" + std::to_string(r + 1) + ";1Hpage row " + std::to_string(r);
  page += "\x1b[3;21r\x1b[22;1H";
  std::vector<Check> checks = {
      {"a character typed at the end of a line", "\x1b[4;1Hhello", "X", 3, "helloX", 1},
      // Any drawing writes the X and inserts (ESC [ @) or writes the 56 cells after it.
      {"a character inserted (ICH)", "\x1b[4;1H" + line + "\x1b[4;6H", "\x1b[@X", 3,
       line.substr(0, 5) + "X" + line.substr(5), 4},
      // The X, an insert, and the frame at column 78 kept: a delete, or the cells rewritten.
      {"a character inserted in a framed row (DCH, ICH)", "\x1b[4;2H\u2502" + text60 + "\x1b[4;79H\u2502\x1b[4;13H",
       "\x1b[78G\x1b[P\x1b[13G\x1b[@X", 3, " \u2502" + text60.substr(0, 10) + "X" + text60.substr(10), 7},
      // A scroll (a byte at least) and the row it brings in: 15 characters.
      {"a band scrolled by one inside a frame (SU)", frame,
       "\x1b[S\x1b[18;2H\u2502new text here\x1b[79G\u2502\x1b[6;11H", 16, " \u2502line 17 of the text", 16},
      // The status line's digit, and the rest of the split row written (48
      // cells) or brought from row 4 by a scroll (a byte) and a delete (5),
      // row 4's 20 cells then written again.
      {"Enter: a row split, the rows below moved down (RI)", rows, "\x1b[K\r\n\x1bM" + rest + "\x1b[25;76H5\x1b[6H", 5,
       rest, 1 + 1 + 5 + 20},
      // " news" written, a delete of 5 (4 bytes) or the row rewritten, a move down.
      {"a word moved up a row by reflow (DCH)",
       "\x1b[5;1Hthe sysop keeps\x1b[6;1Hnews for every caller of the board\x1b[5;16H",
       " news\x1b"
       "7\r\n\x1b[5P\x1b"
       "8",
       5, "for every caller of the board", 10},
  };
  int failed = 0;
  // The pen: one parameter where only the background changes; a reset.
  failed += PenCost(0x10508, 0x10208) != 5 || PenCost(0x40000, 0) != 3 || PenCost(0, 0x40000) != 4;
  if (failed) std::printf("FAIL the shortest SGR\n");
  // The blank an insert leaves written again, only to move on (1 byte): then
  // down a column kept (5), and back by ESC 7 / ESC 8.
  checks.push_back({"a blank inserted, a status character below it (writing as a move)",
                    "\x1b[4;1H" + line + "\x1b[4;6H",
                    "\x1b[@ \x1b"
                    "7\x1b[25dX\x1b"
                    "8",
                    24, "      X", 14});
  // A cell changed before the insert: '*', the insert, X, a move between.
  checks.push_back({"a character changed, one inserted further on (ICH after)", "\x1b[4;1H" + line + "\x1b[4;31H",
                    "\x1b[3G*\x1b[31G\x1b[@X", 3, "th*", 7});
  // No ECH on screen: the erase, the bar (and a move to it), or 11 blanks.
  checks.push_back({"a row's text erased, its bar kept (EL, then the bar)", "\x1b[4;1Hhello world\x1b[4;79H|\x1b[4;1H",
                    "\x1b[K\x1b[79G|", 3, std::string(78, ' ') + "|", 5, "screen"});
  // A delete in a blue row, the pen left red: the blank the delete leaves
  // at the row's end takes the pen's colours, so the pen turns blue first
  // (5); then the frame's bar written back where it was (" |" after a move).
  const std::string blueRow = text60 + std::string(18, ' ') + "| ";
  checks.push_back({"a character deleted in a coloured row, the pen elsewhere (DCH)",
                    "\x1b[44m\x1b[4;1H" + blueRow + "\x1b[41m\x1b[25;1HLine 1\x1b[4;11H",
                    "\x1b"
                    "7\x1b[44m\x1b[P\x1b[78G |\x1b"
                    "8",
                    3, text60.substr(0, 10) + text60.substr(11) + std::string(19, ' ') + "|", 19});
  // Reflow after Enter: row 4 loses its end, row 5 gets it in front of its
  // own text, which moves right by 41 (the bar at column 78 kept): the
  // text (40) and two shifts (10) at least.
  auto padded = [](std::string text) { return text + std::string(78 - text.size(), ' ') + "|"; };
  checks.push_back(
      {"a row's text moved right by a word from the row above (DCH far, ICH near)",
       "\x1b[4;1H" + padded("   coloux frames in every colour okyr caller and every of while colour with") +
           "\x1b[5;1H" + padded("   bulletins for every while every modems of keeps news keeps with sysop") +
           "\x1b[4;36H",
       "\x1b[42X\n\b\x1b[41P\x1b[4G\x1b[41@yr caller and every of while colour with", 4,
       padded("   yr caller and every of while colour with bulletins for every while every"), 50});
  checks.push_back({"a page scrolled by 16 (ESC [ 16 S)", page, "\x1b[16S", 2, "page row 18", 5});
  // A blue band framed by default blanks, scrolled by one: the row it
  // brings in is blank in one look, the pen's colours, so either the band's
  // blue or the blanks at its sides take a pen change and writing (a pen
  // change, two cells and a move to them at least, and the scroll).
  std::string blue;
  for (int r = 2; r <= 17; ++r)
    blue += "\x1b[" + std::to_string(r + 1) + ";2H\x1b[44mline " + std::to_string(r) + std::string(78 - 6 - (r > 9), ' ') +
            "\x1b[m";
  blue += "\x1b[3;18r\x1b[44m\x1b[6;11H";
  checks.push_back({"a blue band between default blanks scrolled by one (SU)", blue,
                    "\x1b[S\x1b[18H\x1b[m \x1b[80G \x1b[6;11H", 16, " line 17", 7});
  // The cursor down a row, a status character changed: ESC 7 saves the
  // cursor only once it stands at its new place (a LF), else the move back
  // is spelt out.
  checks.push_back({"the cursor down a row, the status line changed (ESC 7 at the new place)", rows + "\x1b[5;31H",
                    "\n\x1b"
                    "7\x1b[25HX\x1b"
                    "8",
                    24, "X", 11});
  // Rows 2..10 of the page scrolled up by one under the region over rows
  // 2..20: the region set (7), a scroll (1) and the row brought in (3), or
  // a delete and an insert (3 each) and the moves to them; the moves to the
  // band and back, 5 at least.
  std::string words;  // rows 2..20 of unlike text under a region, the cursor on row 21
  for (int r = 2; r <= 20; ++r)
    words += "\x1b[" + std::to_string(r + 1) + ";1H" + std::to_string(r * 7919 % 1000) + " " + line.substr(r, 40);
  words += "\x1b[3;21r\x1b[22;1H";
  checks.push_back({"a band inside the region scrolled by one (the region set)", words,
                    "\x1b[3;11r\x1b[11H\nnew\x1b[22H", 10, "new", 16});
  // The erase, or each row's EL (a byte at least to reach each): 3.
  checks.push_back({"the rows below erased (ESC [ J)", rows + "\x1b[r\x1b[4;1H", "\x1b[J", 3, std::string(80, ' '), 3});
  for (const Check& c : checks) {
    VTerm* vt = vterm_new(kRows, kCols);
    vterm_set_utf8(vt, 1);
    vterm_screen_reset(vterm_obtain_screen(vt), 1);
    Margins margins;
    vterm_input_write(vt, c.setup.data(), c.setup.size());
    margins.Feed(c.setup.data(), c.setup.size());
    Snapshot before = LookAt(vt);
    before.top = margins.top, before.bottom = margins.bottom;
    vterm_input_write(vt, c.keys.data(), c.keys.size());
    const Snapshot after = LookAt(vt);
    vterm_free(vt);
    std::string reads;
    for (int col = 0; col < kCols; ++col) {
      const uint32_t ch = after.cells[c.row * kCols + col].ch;
      if (ch < 0x80)
        reads += static_cast<char>(ch);
      else if (ch < 0x800)
        reads += static_cast<char>(0xC0 | ch >> 6), reads += static_cast<char>(0x80 | (ch & 0x3F));
      else
        reads += static_cast<char>(0xE0 | ch >> 12), reads += static_cast<char>(0x80 | (ch >> 6 & 0x3F)),
            reads += static_cast<char>(0x80 | (ch & 0x3F));
    }
    const bool drawn = reads.compare(0, c.reads.size(), c.reads) == 0;
    const long long floor = Floor(before, after, CapsOf(c.term));
    const bool ok = drawn && floor <= static_cast<long long>(c.keys.size()) && floor >= c.atLeast;
    failed += !ok;
    std::printf("%s %s: floor %lld, drawn in %zu, needs at least %lld%s\n", ok ? "ok  " : "FAIL", c.name, floor,
                c.keys.size(), c.atLeast, drawn ? "" : " (the bytes do not draw the change)");
  }
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Program> programs = {{"gazetron", GAZETRON_BINARY}};
  std::vector<std::string> terms = {"xterm-256color", "screen", "linux"};
  int runs = 1;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--gazetron" && i + 1 < argc)
      programs[0].binary = argv[++i];
    else if (a == "--baseline" && i + 1 < argc)
      programs.push_back({"baseline", argv[++i]});
    else if (a == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (a == "--term" && i + 1 < argc)
      terms = {argv[++i]};
    else if (a == "--case" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--detail")
      g_detail = true;
    else if (a == "--keys")
      g_keys = true;
    else if (a == "--self-test")
      return SelfTest();
    else {
      std::fprintf(stderr,
                   "usage: terminal_bench [--gazetron PATH] [--baseline PATH] [--runs N] [--term T] [--case TEXT] "
                   "[--detail] [--keys] | --self-test\n");
      return 64;
    }
  }
  // The sessions start in a directory of their own, so a relative path
  // would name nothing there.
  for (Program& p : programs) {
    char resolved[PATH_MAX];
    if (!::realpath(p.binary.c_str(), resolved) || ::access(resolved, X_OK) != 0) {
      std::fprintf(stderr, "terminal_bench: %s: %s\n", p.binary.c_str(), std::strerror(errno ? errno : EACCES));
      return 66;
    }
    p.binary = resolved;
  }
  for (const char* other : {"nano", "jstar"}) {
    const std::string path = std::string("/usr/bin/") + other;
    if (::access(path.c_str(), X_OK) == 0)
      programs.push_back({other, path, false});
    else
      std::fprintf(stderr, "%s is not installed (sh scripts/ensure-deps.sh bench)\n", other);
  }
  std::vector<Case> cases;
  for (Case& c : Cases())
    if (std::string(c.name).find(only) != std::string::npos) cases.push_back(std::move(c));
  // [term][case][program]: one at a time, and in bursts.
  std::map<std::string, std::vector<std::vector<Counters>>> one, burst;
  for (const auto& term : terms) {
    one[term].assign(cases.size(), std::vector<Counters>(programs.size()));
    burst[term].assign(cases.size(), std::vector<Counters>(programs.size()));
  }
  for (int run = 0; run < runs; ++run)
    for (const auto& term : terms)
      for (size_t c = 0; c < cases.size(); ++c)
        for (size_t p = 0; p < programs.size(); ++p)
          for (int bursts = 0; bursts < 2; ++bursts) {
            const std::string dir = MakeDir(cases[c].bigText);
            {
              auto s = OpenEditor(programs[p], term, dir);
              for (const Stroke& k : cases[c].reach) s->Send(BytesOf(k, term, programs[p].name));
              const Counters got =
                  Measure(*s, cases[c].keys, term, programs[p], bursts ? cases[c].burst : 1, cases[c].name);
              (bursts ? burst : one)[term][c][p] += got;
              if (g_detail)
                std::fprintf(stderr, "%s %s %s %s: %lld bytes, %lld writes, %d keys\n", term.c_str(), cases[c].name,
                             programs[p].name.c_str(), bursts ? "bursts" : "one", got.bytes, got.writes, got.keys);
            }
            std::filesystem::remove_all(dir);
          }

  std::printf("%d run(s); bytes per key one key at a time, its floor and bytes / floor (x), bytes per key in bursts\n",
              runs);
  for (const auto& term : terms) {
    std::printf("\nTERM=%s\n%-27s", term.c_str(), "");
    for (const auto& p : programs) std::printf(" | %8.8s %6s %5s %7s", p.name.c_str(), "floor", "x", "bursts");
    std::printf("\n");
    for (size_t c = 0; c < cases.size(); ++c) {
      std::printf("%-27s", cases[c].name);
      for (size_t p = 0; p < programs.size(); ++p) {
        std::printf(" |");
        Cell(one[term][c][p], true);
        Cell(burst[term][c][p], false);
      }
      std::printf("\n");
    }
    std::printf("%-27s", "writes per key, one / burst");
    for (size_t p = 0; p < programs.size(); ++p) {
      long long w1 = 0, w2 = 0, k = 0;
      for (size_t c = 0; c < cases.size(); ++c) {
        w1 += one[term][c][p].writes;
        w2 += burst[term][c][p].writes;
        k += one[term][c][p].keys;
      }
      std::printf(" | %8.2f %6.2f %13s", double(w1) / k, double(w2) / k, "");
    }
    std::printf("\n%-27s", "CPU us per key, one");
    for (size_t p = 0; p < programs.size(); ++p) {
      long long ns = 0, k = 0;
      for (size_t c = 0; c < cases.size(); ++c) ns += one[term][c][p].cpuNs, k += one[term][c][p].keys;
      std::printf(" | %8.1f %20s", ns / 1000.0 / k, "");
    }
    std::printf("\n%-27s", "keys under the floor, one");
    for (size_t p = 0; p < programs.size(); ++p) {
      long long below = 0;
      for (size_t c = 0; c < cases.size(); ++c) below += one[term][c][p].below;
      std::printf(" | %8lld %20s", below, "");
    }
    std::printf("\n");
  }
  std::fprintf(stderr, "terminal_bench: %.1f s computing floors\n", g_floorNs / 1e9);
  return 0;
}
