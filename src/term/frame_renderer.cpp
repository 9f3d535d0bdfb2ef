#include "term/frame_renderer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "sys/cp437.h"

namespace gzt {

namespace {

// Code page 437 line drawing and shades -> the VT100 line drawing character
// and the ASCII look-alike for a terminal without it.
struct LineGlyph {
  const char* cp437;  // the bytes that look alike
  char vt100;
  char ascii;
};
const LineGlyph kLineGlyphs[] = {
    {"\xB3\xBA", 'x', '|'},             {"\xC4\xCD", 'q', '-'},
    {"\xDA\xC9\xD5\xD6", 'l', '+'},     {"\xC2\xCB\xD1\xD2", 'w', '+'},
    {"\xC1\xCA\xCF\xD0", 'v', '+'},     {"\xC5\xCE\xD7\xD8", 'n', '+'},
    {"\xBF\xBB\xB8\xB7", 'k', '+'},     {"\xC0\xC8\xD4\xD3", 'm', '+'},
    {"\xD9\xBC\xBE\xBD", 'j', '+'},     {"\xC3\xCC\xC6", 't', '+'},
    {"\xB4\xB9\xB5", 'u', '+'},         {"\xB0\xB1", 'a', ':'},
    {"\xB2\xDB", '0', '#'},             {"\xFE\x04", '`', '+'},
    {"\xF8", 'f', '\''},                {"\xFA\xF9\x07", '~', 'o'},
};

constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsBlank(uint8_t ch) { return ch == ' ' || ch == 0; }

// The new screen's cell, 0-based (the renderer stays inside the screen).
inline const Cell& CellAt(const Screen& s, int row, int col) { return s.cells()[row * kScreenWidth + col]; }

// Every tuning number of the renderer, in one place. Most are bounds on how
// hard a way of drawing is looked for: a trial that rarely wins costs more
// time than the bytes it might save are worth. The choice between ways that
// are tried is never a guess: each is drawn and the shortest kept.
struct CostModel {
  // Moves: at most this many cells written again as a move along a row
  // (cheaper than ESC [ n C only for a few), and at most this many cuf1
  // after a carriage return.
  int overwriteCells = 8;
  int repeatedCuf1 = 4;
  // A scroll found by comparing rows pays for its region, its move and its
  // index sequences: about this many bytes besides one per line.
  int scrollBytes = 30;
  // The colour to scroll in is tried for the exposed rows only when they are
  // this few, among at most this many blank colours of theirs.
  int penTrialRows = 3;
  int penTrialColours = 2;
  // A run of blanks inside a row is erased (ECH) rather than written when it
  // changes more cells than this.
  int eraseRun = 10;
  // A row shifts its characters only when this many cells change; a shift
  // is tried when it lines up this many cells, and searched up to this far
  // where the row's start is written as it is and its end moved along.
  int shiftChanged = 6;
  int shiftAligned = 4;
  int shiftSearch = 24;
  int shiftLinesUp = 1;      // ... and this many more than are right unshifted
  int shiftProbe = 6;        // of the last changed cells, checked first
  int shiftGain = 8;         // cells a further shift must save
  // Bands of rows shifting sideways together (text scrolled in a window):
  // at least this many rows starting their change at one column, shifted at
  // most this far, each row's shift mending at least 4/5 of its change
  // (alignedOf / alignedPer) over at least this many cells, the band at
  // least this many rows high, leaving at most a third of its cells wrong.
  int bandRows = 3;
  int bandShift = 16;
  int alignedOf = 5, alignedPer = 4;
  int bandCells = 4;
  int bandHeight = 3;
  int bandWrongShare = 3;
  int bands = 4;             // bands shifted in one frame
  // Wrong cells at a row's edge apart from its change (the background beside
  // a window): at most this many, with at least this gap.
  int edgeRun = 4, edgeGap = 2;
  // Rows moved up or down and sideways at once: rows differing in this many
  // cells where they stand are looked for elsewhere by runs of this many
  // cells, probed every probeStep columns from column probeFrom, each run
  // holding this many characters, moved at most moveSideways columns.
  int movedDiff = 8;
  int probeRun = 8, probeFrom = 8, probeStep = 16, probeLetters = 3;
  int moveSideways = 16;
  // A change far below the cursor is tried from a saved cursor from the last
  // this many changed rows, each changing at most savedCells cells: the
  // restore saves a few bytes of moves, which a row of new text dwarfs.
  int savedRows = 2;
  int savedCells = 16;
  // The screen's moves are tried each way in a frame with at most this
  // many of them (each trial makes the ones after it too); more go plain.
  int movesTried = 16;
  // A band of rows moved by at most this many lines is also tried with the
  // changed row above it (a line split or joined there): scrolled with the
  // band, that row's longer part comes along and its shorter part is drawn.
  int widenedRows = 3;
  // Room made at once for the bytes of a trial that draws whole rows:
  // growing a string step by step costs more than the trial's own work.
  size_t trialBytes = 4 * kScreenWidth;
};
constexpr CostModel kCost;

}  // namespace

std::string WithDefaultParameter(const std::string& s) {
  if (s.size() == 4 && s.compare(0, 3, "\x1b[1") == 0 && std::string("@ABCDEGLMPSTXd`").find(s[3]) != std::string::npos)
    return std::string("\x1b[") + s[3];
  return s;
}

GlyphTable MakeGlyphs(bool utf8, const std::string& acsc) {
  GlyphTable g;
  for (int b = 0; b < 256; ++b) {
    const uint8_t ch = static_cast<uint8_t>(b);
    if (utf8) {
      AppendUtf8(g[b].bytes, ch == 0 ? U' ' : Cp437ToUnicode(ch));
      continue;
    }
    if (ch >= 0x20 && ch < 0x7F) {
      g[b].bytes = std::string(1, static_cast<char>(ch));
      continue;
    }
    g[b].bytes = ch == 0 ? " " : "?";
    for (const auto& l : kLineGlyphs) {
      if (std::string(l.cp437).find(static_cast<char>(ch)) == std::string::npos) continue;
      // acsc pairs the VT100 character with what this terminal sends for it.
      g[b].bytes = std::string(1, l.ascii);
      for (size_t i = 0; i + 1 < acsc.size(); i += 2)
        if (acsc[i] == l.vt100) {
          g[b].bytes = std::string(1, acsc[i + 1]);
          g[b].acs = true;
          break;
        }
      break;
    }
  }
  return g;
}

FrameRenderer::FrameRenderer(TermStrings strings, GlyphTable glyphs, int termRows, int termCols)
    : t_(std::move(strings)), glyphs_(std::move(glyphs)), rows_(termRows), cols_(termCols),
      shortestCup_(t_.cup(0, 0).size()), boldBright_(t_.colours < 16),
      reverseForBg_(t_.colours == 0 || !t_.setaf || !t_.setab) {
  // The moves by every distance on the screen, worked out once.
  auto table = [](const std::function<std::string(int)>& f, const std::string& before) {
    std::vector<std::string> v;
    if (f)
      for (int n = 0; n <= kScreenWidth; ++n) v.push_back(before + f(n));
    return v;
  };
  moves_ = {table(t_.cuf, ""), table(t_.cub, ""), table(t_.cuu, ""), table(t_.cud, ""),
            table(t_.hpa, ""), table(t_.vpa, ""), t_.cr.empty() ? std::vector<std::string>() : table(t_.cuf, t_.cr),
            table(t_.ich, ""), table(t_.dch, "")};
  if (!t_.el.empty()) eraseLeast_ = t_.el.size();
  if (t_.ech) eraseLeast_ = std::min(eraseLeast_, t_.ech(1).size());
}

void FrameRenderer::Resize(int termRows, int termCols) {
  rows_ = termRows;
  cols_ = termCols;
  fresh_ = true;
}

FrameRenderer::Pen FrameRenderer::PenOf(TextAttr a) const {
  Pen p;
  const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  p.blink = (a & 0x80) != 0;
  if (t_.colours == 0 || !t_.setaf || !t_.setab) {
    p.reverse = bg != 0;
    p.bold = (fg & 8) != 0;
    return p;
  }
  auto colour = [&](int pc) { return t_.pcColourOrder ? pc : kPcToAnsi[pc & 7] + (pc & 8); };
  if (t_.colours >= 16) {
    p.fg = colour(fg);
  } else {
    p.fg = colour(fg & 7);
    p.bold = (fg & 8) != 0;
  }
  p.bg = colour(bg);
  return p;
}

// Joins SGR sequences that follow one another (ESC [ a m ESC [ b m -> ESC [ a ; b m).
std::string FrameRenderer::MergeSgr(const std::string& s) {
  std::string out, params;
  bool open = false;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = i;
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      j = i + 2;
      while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
      if (j < s.size() && s[j] == 'm') {
        std::string p = s.substr(i + 2, j - i - 2);
        if (p.empty()) p = "0";
        params += (open ? ";" : "") + p;
        open = true;
        i = j + 1;
        continue;
      }
    }
    if (open) {
      out += "\x1b[" + params + "m";
      params.clear();
      open = false;
    }
    out += s[i++];
  }
  if (open) out += "\x1b[" + params + "m";
  return out;
}

