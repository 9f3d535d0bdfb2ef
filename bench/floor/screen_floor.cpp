#include "screen_floor.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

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
// Without the set (acs false) every character is UTF-8.
int CharsetOf(uint32_t c, bool acs) { return !acs ? 0 : IsLineDrawing(c) ? 2 : c >= 0x5F && c <= 0x7E ? 1 : 0; }
int GlyphBytes(uint32_t c, bool acs) { return acs && IsLineDrawing(c) ? 1 : Utf8Length(c); }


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
// fromCol -1: the row known, the column not (terminals differ on where a
// line insert or delete leaves it): CR or a column given.
int MoveCost(int fromRow, int fromCol, int toRow, int toCol) {
  if (fromRow < 0) return Absolute(toRow, toCol);
  if (fromCol < 0) {
    const int along = toCol == 0 ? 1 : std::min(1 + Forward(0, toCol), 3 + Digits(toCol + 1));
    if (fromRow == toRow) return along;
    int best = std::min(Absolute(toRow, toCol), Vertical(fromRow, toRow) + along);
    if (toRow > fromRow) best = std::min(best, toRow - fromRow + Along(0, toCol));
    return best;
  }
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
  bool acs = true;  // the line-drawing set usable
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
    int cost = Pen(c.look) + GlyphBytes(c.ch, acs);
    const int need = CharsetOf(c.ch, acs);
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

// Draws the new row `want` over `have`, left to right: each changed cell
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
RowPlan DrawRow(const Shown* want, const Shown* have, const RowOp* op, const Caps& caps) {
  bool changed[kCols];
  int firstChanged = kCols;
  for (int c = kCols - 1; c >= 0; --c) {
    changed[c] = want[c] != have[c];
    if (changed[c]) firstChanged = c;
  }
  RowPlan plan;
  if (firstChanged == kCols && !op) return plan;
  int tail = kCols;
  while (tail > 0 && want[tail - 1].ch == ' ' && want[tail - 1].look == want[kCols - 1].look) --tail;
  auto erasable = [&](uint32_t look) { return caps.bce || (look & 0xFFFF) == 0; };
  Ink ink;
  ink.acs = caps.lineDrawing;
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
      const int one = GlyphBytes(w.ch, caps.lineDrawing);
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
//   a shift vacates are blanks in the pen's colours (of the default ones without
//   bce);
// - an erase to the line's end (EL) where one of the first two runs of
//   changed blanks starts, the cells after it then drawn over blanks.
// The operations are tried only when asked (Best), cheapest bound first:
// most rows never need them.
class RowChoices {
 public:
  // Over a row of blanks of one look (a scroll or an erase brought it in).
  void PrepareOver(const Shown* want, uint32_t look, const Caps& caps) {
    Shown blank[kCols];
    std::fill(blank, blank + kCols, Shown{' ', look});
    Reset(want, nullptr, caps);
    plan_ = DrawRow(want, blank, nullptr, caps);
  }
  // Over old row `src` (operations on it tried).
  void Prepare(const Shown* want, const Shown* src, const Caps& caps, bool ownRow) {
    Reset(want, src, caps);
    plan_ = DrawRow(want, src, nullptr, caps);
    if (plan_.first < 0 || plan_.cost <= 3) return;  // an operation costs 3 at least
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
      glyphs[c + 1] = glyphs[c] + GlyphBytes(want[c].ch, caps.lineDrawing);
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
  // The row the cursor ends on: the cheapest plan that passes its column is
  // kept too (ESC 7 there), among the plans up to kCoverSlack dearer.
  void Cover(int col) {
    cover_ = col;
    hasCover_ = Covers(plan_);
    if (hasCover_) coverPlan_ = plan_;
    near_.assign(1, plan_);
  }
  // The cursor's row: its plans up to kCoverSlack dearer than the cheapest
  // (one entered nearer the cursor may cost less with the way in).
  const std::vector<RowPlan>& Near() {
    Best();
    return near_;
  }
  bool Covering(const RowPlan& p) const { return Covers(p); }
  const RowPlan* Covering() {
    Best();
    return hasCover_ ? &coverPlan_ : nullptr;
  }
  const RowPlan& Best() {
    Shown have[kCols];
    bool vacant[kCols];
    constexpr int kCoverSlack = 4;
    for (; next_ < variants_.size() && variants_[next_].bound < plan_.cost + (cover_ >= 0 ? kCoverSlack : 0);
         ++next_) {
      const Variant& v = variants_[next_];
      const int p = v.at, s = v.s, q = v.q, n = s < 0 ? -s : s;
      RowOp op{p, p, p, v.ops, kAnyPen, false};
      if (s == 0) {  // an erase: blanks of the look of p from p on
        op.pen = want_[p].look;
        for (int c = 0; c < kCols; ++c) have[c] = c < p ? src_[c] : Shown{' ', want_[p].look};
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
        // Elsewhere they are blanks of the default colours (or, where no
        // blank is wanted there, of a look that does not matter).
        for (int c = 0; c < kCols; ++c)
          if (vacant[c]) have[c] = Shown{' ', op.colours ? op.pen : 0};
      }
      RowPlan plan = DrawRow(want_, have, &op, *caps_);
      if (s > 0 && q < kCols && plan.first == op.entry) {
        int far = q;
        while (far < kCols && src_[far - n] == src_[far]) ++far;
        plan.span = far - q, plan.toward = p;
      }
      if (Covers(plan) && (!hasCover_ || plan.cost < coverPlan_.cost)) coverPlan_ = plan, hasCover_ = true;
      if (plan.cost < plan_.cost) plan_ = plan;
      if (cover_ >= 0) near_.push_back(plan);
    }
    if (cover_ >= 0)
      near_.erase(std::remove_if(near_.begin(), near_.end(),
                                 [&](const RowPlan& x) { return x.cost >= plan_.cost + kCoverSlack; }),
                  near_.end());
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
  void Reset(const Shown* want, const Shown* src, const Caps& caps) {
    want_ = want, src_ = src, caps_ = &caps;
    cover_ = -1, hasCover_ = false;
    near_.clear();
    variants_.clear();
    next_ = 0;
  }
  RowPlan plan_;
  int cover_ = -1;
  bool hasCover_ = false;
  RowPlan coverPlan_;
  std::vector<RowPlan> near_;
  bool Covers(const RowPlan& p) const {
    return cover_ >= 0 && p.first >= 0 && p.lo <= cover_ && cover_ <= std::max(p.first, p.end);
  }
  uint32_t wantKey_[kCols], srcKey_[kCols];
};

}  // namespace

void Margins::Take(unsigned char c) {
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
void Margins::Set() {
  const size_t semi = params_.find(';');
  const std::string t = params_.substr(0, semi), b = semi == std::string::npos ? "" : params_.substr(semi + 1);
  const int tt = t.empty() ? 1 : std::atoi(t.c_str()), bb = b.empty() ? kRows : std::atoi(b.c_str());
  const int lo = std::max(tt, 1) - 1, hi = std::min(bb, kRows) - 1;
  if (lo < hi) top = lo, bottom = hi;
}

Caps CapsOf(const std::string& term) {
  if (term == "screen") return {false, false, false, true, false};
  if (term == "linux") return {true, true, false, false, false};
  return {true, true, term.rfind("xterm", 0) == 0, true, true};
}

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

// The floor of one change of screen (see the header).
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
  for (RowChoices& c : choices[to.row]) c.Cover(to.col);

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
      print += GlyphBytes(want(toRow)[c].ch, caps.lineDrawing);
      best = std::min(best, MoveCost(row, col, toRow, c) + print);
    }
    if (col < 0 || col >= toCol) return best;
    print = Vertical(row, toRow);
    for (int c = col; c < toCol && print < best; ++c) print += GlyphBytes(want(row)[c].ch, caps.lineDrawing);
    return std::min(best, print);
  };
  // ESC 7 ... ESC 8 (4 bytes) takes the cursor back to where it was saved,
  // so it must have stood at its final place on the way: where it started,
  // on the row it ends on between the first and the last cell drawn there
  // (taken as passed), or by a detour between two rows drawn.
  const bool startsThere = from.row == to.row && from.col == to.col;
  uint32_t startPen = from.pen;  // the pen the rows start with (after a scroll, the one it needed)
  // `covering`: the cursor's row by its cheapest plan that passes the
  // cursor's column.
  auto inOrder = [&](long long op, int row, int col, int firstRow, bool covering) {
    long long cost = op;
    uint32_t pen = startPen;
    int detour = startsThere ? 0 : INT_MAX;
    for (int i = 0; i < kRows; ++i) {
      const int r = (firstRow + i) % kRows;
      RowChoices& choice = choices[r][source[r]];
      const RowPlan* cover = covering && r == to.row ? choice.Covering() : nullptr;
      const RowPlan* chosen = cover ? cover : &choice.Best();
      if (chosen->first < 0) continue;
      // The way into the row and its first pen.
      auto entry = [&](const RowPlan& p) {
        int move = col == kCols && r == row + 1 && p.first == 0 ? 0 : Reach(row, col, r, p.first);
        for (int d = 1; d <= p.span; ++d)
          move = std::min(move,
                          Reach(row, col, r, p.first + d) + Along(p.first + d, p.toward) - Along(p.first, p.toward));
        const uint32_t firstPen = p.firstColoursOnly ? (pen & ~kColours) | (p.firstPen & kColours) : p.firstPen;
        return move + (p.firstPen == kAnyPen ? 0 : PenCost(pen, firstPen));
      };
      // On the cursor's row, the plan cheapest with its way in (among those
      // that pass the cursor's place where the cursor is to be saved there).
      int rowCost = entry(*chosen) + chosen->cost;
      if (r == to.row)
        for (const RowPlan& q : choice.Near())
          if (!covering || choice.Covering(q)) {
            const int c = entry(q) + q.cost;
            if (c < rowCost) chosen = &q, rowCost = c;
          }
      const RowPlan& p = *chosen;
      const int move = col == kCols && r == row + 1 && p.first == 0 ? 0 : Reach(row, col, r, p.first);
      if (detour > 0) {
        if (r == to.row && p.lo <= to.col && to.col <= std::max(p.first, p.end))
          detour = 0;
        else
          detour = std::min(detour, std::max(0, Reach(row, col, to.row, to.col) +
                                                     Reach(to.row, to.col, r, p.first) - move));
      }
      cost += rowCost;
      row = r, col = p.end;
      if (p.lastPen != kAnyPen) pen = p.lastColoursOnly ? (pen & ~kColours) | (p.lastPen & kColours) : p.lastPen;
    }
    const long long back = Reach(row, col, to.row, to.col);
    return cost + (detour == INT_MAX ? back : std::min<long long>(back, 4LL + detour));
  };
  auto frame = [&](long long op, int row, int col) {
    long long cost = LLONG_MAX;
    RowChoices& own = choices[to.row][source[to.row]];
    for (const bool covering : {false, true}) {
      if (covering && !own.Covering()) break;
      cost = std::min(cost, inOrder(op, row, col, 0, covering));
      if (from.row > 0) cost = std::min(cost, inOrder(op, row, col, from.row, covering));
      if (to.row > 0 && to.row != from.row) cost = std::min(cost, inOrder(op, row, col, to.row, covering));
    }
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
  // and stays there (after ESC [ n L / M in its row only).
  long long best = 0;
  auto scrolled = [&](int k, int a, int b, long long rowsAtLeast, long long pen) {
    const int n = k < 0 ? -k : k, shift = 3 + Count(n);
    // `lines`: by ESC [ n L / M, which leave the column unknown.
    auto atEdge = [&](int row, int col, long long op, int edge, int scroll, bool lines) {
      const int first = choices[edge][source[edge]].Best().first;
      for (const int at : {col, 0, first}) {
        if (at < 0) continue;
        const long long cost = op + MoveCost(row, col, edge, at) + scroll;
        if (cost + rowsAtLeast < best) best = std::min(best, frame(cost, edge, lines ? -1 : at));
      }
    };
    auto asRegion = [&](int row, int col, long long op) {
      if (caps.su && op + shift + rowsAtLeast < best) best = std::min(best, frame(op + shift, row, col));
      atEdge(row, col, op, k > 0 ? b : a, k > 0 ? n : 2 * n, false);
      atEdge(row, col, op, a, shift, true);
    };
    if (from.top == a && from.bottom == b) return asRegion(from.row, from.col, pen);
    asRegion(0, 0, pen + 3 + (a ? Digits(a + 1) : 0) + (b != kRows - 1 ? 1 + Digits(b + 1) : 0));
    if (a < from.top || b > from.bottom) return;
    if (b == from.bottom) return atEdge(from.row, from.col, pen, a, shift, true);
    const int one = k > 0 ? a : b - n + 1, other = k > 0 ? b - n + 1 : a;
    for (const int col : {from.col, 0}) {
      const long long cost = pen + MoveCost(from.row, from.col, one, col) + shift + Vertical(one, other) + shift;
      if (cost + rowsAtLeast < best) best = std::min(best, frame(cost, other, -1));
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