void FrameRenderer::SetPen(const Pen& p, std::string* out) {
  if (m_.penKnown && p == m_.pen) return;
  const auto& change = PenChangeFrom(m_, p);
  *out += change.first;
  if (change.second) m_.acs = false, m_.acsKnown = true;
  m_.penAttr = -1;  // callers that set a cell's pen say which
  m_.pen = p;
  m_.penKnown = true;
}

// The same few changes of pen come again and again: each is worked out once.
const std::pair<std::string, bool>& FrameRenderer::PenChangeFrom(const Modes& from, const Pen& p) {
  auto pack = [](const Pen& x) {
    return static_cast<uint32_t>((x.fg + 1) | (x.bg + 1) << 5 | x.bold << 10 | x.blink << 11 | x.reverse << 12);
  };
  const uint32_t key = pack(p) | (from.penKnown ? pack(from.pen) : 0x1FFFu) << 13 | from.acsKnown << 26 |
                       from.acs << 27;
  auto it = penChanges_.find(key);
  if (it == penChanges_.end()) it = penChanges_.emplace(key, PenChange(from, p)).first;
  return it->second;
}

// The SGR from the pen in use to p, and whether it selects the plain
// character set on the way (sgr0 often does).
std::pair<std::string, bool> FrameRenderer::PenChange(const Modes& from, const Pen& p) const {
  std::string s;
  bool setsPlainCharset = false;
  const Pen& was = from.pen;
  const bool reset = !from.penKnown || (was.bold && !p.bold) || (was.blink && !p.blink) || (was.reverse && !p.reverse);
  if (reset) {
    std::string sgr0 = t_.sgr0;
    // Selecting the plain set is needless when that is the one in use (and
    // left out, the reset merges with the colours after it).
    const size_t at = t_.rmacs.empty() ? std::string::npos : sgr0.find(t_.rmacs);
    const bool resetsAcs = at != std::string::npos;
    if (from.acsKnown && !from.acs && resetsAcs) sgr0.erase(at, t_.rmacs.size());
    s += sgr0;
    setsPlainCharset = resetsAcs;
  }
  if (p.bold && (reset || !was.bold)) s += t_.bold;
  if (p.blink && (reset || !was.blink)) s += t_.blink;
  if (p.reverse && (reset || !was.reverse)) s += t_.reverse;
  if (p.fg >= 0 && (reset || p.fg != was.fg)) s += t_.setaf(p.fg);
  if (p.bg >= 0 && (reset || p.bg != was.bg)) s += t_.setab(p.bg);
  return {MergeSgr(s), setsPlainCharset};
}

void FrameRenderer::SetAcs(bool on, std::string* out) {
  if (m_.acsKnown && m_.acs == on) return;
  *out += on ? t_.smacs : t_.rmacs;
  m_.acs = on;
  m_.acsKnown = true;
}

// Candidates for a move are sized before any is built: most lose, and
// building each would cost more than choosing.
namespace {

const std::string kNothing;

}  // namespace

void FrameRenderer::Cheapest::Consider(const std::string* s) {
  if (s && s->size() < size) *this = Cheapest{s->size(), s};
}

void FrameRenderer::Cheapest::ConsiderRepeat(const std::string& before, const std::string& u, int n) {
  const size_t total = before.size() + u.size() * static_cast<size_t>(n);
  if (total < size) *this = Cheapest{total, &before, &u, n};
}

void FrameRenderer::Cheapest::ConsiderOverwrite(const std::string& before, size_t cells, int onRow, int fromCol,
                                                int toCol) {
  const size_t total = before.size() + cells;
  if (total < size) *this = Cheapest{total, &before, nullptr, 0, onRow, fromCol, toCol};
}

void FrameRenderer::Cheapest::AppendTo(const FrameRenderer& r, std::string* out) const {
  if (!text) return;
  *out += *text;
  if (unit)
    for (int i = 0; i < times; ++i) *out += *unit;
  for (int c = from; c < to; ++c) *out += r.glyphs_[r.shown_[row * kScreenWidth + c].cell.ch].bytes;
}

// The cheapest way along the row to col from the cursor's column (the row
// already reached): relative, absolute, or writing over the cells between.
FrameRenderer::Cheapest FrameRenderer::Horizontal(int row, int col) const {
  if (col == m_.curCol) return Cheapest{0, &kNothing};
  Cheapest best = m_.curCol >= 0 ? Relative(row, col) : Cheapest{};
  best.Consider(Param(moves_.hpa, col));
  if (t_.cr.empty()) return best;
  if (col == 0) best.Consider(&t_.cr);
  if (col > 0) best.Consider(Param(moves_.crCuf, col));
  if (!t_.cuf1.empty() && col <= kCost.repeatedCuf1) best.ConsiderRepeat(t_.cr, t_.cuf1, col);
  size_t cells = 0;
  if (Overwrite(row, 0, col, &cells)) best.ConsiderOverwrite(t_.cr, cells, row, 0, col);
  return best;
}

// The cheapest move along the row from the cursor's column (another one).
FrameRenderer::Cheapest FrameRenderer::Relative(int row, int col) const {
  const int n = col - m_.curCol;
  Cheapest best;
  if (n < 0) {
    if (!t_.cub1.empty()) best.ConsiderRepeat(kNothing, t_.cub1, -n);
    best.Consider(Param(moves_.cub, -n));
    return best;
  }
  if (!t_.cuf1.empty()) best.ConsiderRepeat(kNothing, t_.cuf1, n);
  best.Consider(Param(moves_.cuf, n));
  size_t cells = 0;
  if (Overwrite(row, m_.curCol, col, &cells)) best.ConsiderOverwrite(kNothing, cells, row, m_.curCol, col);
  return best;
}

// Writing the cells [from, col) of a row again as a move: only a few, and
// only where they show what the screen holds in the pen and character set
// in use. (In a character set not known, as after some restores, nothing is
// written: the terminal might show other characters.) Their bytes counted.
bool FrameRenderer::Overwrite(int row, int from, int col, size_t* bytes) const {
  if (col - from > kCost.overwriteCells || row >= kScreenHeight || col > kScreenWidth) return false;
  if (!m_.penKnown || !m_.acsKnown) return false;
  for (int c = from; c < col; ++c) {
    const Shown& sh = shown_[row * kScreenWidth + c];
    if (!Looks(sh, row, c) || !(PenOf(sh.cell.attr) == m_.pen)) return false;
    const Glyph& g = glyphs_[sh.cell.ch];
    if (g.acs != m_.acs) return false;
    *bytes += g.bytes.size();
  }
  return true;
}

FrameRenderer::Cheapest FrameRenderer::Vertical(int row) const {
  const int n = row - m_.curRow;
  if (n == 0) return Cheapest{0, &kNothing};
  Cheapest best;
  // Leaving the scroll region by a relative move would stop at its margin
  // (or scroll it, for LF at its bottom).
  const bool downOk = !m_.regionSet || m_.curRow > m_.regionBottom || row <= m_.regionBottom;
  const bool upOk = !m_.regionSet || m_.curRow < m_.regionTop || row >= m_.regionTop;
  if (n > 0 && downOk) {
    // A bare LF as the move down is safe: output processing is off.
    if (!t_.cud1.empty()) best.ConsiderRepeat(kNothing, t_.cud1, n);
    best.Consider(Param(moves_.cud, n));
  } else if (n < 0 && upOk) {
    // Reverse index moves up one row wherever it does not scroll: away from
    // the top margin.
    if (n == -1 && !t_.ri.empty() && m_.curRow != (m_.regionSet ? m_.regionTop : 0))
      best.Consider(&t_.ri);
    if (!t_.cuu1.empty()) best.ConsiderRepeat(kNothing, t_.cuu1, -n);
    best.Consider(Param(moves_.cuu, -n));
  }
  best.Consider(Param(moves_.vpa, row));
  return best;
}

// The absolute move to a cell (the terminal's strings kept per cell: the
// same few are asked for again and again).
const std::string& FrameRenderer::Cup(int row, int col) {
  if (row < 0 || row >= kScreenHeight || col < 0 || col >= kScreenWidth) return cupOther_ = t_.cup(row, col);
  std::string& s = cups_[row * kScreenWidth + col];
  if (s.empty()) s = t_.cup(row, col);
  return s;
}

void FrameRenderer::MoveTo(int row, int col, const Screen&, std::string* out) {
  if (row == m_.curRow && col == m_.curCol) return;
  Cheapest v, h;
  size_t relative = SIZE_MAX;
  if (m_.curRow >= 0) {
    v = Vertical(row);
    h = Horizontal(row, col);
    if (v.size != SIZE_MAX && h.size != SIZE_MAX) relative = v.size + h.size;
  }
  // Shorter than any absolute move: no need to look one up.
  const bool home = row == 0 && col == 0 && !t_.home.empty();
  if (relative >= shortestCup_ || (home && relative >= t_.home.size())) {
    const std::string* absolute = &Cup(row, col);
    if (home && t_.home.size() < absolute->size()) absolute = &t_.home;
    if (absolute->size() <= relative) {
      *out += *absolute;
      relative = SIZE_MAX;
    }
  }
  if (relative != SIZE_MAX) {
    v.AppendTo(*this, out);
    h.AppendTo(*this, out);
  }
  m_.curRow = row;
  m_.curCol = col;
  Passing(out);
}

// To a row at its start or, where that is shorter, at the column the
// cursor stands on (a scroll or a line insert or delete works from any).
void FrameRenderer::MoveToRow(int row, const Screen& screen, std::string* out) {
  if (m_.curRow == row && m_.curCol >= 0 && m_.curCol < cols_) return;
  const Cheapest v = m_.curRow >= 0 && m_.curCol >= 0 && m_.curCol < cols_ ? Vertical(row) : Cheapest{};
  if (v.size != SIZE_MAX && v.size > 0) {
    const int fromRow = m_.curRow, fromCol = m_.curCol;
    std::string start;
    MoveTo(row, 0, screen, &start);
    m_.curRow = fromRow, m_.curCol = fromCol;
    if (v.size < start.size()) {
      v.AppendTo(*this, out);
      m_.curRow = row;
      return;
    }
  }
  MoveTo(row, 0, screen, out);
}

void FrameRenderer::Start(const Screen& screen, std::string* out) {
  ResetRegion(out);
  for (auto& s : shown_) s.known = false;
  m_.curRow = m_.curCol = -1;
  // On a terminal of exactly the screen's size that paints erased cells in
  // the pen's colour, clearing in the commonest blank colour draws most of
  // the screen at once.
  if (t_.bce && rows_ == kScreenHeight && cols_ == kScreenWidth && !t_.clear.empty()) {
    std::map<int, int> count;
    for (const Cell& c : screen.cells())
      if (IsBlank(c.ch)) {
        const Pen p = PenOf(c.attr);
        if (!p.bold && !p.blink && !p.reverse) ++count[c.attr];
      }
    if (!count.empty()) {
      const auto most = std::max_element(count.begin(), count.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
      const TextAttr a = static_cast<TextAttr>(most->first);
      SetPen(PenOf(a), out);
      m_.penAttr = a;
      *out += t_.clear;
      for (auto& s : shown_) s = {Cell{' ', a}, true};
      m_.curRow = m_.curCol = 0;
      return;
    }
  }
  m_.penKnown = false;
  m_.penAttr = -1;
  SetPen(Pen(), out);
  *out += t_.clear;
  m_.curRow = m_.curCol = 0;
}

// Scrolls the rows so that the new screen's rows a..b show what the terminal
// showed k rows further down (k > 0) or up (k < 0).
void FrameRenderer::ApplyScroll(const Screen& screen, int k, int a, int b, std::string* out) {
  const int m = k > 0 ? k : -k;
  const int top = k > 0 ? a : a - m, bottom = k > 0 ? b + m : b;
  // Inside the region already set, down to its bottom, lines are inserted
  // or deleted (no region to set); else the band gets a region of its own.
  const bool byLines = ByLines(k, top, bottom);
  if (!byLines) SetRegion(top, bottom, out);
  const int pen = ScrollPenOf(screen, k, top, bottom, byLines);
  if (pen >= 0) {
    SetPen(PenOf(static_cast<TextAttr>(pen)), out);
    m_.penAttr = pen;
  }
  ScrollRegion(screen, k, top, bottom, byLines, out);
}

// Which pen to scroll rows top..bottom by k in (bce: the exposed rows come
// in its background): the one in use (-1) or one of the exposed rows' blank
// colours, whichever leaves those rows cheapest to draw. (Weighed drawn
// plainly: rows that come in blank have no text a shift could line up. The
// same rows exposed from the same pen, as the ways of making one move bring
// them in, are weighed once a frame.)
int FrameRenderer::ScrollPenOf(const Screen& screen, int k, int top, int bottom, bool byLines) {
  const int m = k > 0 ? k : -k;
  const int exposedFrom = k > 0 ? bottom - m + 1 : top, exposedTo = k > 0 ? bottom : top + m - 1;
  ScrollPen& memo = scrollPen_;
  if (memo.from == exposedFrom && memo.to == exposedTo && memo.penAttr == m_.penAttr &&
      memo.penKnown == m_.penKnown && memo.pen == m_.pen)
    return memo.chosen;
  std::vector<int> pens = ExposedPens(screen, exposedFrom, exposedTo);
  if (pens.empty()) return -1;
  memo = ScrollPen{exposedFrom, exposedTo, m_.penAttr, m_.penKnown, m_.pen, -1};
  const Kept before = Keep();
  size_t bestSize = 0;
  pens.insert(pens.begin(), -1);
  for (int attr : pens) {
    std::string trial;
    trial.reserve(kCost.trialBytes);
    if (attr >= 0) {
      SetPen(PenOf(static_cast<TextAttr>(attr)), &trial);
      m_.penAttr = attr;
    }
    ScrollRegion(screen, k, top, bottom, byLines, &trial);
    for (int r = exposedFrom; r <= exposedTo; ++r) RenderRow(r, screen, &trial, attr < 0 ? SIZE_MAX : bestSize);
    if (attr < 0 || trial.size() < bestSize) bestSize = trial.size(), memo.chosen = attr;
    PutBack(before);
  }
  return memo.chosen;
}

// Rows top..bottom scroll by inserting or deleting lines at top where the
// band is not the region set but ends at its bottom (or at the terminal's,
// none set) and starts inside it.
bool FrameRenderer::ByLines(int k, int top, int bottom) const {
  if (!(k > 0 ? t_.dl : t_.il)) return false;
  // The band's own region set already: an index is shorter.
  if (m_.regionSet && m_.regionTop == top && m_.regionBottom == bottom) return false;
  if (!m_.regionSet) return bottom == rows_ - 1;
  return bottom == m_.regionBottom && top >= m_.regionTop;
}

void FrameRenderer::SetRegion(int top, int bottom, std::string* out) {
  if (m_.regionSet && m_.regionTop == top && m_.regionBottom == bottom) return;
  *out += t_.csr(top, bottom);
  m_.curRow = m_.curCol = -1;  // setting the region homes the cursor
  m_.regionSet = true;
  m_.regionTop = top;
  m_.regionBottom = bottom;
}

// The blank colours of the rows a scroll exposes worth scrolling in:
// measured for the few rows a line-by-line scroll exposes only (a page's
// worth would cost more time than its bytes are worth).
std::vector<int> FrameRenderer::ExposedPens(const Screen& screen, int from, int to) const {
  std::vector<int> pens;
  if (!t_.bce || to - from >= kCost.penTrialRows) return pens;
  for (int r = from; r <= to; ++r)
    for (int c = 0; c < kScreenWidth && pens.size() < static_cast<size_t>(kCost.penTrialColours); ++c) {
      const Cell& cell = CellAt(screen, r, c);
      const TextAttr attr = ErasedAs(cell.attr);  // where bright is bold, a blank needs no bold pen
      const Pen p = PenOf(attr);
      if (IsBlank(cell.ch) && !p.bold && !p.blink && !p.reverse && attr != m_.penAttr &&
          std::find(pens.begin(), pens.end(), attr) == pens.end())
        pens.push_back(attr);
    }
  return pens;
}

// Scrolls rows top..bottom by k lines (up for k > 0) in the pen in use: in
// the region set (index at its bottom, reverse index at its top), or by
// deleting or inserting lines at top. The rows it exposes come blank in
// the pen's background where the terminal erases in colour, else unknown.
void FrameRenderer::ScrollRegion(const Screen& screen, int k, int top, int bottom, bool byLines,
                                 std::string* out) {
  const int m = k > 0 ? k : -k;
  const Shown exposed = ExposedBlank();
  auto times = [m](const std::string& s) {
    std::string r;
    for (int i = 0; i < m; ++i) r += s;
    return r;
  };
  if (byLines) {
    MoveToRow(top, screen, out);
    *out += (k > 0 ? t_.dl : t_.il)(m);
    m_.curCol = -1;  // terminals differ on where the cursor is left in the row
  } else {
    const std::string& one = k > 0 ? t_.ind : t_.ri;
    const auto& many = k > 0 ? t_.indn : t_.rin;
    std::string by = one.empty() ? many(m) : times(one);
    if (many && many(m).size() < by.size()) by = many(m);
    MoveToRow(k > 0 ? bottom : top, screen, out);
    *out += by;
  }
  auto row = [&](int r) { return shown_.begin() + r * kScreenWidth; };
  if (k > 0) {
    std::copy(row(top + m), row(bottom + 1), row(top));
    std::fill(row(bottom - m + 1), row(bottom + 1), exposed);
  } else {
    std::copy_backward(row(top), row(bottom - m + 1), row(bottom + 1));
    std::fill(row(top), row(top + m), exposed);
  }
}

// What inserting (or deleting) n characters at a column does to a row the
// terminal shows: new blanks take the pen's background on a bce terminal.
void FrameRenderer::ShiftShown(int row, bool insert, int at, int n) {
  Shown* r = &shown_[row * kScreenWidth];
  const Shown blank = ExposedBlank();
  if (insert) {
    if (at + n < kScreenWidth) std::memmove(r + at + n, r + at, (kScreenWidth - at - n) * sizeof(Shown));
    std::fill(r + at, r + std::min(at + n, kScreenWidth), blank);
  } else {
    if (at < kScreenWidth - n) std::memmove(r + at, r + at + n, (kScreenWidth - at - n) * sizeof(Shown));
    std::fill(r + std::max(at, kScreenWidth - n), r + kScreenWidth, blank);
  }
}

// What a scroll or a shift brings in: on a terminal that erases in colour,
// blanks in the pen's colours; else unknown. (A bold pen's are not bold:
// left unknown, they are written over in the text's pen rather than moved
// over where the text around them is bold.)
FrameRenderer::Shown FrameRenderer::ExposedBlank() const {
  const bool plain = t_.bce && m_.penKnown && m_.penAttr >= 0 && !m_.pen.bold && !m_.pen.blink && !m_.pen.reverse;
  return plain ? Shown{Cell{' ', static_cast<TextAttr>(m_.penAttr)}, true} : Shown{};
}

void FrameRenderer::ResetRegion(std::string* out) {
  if (!m_.regionSet) return;
  *out += t_.csr(0, rows_ - 1);
  m_.regionSet = false;
  m_.curRow = m_.curCol = -1;
}

void FrameRenderer::Frame(const Screen& screen, std::string* out) {
  const Cell* cells = screen.cells().data();
  for (int row = 0; row < kScreenHeight; ++row) {
    const int at = row * kScreenWidth;
    if (takenAll_ && std::memcmp(&taken_[at], cells + at, kScreenWidth * sizeof(Cell)) == 0) continue;
    std::copy(cells + at, cells + at + kScreenWidth, &taken_[at]);
    for (int i = at; i < at + kScreenWidth; ++i) want_[i] = {cells[i], true};
  }
  takenAll_ = true;
  moved_.fill(false);
  scrollPen_ = ScrollPen{};
  // Blanks that look as the screen's are taken as the screen's: the rows
  // compare as bytes again.
  if (boldBright_)
    for (int row = 0; row < kScreenHeight; ++row)
      if (RowDiffers(row))
        for (int i = row * kScreenWidth; i < (row + 1) * kScreenWidth; ++i)
          if (shown_[i].known && BlanksAlike(shown_[i].cell, want_[i].cell)) shown_[i] = want_[i];
  watch_ = Watch{};
  if (fresh_) {
    Start(screen, out);
    fresh_ = false;
  } else {
    if (CanSave(screen)) {
      CursorCell(screen, &watch_.row, &watch_.col);
      watch_.out = out;
      Passing(out);
    }
    UseMoves(screen, out);
  }
  DrawRows(screen, out);
  watch_ = Watch{};
  SendCursor(screen, out);
  drawnGeneration_ = screen.generation;
}

bool FrameRenderer::UseMoves(const Screen& screen, std::string* out) {
  // Moves lost since the last frame: the ones kept would be done out of order.
  if (screen.movesLostAt() > drawnGeneration_) return false;
  // (The moves are kept oldest first: the new ones are the last.)
  int from = screen.moveCount();
  while (from > 0 && screen.moves()[from - 1].generation > drawnGeneration_) --from;
  if (from == screen.moveCount()) return false;
  std::vector<ScreenMove> moves;
  for (int i = from; i < screen.moveCount(); ++i)
    if (!Merged(&moves, screen.moves()[i])) moves.push_back(screen.moves()[i]);
  if (moves.empty() || moves.size() > static_cast<size_t>(kCost.movesTried)) return false;
  for (const ScreenMove& move : moves)
    for (int r = move.top - 1; r < move.bottom; ++r) moved_[r] = true;
  // Each move in turn, the ones after it made as told: the way that leaves
  // the fewest bytes for the moves and the rows they cover (a move may only
  // pay together with the next, as a line opened in text scrolled sideways).
  std::vector<Way> ways(moves.size(), Way::kWhole);
  for (size_t i = 0; i < moves.size(); ++i) {
    ways[i] = BestWay(screen, moves, &ways, i);
    MakeMove(screen, moves[i], ways[i], out);
  }
  return true;
}

FrameRenderer::Way FrameRenderer::BestWay(const Screen& screen, const std::vector<ScreenMove>& moves,
                                          std::vector<Way>* ways, size_t i) {
  size_t bestSize = SIZE_MAX;
  Way best = Way::kSkip;
  // The move made first: it mostly wins, and a trial stops drawing once it
  // has cost as much as the best one.
  // The ways are weighed with the rows the moves cover drawn plainly (each
  // way draws them again): their shifts are tried once the way is chosen.
  // A widened band is weighed with the row above it and with its own first
  // row's shifts tried: where that row's old text comes along, shifting it
  // is what pays.
  const ScreenMove& m = moves[i];
  const int above = m.top - 2;
  const bool widens = m.rows != 0 && std::abs(m.rows) <= kCost.widenedRows && above >= 0 && RowChanged(screen, above);
  weighing_ = true;
  if (widens) moved_[above + 1] = false;
  for (const Way way : {Way::kWhole, Way::kFitted, Way::kSkip, Way::kWidened}) {
    if (way == Way::kWidened && !widens) continue;
    (*ways)[i] = way;
    const size_t size = WayCost(screen, moves, *ways, i, widens ? above : -1, bestSize);
    if (size < bestSize) bestSize = size, best = way;
  }
  if (widens) moved_[above + 1] = true;
  weighing_ = false;
  return best;
}

// What the moves from i on cost made the ways given, with the rows they
// cover (and the row `above`, -1: none) drawn; SIZE_MAX where move i cannot
// be made so, and at least `enough` where the way cannot win. The renderer
// is left as it was.
size_t FrameRenderer::WayCost(const Screen& screen, const std::vector<ScreenMove>& moves, const std::vector<Way>& ways,
                              size_t i, int above, size_t enough) {
  const Kept before = Keep();
  std::string trial;
  trial.reserve(kCost.trialBytes);
  size_t size = SIZE_MAX;
  if (MakeMove(screen, moves[i], ways[i], &trial)) {
    for (size_t j = i + 1; j < moves.size(); ++j) MakeMove(screen, moves[j], ways[j], &trial);
    auto drawn = [&](int r) { return CoveredFrom(moves, i, r) || r == above; };
    // The least the rows drawn plainly still cost (a row whose shifts are
    // tried may cost less: not counted).
    size_t least = trial.size();
    if (enough != SIZE_MAX && ways[i] == Way::kSkip)
      for (int r = 0; r < kScreenHeight && least < enough; ++r)
        if (drawn(r) && moved_[r]) least += LeastToDraw(r, enough - least);
    for (int r = 0; r < kScreenHeight && least < enough && trial.size() < enough; ++r)
      if (drawn(r)) DrawRow(r, screen, &trial, enough);
    size = std::max(least, trial.size());
  }
  PutBack(before);
  return size;
}

// Keys taken in a burst move the same things again: characters typed one
// after another, deleted one after another, a band scrolled line by line.
// Such a move joins the one before it (one shift or scroll of the sum).
bool FrameRenderer::Merged(std::vector<ScreenMove>* moves, const ScreenMove& m) {
  if (moves->empty()) return false;
  ScreenMove& last = moves->back();
  if (last.right != m.right || last.bottom != m.bottom) return false;
  if (m.rows != 0) {
    if (last.cols != 0 || last.left != m.left || last.top != m.top || (last.rows > 0) != (m.rows > 0)) return false;
    last.rows += m.rows;
    return true;
  }
  if (last.rows != 0 || last.top != m.top || m.top != m.bottom || (last.cols > 0) != (m.cols > 0)) return false;
  // Typed on: the next insertion where the last one's text ends; deleted on:
  // at the same column (Delete) or just before it (Backspace).
  const bool typedOn = m.cols > 0 && m.left == last.left + last.cols;
  const bool deletedOn = m.cols < 0 && (m.left == last.left || m.left == last.left + m.cols);
  if (!typedOn && !deletedOn) return false;
  last.left = std::min(last.left, m.left);
  last.cols += m.cols;
  return true;
}

bool FrameRenderer::CoveredFrom(const std::vector<ScreenMove>& moves, size_t from, int row) {
  for (size_t j = from; j < moves.size(); ++j)
    if (row >= moves[j].top - 1 && row < moves[j].bottom) return true;
  return false;
}

// One move made by the terminal the given way; false when the terminal
// cannot make it so (nothing is sent then).
bool FrameRenderer::MakeMove(const Screen& screen, const ScreenMove& move, Way way, std::string* out) {
  if (way == Way::kSkip) return true;
  return move.rows != 0 ? ScrollMove(screen, move, way, out) : ShiftMove(screen, move, way, out);
}

// Rows of a band moved up or down, scrolled in a region. (A region spans
// whole rows: what stands beside the band moves with it, and the rows the
// scroll brings in come blank, frame and all: a band scrolled by nearly its
// height is cheaper drawn, which the trials find.) The pen is chosen by the
// scroll itself.
bool FrameRenderer::ScrollMove(const Screen& screen, const ScreenMove& move, Way way, std::string* out) {
  int top = move.top - 1, bottom = move.bottom - 1;
  const int n = move.rows > 0 ? move.rows : -move.rows;
  if (way == Way::kWidened && top-- == 0) return false;
  if (!CanScroll() || n > bottom - top) return false;
  // Fitted: rows at the end the text moves toward that already show what
  // they should (blank lines below a text's end) stay out of the region.
  if (way == Way::kFitted && move.rows > 0)
    while (bottom - top > n && !RowChanged(screen, bottom)) --bottom;
  if (way == Way::kFitted && move.rows < 0)
    while (bottom - top > n && !RowChanged(screen, top)) ++top;
  if (way == Way::kFitted && top == move.top - 1 && bottom == move.bottom - 1) return false;
  // The new rows a..b show what the terminal shows k rows further down.
  const int k = move.rows < 0 ? n : -n;
  const int a = move.rows < 0 ? top : top + n, b = move.rows < 0 ? bottom - n : bottom;
  if ((k > 0 && t_.ind.empty() && !t_.indn) || (k < 0 && t_.ri.empty() && !t_.rin)) return false;
  ApplyScroll(screen, k, a, b, out);
  return true;
}

// Characters inserted or deleted (or a window's text scrolled sideways):
// the terminal shifts each row's text, deleting first and inserting after,
// so that what stands right of the moved text (frame, shadow, background)
// is pulled in and pushed back rather than pushed off the row's end.
// Deleting goes down the band, inserting back up it: short moves between.
// Fitted: the blanks the insertion brings in come in the colour the screen
// wants there (on a terminal that erases in colour).
bool FrameRenderer::ShiftMove(const Screen& screen, const ScreenMove& move, Way way, std::string* out) {
  const int top = move.top - 1, bottom = move.bottom - 1, left = move.left - 1, right = move.right - 1;
  const int n = move.cols > 0 ? move.cols : -move.cols;
  if (!t_.ich || !t_.dch || cols_ != kScreenWidth || n > right - left) return false;
  const bool toEdge = right == kScreenWidth - 1;
  // Text moving right: deleted before the text's end, inserted where it
  // moves from; moving left: deleted where it moves to, inserted before its end.
  const int deleteAt = move.cols > 0 ? right + 1 - n : left, insertAt = move.cols > 0 ? left : right + 1 - n;
  const bool deletes = move.cols < 0 || !toEdge, inserts = move.cols > 0 || !toEdge;
  const Cell& blank = CellAt(screen, bottom, insertAt);
  if (way == Way::kFitted) {
    const Pen p = PenOf(blank.attr);
    if (!inserts || !t_.bce || !IsBlank(blank.ch) || p.bold || p.blink || p.reverse ||
        (m_.penKnown && m_.penAttr == blank.attr))
      return false;
  }
  // Rows that already show what they should (blank lines past the text's
  // end) are left alone.
  std::array<bool, kScreenHeight> changes{};
  for (int r = top; r <= bottom; ++r) changes[r] = RowChanged(screen, r);
  if (deletes)
    for (int r = top; r <= bottom; ++r)
      if (changes[r]) Shift(screen, r, false, deleteAt, n, out);
  if (way == Way::kFitted) {
    SetPen(PenOf(blank.attr), out);
    m_.penAttr = blank.attr;
  }
  if (inserts)
    for (int r = bottom; r >= top; --r)
      if (changes[r]) Shift(screen, r, true, insertAt, n, out);
  return true;
}

// Inserts or deletes n characters at a column of a row on the terminal.
void FrameRenderer::Shift(const Screen& screen, int row, bool insert, int at, int n, std::string* out) {
  // Terminals insert and delete characters only inside the scroll region.
  if (m_.regionSet && (row < m_.regionTop || row > m_.regionBottom)) ResetRegion(out);
  MoveTo(row, at, screen, out);
  const std::string* shift = Param(insert ? moves_.ich : moves_.dch, n);
  *out += shift ? *shift : (insert ? t_.ich : t_.dch)(n);
  ShiftShown(row, insert, at, n);
}

bool FrameRenderer::RowDiffers(int row) const {
  return std::memcmp(&shown_[row * kScreenWidth], &want_[row * kScreenWidth], kScreenWidth * sizeof(Shown)) != 0;
}

bool FrameRenderer::RowChanged(const Screen&, int row) const {
  if (!RowDiffers(row)) return false;
  if (!boldBright_) return true;
  for (int c = 0; c < kScreenWidth; ++c)
    if (!Looks(shown_[row * kScreenWidth + c], row, c)) return true;
  return false;
}


// The attribute a blank is erased in: where bright is bold, the same
// without bold (erasing paints no bold).
TextAttr FrameRenderer::ErasedAs(TextAttr attr) const {
  return BoldUnseen(attr) ? static_cast<TextAttr>(attr & ~0x08) : attr;
}

void FrameRenderer::CursorCell(const Screen& screen, int* row, int* col) const {
  *row = std::min(std::max(1, std::min(screen.cursorRow, kScreenHeight)) - 1, rows_ - 1);
  *col = std::min(std::max(1, std::min(screen.cursorCol, kScreenWidth)) - 1, cols_ - 1);
}

// The rows in order, each as cheaply as it goes. A change far below the
// cursor (the editor's status line) may cost less drawn from the cursor's
// final place inside a saved cursor: the restore brings back the position,
// and the pen the text near the cursor wants, for nothing.
bool FrameRenderer::CanSave(const Screen& screen) const {
  return t_.sc == "\x1b" "7" && t_.rc == "\x1b" "8" && screen.cursorShape != CursorShape::Hidden;
}

void FrameRenderer::DrawRows(const Screen& screen, std::string* out) {
  const int rows = std::min(kScreenHeight, rows_);
  // Drawing a row changes no other: the rows to draw are known at once.
  for (int row = 0; row < kScreenHeight; ++row) toDraw_[row] = row < rows && RowChanged(screen, row);
  if (!CanSave(screen)) {
    for (int row = 0; row < rows; ++row)
      if (toDraw_[row]) DrawRow(row, screen, out);
    return;
  }
  int pr = 0, pc = 0;
  CursorCell(screen, &pr, &pc);
  const int firstAttr = FirstChangedAttr(screen, rows);
  const std::vector<int> below = SavedTrialRows(screen, pr, rows);
  std::string plain;
  if (watch_.out && watch_.offset == std::string::npos) watch_.out = &plain;
  SavedTrial best;
  for (int row = 0; row < rows; ++row) {
    if (std::find(below.begin(), below.end(), row) != below.end()) {
      SavedTrial trial = TrySavedCursor(screen, row, rows, plain);
      if (best.from < 0 || trial.bytes.size() < best.bytes.size()) best = std::move(trial);
    }
    if (toDraw_[row]) DrawRow(row, screen, &plain);
  }
  const Watch passed = watch_;
  watch_.out = nullptr;
  // The plain way still has to bring the cursor back. The pen each way
  // leaves counts too: the next key most likely changes the same cells as
  // this frame's first change, in its pen.
  const Modes after = m_;
  std::string back;
  MoveTo(pr, pc, screen, &back);
  m_ = after;
  size_t least = plain.size() + back.size() + PenCost(after, firstAttr);
  const size_t saved = best.from >= 0 ? best.bytes.size() + PenCost(best.modes, firstAttr) : SIZE_MAX;
  const bool savedWins = saved < least;
  if (savedWins) least = saved;
  if (SavedWherePassed(passed, pr, pc, firstAttr, least, &plain, out)) return;
  if (savedWins) {
    std::copy(best.rows.begin(), best.rows.end(), shown_.begin() + best.from * kScreenWidth);
    m_ = best.modes;
    *out += best.bytes;
    return;
  }
  *out += plain;
}

// The rows a saved cursor is tried from: the last changed rows below the
// cursor (the rows before them go the plain way either way), each with few
// changes.
std::vector<int> FrameRenderer::SavedTrialRows(const Screen& screen, int cursorRow, int rows) const {
  std::vector<int> below;
  for (int row = cursorRow + 1; row < rows; ++row)
    if (toDraw_[row]) below.push_back(row);
  const size_t tried = static_cast<size_t>(kCost.savedRows);
  if (below.size() > tried) below.erase(below.begin(), below.end() - static_cast<long>(tried));
  below.erase(std::remove_if(below.begin(), below.end(),
                             [&](int row) {
                               int first = -1;
                               return ChangedCells(screen, row, &first) > kCost.savedCells;
                             }),
              below.end());
  return below;
}

// The plain way with the cursor saved where it passed its final place and
// restored at the end, where that costs less than `least`: sent, and the
// modes as the restore leaves them.
bool FrameRenderer::SavedWherePassed(const Watch& passed, int row, int col, int firstAttr, size_t least,
                                     std::string* plain, std::string* out) {
  if (passed.offset == std::string::npos) return false;
  Modes restored = m_;
  restored.curRow = row, restored.curCol = col;
  restored.pen = passed.modes.pen, restored.penKnown = passed.modes.penKnown;
  restored.penAttr = passed.modes.penAttr;
  // Terminals differ on whether the character set comes back.
  if (m_.acs != passed.modes.acs || m_.acsKnown != passed.modes.acsKnown) restored.acsKnown = false;
  if (plain->size() + t_.sc.size() + t_.rc.size() + PenCost(restored, firstAttr) >= least) return false;
  (passed.out == out ? out : plain)->insert(passed.offset, t_.sc);
  *out += *plain;
  *out += t_.rc;
  m_ = restored;
  return true;
}

// The rows from `row` on drawn from the cursor's place inside a saved
// cursor, after what the plain way sent so far; the renderer as it was.
FrameRenderer::SavedTrial FrameRenderer::TrySavedCursor(const Screen& screen, int row, int rows,
                                                        const std::string& plain) {
  int pr = 0, pc = 0;
  CursorCell(screen, &pr, &pc);
  // A trial changes only the rows it draws.
  const auto from = shown_.begin() + row * kScreenWidth, to = shown_.begin() + rows * kScreenWidth;
  const std::vector<Shown> here(from, to);
  const Modes hereModes = m_;
  SavedTrial trial;
  trial.from = row;
  trial.bytes = plain;
  MoveTo(pr, pc, screen, &trial.bytes);
  trial.bytes += t_.sc;
  const Modes saved = m_;
  for (int r = row; r < rows; ++r)
    if (toDraw_[r]) DrawRow(r, screen, &trial.bytes);
  trial.bytes += t_.rc;
  m_.curRow = saved.curRow;
  m_.curCol = saved.curCol;
  m_.pen = saved.pen;
  m_.penKnown = saved.penKnown;
  m_.penAttr = saved.penAttr;
  // Terminals differ on whether the character set comes back: when it
  // changed in between, it is not known.
  if (m_.acs != saved.acs || m_.acsKnown != saved.acsKnown) m_.acsKnown = false;
  trial.rows.assign(from, to);
  trial.modes = m_;
  std::copy(here.begin(), here.end(), from);
  m_ = hereModes;
  return trial;
}

// The attribute this frame's first changed cell wants (-1: none changed).
int FrameRenderer::FirstChangedAttr(const Screen&, int rows) const {
  for (int row = 0; row < rows; ++row)
    if (toDraw_[row])
      for (int c = 0;; ++c)
        if (!Looks(shown_[row * kScreenWidth + c], row, c)) return want_[row * kScreenWidth + c].cell.attr;
  return -1;
}

// What setting the pen for attr costs from the given modes.
size_t FrameRenderer::PenCost(const Modes& from, int attr) {
  if (attr < 0) return 0;
  const Pen p = PenOf(static_cast<TextAttr>(attr));
  return from.penKnown && p == from.pen ? 0 : PenChangeFrom(from, p).first.size();
}

// The cells of a row in [from, to) still to change. (While a row is drawn,
// only cells left of the column being drawn change.)
int FrameRenderer::ChangedIn(int row, int from, int to) const {
  int n = 0;
  for (int c = from; c < to; ++c) n += Looks(shown_[row * kScreenWidth + c], row, c) ? 0 : 1;
  return n;
}

// (A trial passes the size it must stay under: past it, drawing stops.)
void FrameRenderer::RenderRow(int row, const Screen& screen, std::string* out, size_t limit) {
  // Where the row's trailing run of blanks in one plain pen begins.
  const int tail = BlankTail(screen, row);
  const Shown* shown = &shown_[row * kScreenWidth];
  const Shown* wanted = &want_[row * kScreenWidth];
  const bool erasesRuns = t_.ech && t_.bce;
  int blankRunChecked = 0;  // runs of blanks before this are not erased
  for (int col = 0; col < kScreenWidth && col < cols_ && out->size() < limit; ++col) {
    if (Looks(shown[col], row, col)) {
      if (shown[col] == wanted[col]) col = SameUpTo(shown, wanted, col);
      continue;
    }
    if (col >= tail || (erasesRuns && IsBlank(wanted[col].cell.ch) && col >= blankRunChecked)) {
      const int next = EraseFrom(screen, row, col, tail, &blankRunChecked, out);
      if (next == kScreenWidth) break;
      if (next > col) {
        col = next - 1;
        continue;
      }
    }
    if (t_.lastCellScrolls && row == rows_ - 1 && col == cols_ - 1) continue;
    PutCell(screen, row, col, out);
  }
}

// Erases from a row's wrong cell at col where that costs less than writing:
// to the row's end (EL) from its trailing blanks on, or a run of blanks of
// one plain pen inside it (ECH). Returns where drawing goes on: col where
// nothing was erased.
int FrameRenderer::EraseFrom(const Screen& screen, int row, int col, int tail, int* blankRunChecked,
                             std::string* out) {
  if (col >= tail && ChangedIn(row, col, kScreenWidth) > static_cast<int>(t_.el.size())) {
    Erase(screen, row, col, kScreenWidth, out);
    return kScreenWidth;
  }
  const Cell want = want_[row * kScreenWidth + col].cell;
  if (!t_.ech || !t_.bce || !IsBlank(want.ch) || col < *blankRunChecked) return col;
  const int end = BlankRunEnd(screen, row, col);
  *blankRunChecked = end;
  if (end >= kScreenWidth || !PlainPen(ErasedAs(want.attr)) || ChangedIn(row, col, end) <= kCost.eraseRun) return col;
  Erase(screen, row, col, end, out);
  return end;
}

// Where the run of blanks in one colour from col ends.
int FrameRenderer::BlankRunEnd(const Screen& screen, int row, int col) const {
  const TextAttr attr = ErasedAs(CellAt(screen, row, col).attr);
  int end = col;
  while (end < kScreenWidth && Erasable(screen, row, end, attr)) ++end;
  return end;
}

// A blank that erasing in attr draws as it looks.
bool FrameRenderer::Erasable(const Screen& screen, int row, int col, TextAttr attr) const {
  const Cell& cell = CellAt(screen, row, col);
  return IsBlank(cell.ch) && ErasedAs(cell.attr) == attr;
}

bool FrameRenderer::PlainPen(TextAttr attr) const {
  const Pen p = PenOf(attr);
  return !p.bold && !p.blink && !p.reverse;
}

// Where the row ends in blanks of one plain pen that erasing to the end of
// the line can draw (the row's width: nowhere).
int FrameRenderer::BlankTail(const Screen& screen, int row) const {
  if (!t_.bce || t_.el.empty() || cols_ != kScreenWidth) return kScreenWidth;
  const TextAttr attr = ErasedAs(CellAt(screen, row, kScreenWidth - 1).attr);
  if (!PlainPen(attr) || !Erasable(screen, row, kScreenWidth - 1, attr)) return kScreenWidth;
  int tail = kScreenWidth - 1;
  while (tail > 0 && Erasable(screen, row, tail - 1, attr)) --tail;
  return tail;
}

// Erases the cells [col, end) of a row (to the line's end: EL, else ECH)
// in their blank colour.
void FrameRenderer::Erase(const Screen& screen, int row, int col, int end, std::string* out) {
  const TextAttr attr = ErasedAs(CellAt(screen, row, col).attr);
  MoveTo(row, col, screen, out);
  SetPen(PenOf(attr), out);
  m_.penAttr = attr;
  *out += end == kScreenWidth ? t_.el : t_.ech(end - col);
  for (int c = col; c < end; ++c) shown_[row * kScreenWidth + c] = {CellAt(screen, row, c), true};  // (or alike)
}

// Writes one cell of the screen.
void FrameRenderer::PutCell(const Screen& screen, int row, int col, std::string* out) {
  const Cell want = CellAt(screen, row, col);
  if (row != m_.curRow || col != m_.curCol) MoveTo(row, col, screen, out);
  // A blank that looks the same bold or not is written in the pen in use
  // where that is one of the two; else in whichever costs less to set.
  TextAttr attr = want.attr;
  if (attr != m_.penAttr) {  // (the pen set for this attribute already: nothing to work out)
    const TextAttr plain = ErasedAs(attr);
    if (plain != attr && IsBlank(want.ch) && (m_.penAttr == plain || PenCost(m_, plain) < PenCost(m_, attr)))
      attr = plain;
    if (m_.penAttr != attr) {
      SetPen(PenOf(attr), out);
      m_.penAttr = attr;
    }
  }
  const Glyph& g = glyphs_[want.ch];
  if (!m_.acsKnown || m_.acs != g.acs) SetAcs(g.acs, out);
  if (g.bytes.size() == 1)
    out->push_back(g.bytes[0]);
  else
    *out += g.bytes;
  shown_[row * kScreenWidth + col] = {want, true};  // (or what looks the same)
  // At the terminal's last column the cursor waits to wrap: where it
  // is then differs between terminals.
  m_.curCol = col + 1 >= cols_ ? -1 : col + 1;
  Passing(out);
}

// A row whose text moved sideways (a character typed or deleted inside a
// line) may cost less with the terminal inserting or deleting characters
// first: each way is drawn into a scratch string and the shortest kept.
void FrameRenderer::DrawRow(int row, const Screen& screen, std::string* out, size_t limit) {
  if (!RowChanged(screen, row)) return;
  int first = -1;
  const int changed = ChangedCells(screen, row, &first);
  if (changed == 0) return;
  const bool canShift = cols_ == kScreenWidth && (t_.ich || t_.dch);
  // Shifting moves text: a row showing none from its first change on (blank,
  // as a scroll brings it in) gains only by the blanks an insert brings in
  // the pen's colours.
  const bool blanksOnly = !ShowsText(row, first);
  if (!canShift || changed < kCost.shiftChanged || (weighing_ && moved_[row]) || (blanksOnly && !t_.bce)) {
    RenderRow(row, screen, out, limit);
    return;
  }
  RowTrial trial{row, first, changed, kScreenWidth, blanksOnly, KeepRow(row), {}, {}};
  RenderRow(row, screen, &trial.best);
  trial.bestState = KeepRow(row);
  // From where on the row ends as it is shown (frame, shadow): a shift can
  // be undone there by the opposite one, instead of that part being drawn.
  const Shown* shownRow = trial.before.cells.data();
  while (trial.tailFrom > first && Looks(shownRow[trial.tailFrom - 1], row, trial.tailFrom - 1))
    --trial.tailFrom;
  // Text moves sideways; a change of colours alone does not.
  int charsChanged = 0;
  for (int c = first; c < kScreenWidth; ++c)
    charsChanged += shownRow[c].known && shownRow[c].cell.ch != CellAt(screen, row, c).ch ? 1 : 0;
  const bool textChanged = 2 * charsChanged >= changed;
  for (const bool insert : {false, true}) {
    if (!(insert ? t_.ich : t_.dch) || (blanksOnly && !insert)) continue;
    int bestN = 0;
    const int bestScore = TryShiftsAtFirst(&trial, screen, insert, &bestN);
    // Where the first changed cell lines up with no shift: a shift further
    // on, the row's start drawn as it is and its end, moved, lining up (a
    // hint line whose new text ends as the old one did).
    if (bestScore < kCost.shiftAligned && textChanged && !blanksOnly) TryShiftFurtherOn(&trial, screen, insert);
  }
  PutBackRow(row, trial.bestState);
  *out += trial.best;
}

bool FrameRenderer::ShowsText(int row, int first) const {
  for (int c = first; c < kScreenWidth; ++c) {
    const Shown& sh = shown_[row * kScreenWidth + c];
    if (sh.known && !IsBlank(sh.cell.ch)) return true;
  }
  return false;
}

// The cells of a row the terminal does not show as the screen has them,
// and the first of them.
int FrameRenderer::ChangedCells(const Screen&, int row, int* first) const {
  int changed = 0;
  const Shown* shown = &shown_[row * kScreenWidth];
  const Shown* wanted = &want_[row * kScreenWidth];
  for (int c = 0; c < kScreenWidth; ++c) {
    if (Looks(shown[c], row, c)) {
      if (shown[c] == wanted[c]) c = SameUpTo(shown, wanted, c);
      continue;
    }
    if (*first < 0) *first = c;
    ++changed;
  }
  return changed;
}

FrameRenderer::RowCells FrameRenderer::KeepRow(int row) const {
  RowCells k{{}, m_};
  std::copy(shown_.begin() + row * kScreenWidth, shown_.begin() + (row + 1) * kScreenWidth, k.cells.begin());
  return k;
}

void FrameRenderer::PutBackRow(int row, const RowCells& k) {
  std::copy(k.cells.begin(), k.cells.end(), shown_.begin() + row * kScreenWidth);
  m_ = k.modes;
}

// The shifts at the first changed cell worth drawing: by one, and the one
// that lines up the most cells. Returns that best score (and its n).
int FrameRenderer::TryShiftsAtFirst(RowTrial* t, const Screen& screen, bool insert, int* bestN) {
  // The cells as numbers that match where the cells look alike (blanks
  // alike in look taken as one: a score, not a drawing), for a tight count.
  std::array<uint32_t, kScreenWidth> shown{}, wanted{};
  for (int c = 0; c < kScreenWidth; ++c) {
    shown[c] = t->before.cells[c].known ? LookKey(t->before.cells[c].cell) : 0xFFFFFFFFu;
    wanted[c] = LookKey(want_[t->row * kScreenWidth + c].cell);
  }
  const int bestScore = BestAlignment(shown.data(), wanted.data(), t->first, insert, bestN);
  if (bestScore < kCost.shiftAligned) return bestScore;
  // Cells a shift lines up that are right without it (blanks after the
  // text, say) gain nothing: a shift that lines up no others is not drawn.
  // (A row showing no text gains by the colour of an insert's blanks.)
  int right = 0;
  for (int c = t->first; c < kScreenWidth; ++c) right += shown[c] == wanted[c];
  if (!t->blanksOnly && bestScore - right < kCost.shiftLinesUp) return bestScore;
  // The best-aligned shift first: its drawing bounds the trials after it.
  for (int n : {*bestN, 1}) {
    TryRowShift(t, screen, insert, n, Undo::kNone, t->first);
    if (t->blanksOnly) continue;
    TryRowShift(t, screen, insert, n, Undo::kAfter, t->first);
    if (insert) TryRowShift(t, screen, true, n, Undo::kBefore, t->first);
    if (*bestN == 1) break;
  }
  return bestScore;
}

// The shift at `first` (inserting or deleting) that lines up the most
// cells of a row shown (`from`) with the row wanted (`to`), both as look
// keys: the cells it lines up (-1: none lines up the first cell), and by
// how much (1 where none does).
int FrameRenderer::BestAlignment(const uint32_t* from, const uint32_t* to, int first, bool insert, int* bestN) {
  int bestScore = -1;
  *bestN = 1;
  for (int n = 1; first + n < kScreenWidth; ++n) {
    const int span = kScreenWidth - n - first;
    if (span <= bestScore) break;  // no more cells left to line up
    const uint32_t* a = from + first + (insert ? 0 : n);
    const uint32_t* b = to + first + (insert ? n : 0);
    // Only a shift that lines up the first changed cell can pay.
    if (a[0] != b[0]) continue;
    int sc = 0;
    for (int c = 0; c < span; ++c) sc += a[c] == b[c];
    if (sc > bestScore) bestScore = sc, *bestN = n;
  }
  return bestScore;
}

// A shift further along the row, its start drawn as it is: the one whose
// moved end puts the most changed cells right.
void FrameRenderer::TryShiftFurtherOn(RowTrial* t, const Screen& screen, bool insert) {
  const Shown* shownRow = t->before.cells.data();
  int last = kScreenWidth - 1;  // the last changed cell
  while (last > t->first && Looks(shownRow[last], t->row, last)) --last;
  int bestGain = 0, bestAt = 0, bestN = 0;
  for (int n = 1; n <= kCost.shiftSearch; ++n) {
    int at = 0;
    const int gain = FurtherShiftGain(*t, screen, insert, n, last, &at);
    if (gain > bestGain) bestGain = gain, bestN = n, bestAt = at;
  }
  // (Worth a trial only where the drawing it leaves beats drawing the row.)
  if (bestN == 0 || bestGain < kCost.shiftGain ||
      static_cast<size_t>(t->changed - bestGain + kCost.shiftGain) >= t->best.size())
    return;
  TryRowShift(t, screen, insert, bestN, Undo::kNone, bestAt);
  TryRowShift(t, screen, insert, bestN, Undo::kAfter, bestAt);
}

// The cells a shift by n saves where it is best made (at), 0 when it does
// not put most of the last changed cells right.
int FrameRenderer::FurtherShiftGain(const RowTrial& t, const Screen&, bool insert, int n, int last,
                                    int* at) const {
  auto landsRight = [&](int c) {
    const int from = insert ? c - n : c + n;  // the shown cell that lands on c
    return from >= 0 && from < kScreenWidth && Looks(t.before.cells[from], t.row, c);
  };
  // Cheaply first: the shift must put most of the last changed cells right.
  int right = 0;
  for (int c = last; c > last - kCost.shiftProbe && c > t.first; --c) right += landsRight(c) ? 1 : 0;
  if (right < kCost.shiftAligned) return 0;
  // Cells from c on still wrong once shifted at c.
  int wrongAfter = 0, best = 0;
  for (int c = last; c > t.first; --c) {
    wrongAfter += landsRight(c) ? 0 : 1;
    // Shifting at p = c - n (insert) or c (delete): cells before c drawn.
    const int p = insert ? c - n : c;
    const int gain = t.changed - (c - t.first) - wrongAfter;
    if (p > t.first && gain > best) best = gain, *at = p;
  }
  return best;
}

// Characters inserted (or deleted) n at `at`, the opposite shift where the
// moved text ends: for a deletion after it; for an insertion before it, so
// that what the row shows at its far end is pushed out and pulled back
// rather than lost, or after it (the row's last cells then come back blank,
// which may be what they show). Then the row drawn; kept when shortest.
void FrameRenderer::TryRowShift(RowTrial* t, const Screen& screen, bool insert, int n, Undo undo, int at) {
  const bool undoAtTail = undo != Undo::kNone;
  const int undoAt = insert && undo == Undo::kAfter ? t->tailFrom : t->tailFrom - n;
  if (undoAtTail && (t->tailFrom >= kScreenWidth || !t_.ich || !t_.dch ||
                     undoAt <= at + (insert && undo == Undo::kBefore ? 0 : n)))
    return;
  // A terminal inserts or deletes no further than the row's end: a shift
  // reaching past it would not do what is counted here.
  if (at + n > kScreenWidth || (undoAtTail && undoAt + n > kScreenWidth)) return;
  PutBackRow(t->row, t->before);
  std::string trial;
  if (insert && undo == Undo::kBefore) Shift(screen, t->row, false, undoAt, n, &trial);
  Shift(screen, t->row, insert, at, n, &trial);
  if (undo == Undo::kAfter) Shift(screen, t->row, !insert, undoAt, n, &trial);
  // A trial that cannot win is not drawn.
  if (trial.size() >= t->best.size() || trial.size() + LeastToDraw(t->row, t->best.size() - trial.size()) >= t->best.size())
    return;
  RenderRow(t->row, screen, &trial, t->best.size());
  if (trial.size() < t->best.size()) {
    t->best = std::move(trial);
    t->bestState = KeepRow(t->row);
  }
}

// The least the rest of a row's drawing can cost: each wrong cell that is
// no blank its character's bytes, each run of wrong blanks its length or an
// erase, and a move at least to each run of wrong cells the cursor is not on.
// (Counted only until it is `enough`.)
size_t FrameRenderer::LeastToDraw(int row, size_t enough) const {
  const Shown* shown = &shown_[row * kScreenWidth];
  const Shown* want = &want_[row * kScreenWidth];
  const int last = t_.lastCellScrolls && row == rows_ - 1 ? cols_ - 1 : kScreenWidth;  // (left alone)
  auto wrong = [&](int c) { return c != last && !Looks(shown[c], row, c); };
  size_t least = 0;
  for (int c = 0; c < kScreenWidth && least < enough;) {
    if (shown[c] == want[c]) {
      c = SameUpTo(shown, want, c) + 1;
      continue;
    }
    if (!wrong(c)) {
      ++c;
      continue;
    }
    if (m_.curRow != row || m_.curCol != c) ++least;
    size_t blanks = 0;
    for (; c < kScreenWidth && wrong(c); ++c) {
      if (IsBlank(want[c].cell.ch)) {
        ++blanks;
        continue;
      }
      least += std::min(blanks, eraseLeast_) + glyphs_[want[c].cell.ch].bytes.size();
      blanks = 0;
    }
    least += std::min(blanks, eraseLeast_);
  }
  return least;
}

void FrameRenderer::SendCursor(const Screen& screen, std::string* out) {
  const CursorShape shape = screen.cursorShape;
  if (shape != CursorShape::Hidden) {
    int row = 0, col = 0;
    CursorCell(screen, &row, &col);
    MoveTo(row, col, screen, out);
  }
  if (shapeKnown_ && shape == shape_) return;
  if (shape == CursorShape::Hidden) {
    *out += t_.civis;
  } else {
    // cvvis only makes a shown cursor stand out on some terminals (screen,
    // tmux: ESC [34l): from hidden, cnorm shows it first.
    if (shape != CursorShape::Normal && !t_.cvvis.empty() && (!shapeKnown_ || shape_ == CursorShape::Hidden))
      *out += t_.cnorm;
    *out += shape == CursorShape::Normal ? t_.cnorm : (t_.cvvis.empty() ? t_.cnorm : t_.cvvis);
    if (t_.ss) *out += t_.ss(shape == CursorShape::Block ? 2 : shape == CursorShape::Tall ? 3 : 4);
  }
  shape_ = shape;
  shapeKnown_ = true;
}

void FrameRenderer::Leave(std::string* out) {
  // The cursor to the last row, as a terminal without a separate screen for
  // full-screen programs wants it for what is printed after.
  ResetRegion(out);
  *out += t_.cup(rows_ - 1, 0);
  m_.curRow = m_.curCol = -1;
  m_.penKnown = false;
  m_.penAttr = -1;
  m_.acsKnown = false;
  *out += t_.sgr0;
  if (!t_.rmacs.empty() && t_.sgr0.find(t_.rmacs) == std::string::npos) *out += t_.rmacs;
  *out += t_.cnorm;
  shapeKnown_ = false;
}

void FrameRenderer::Message(const std::string& text, std::string* out) {
  ResetRegion(out);
  m_.penKnown = false;
  m_.penAttr = -1;
  SetPen(Pen(), out);
  *out += t_.clear;
  *out += text.substr(0, static_cast<size_t>(std::max(0, cols_)));
  fresh_ = true;
  m_.curRow = m_.curCol = -1;
  m_.penKnown = false;
  m_.penAttr = -1;
}

}  // namespace gzt
