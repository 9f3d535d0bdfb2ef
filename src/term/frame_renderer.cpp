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
  // this many changed rows.
  int savedRows = 2;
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
    : t_(std::move(strings)), glyphs_(std::move(glyphs)), rows_(termRows), cols_(termCols) {}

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
  m_.penAttr = -1;  // callers that set a cell's pen say which
  // The same few changes of pen come again and again: each is worked out once.
  auto pack = [](const Pen& x) {
    return static_cast<uint32_t>((x.fg + 1) | (x.bg + 1) << 5 | x.bold << 10 | x.blink << 11 | x.reverse << 12);
  };
  const uint32_t key = pack(p) | (m_.penKnown ? pack(m_.pen) : 0x1FFFu) << 13 | m_.acsKnown << 26 | m_.acs << 27;
  if (auto it = penChanges_.find(key); it != penChanges_.end()) {
    *out += it->second.first;
    if (it->second.second) m_.acs = false, m_.acsKnown = true;
    m_.pen = p;
    m_.penKnown = true;
    return;
  }
  const size_t start = out->size();
  bool setsPlainCharset = false;
  std::string s;
  const bool reset = !m_.penKnown || (m_.pen.bold && !p.bold) || (m_.pen.blink && !p.blink) ||
                     (m_.pen.reverse && !p.reverse);
  if (reset) {
    std::string sgr0 = t_.sgr0;
    // sgr0 often also selects the plain character set: needless when that
    // is the one in use.
    const bool resetsAcs = !t_.rmacs.empty() && sgr0.find(t_.rmacs) != std::string::npos;
    if (m_.acsKnown && !m_.acs && resetsAcs && sgr0.compare(0, t_.rmacs.size(), t_.rmacs) == 0)
      sgr0.erase(0, t_.rmacs.size());
    s += sgr0;
    if (resetsAcs) {
      m_.acs = false;
      m_.acsKnown = true;
      setsPlainCharset = true;
    }
  }
  if (p.bold && (reset || !m_.pen.bold)) s += t_.bold;
  if (p.blink && (reset || !m_.pen.blink)) s += t_.blink;
  if (p.reverse && (reset || !m_.pen.reverse)) s += t_.reverse;
  if (p.fg >= 0 && (reset || p.fg != m_.pen.fg)) s += t_.setaf(p.fg);
  if (p.bg >= 0 && (reset || p.bg != m_.pen.bg)) s += t_.setab(p.bg);
  *out += MergeSgr(s);
  penChanges_[key] = {out->substr(start), setsPlainCharset};
  m_.pen = p;
  m_.penKnown = true;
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

struct Cheapest {
  size_t size = SIZE_MAX;
  std::string text;                 // the move, or what comes before the repeats
  const std::string* unit = nullptr;  // repeated `times` times after text
  int times = 0;
  void Consider(const std::string& s) {
    if (s.size() < size) size = s.size(), text = s, unit = nullptr;
  }
  void ConsiderRepeat(const std::string& before, const std::string& u, int n) {
    const size_t total = before.size() + u.size() * static_cast<size_t>(n);
    if (total < size) size = total, text = before, unit = &u, times = n;
  }
  std::string Take() {
    if (size == SIZE_MAX) return std::string();
    if (unit)
      for (int i = 0; i < times; ++i) text += *unit;
    return text;
  }
};

}  // namespace

// The cheapest way along the row to col from the cursor's column (the row
// already reached): relative, absolute, or writing over the cells between.
std::string FrameRenderer::Horizontal(int row, int col, const Screen& screen) const {
  // Writing the cells [from, col) again, when they show what the screen holds
  // and in the pen and character set in use.
  auto overwrite = [&](int from, std::string* s) {
    if (col - from > kCost.overwriteCells || row >= kScreenHeight || col > kScreenWidth) return false;
    for (int c = from; c < col; ++c) {
      const Shown& sh = shown_[row * kScreenWidth + c];
      if (!sh.known || sh.cell != CellAt(screen, row, c)) return false;
      if (!m_.penKnown || !(PenOf(sh.cell.attr) == m_.pen)) return false;
      // (In a character set not known, as after some restores, nothing is
      // written: the terminal might show other characters.)
      const Glyph& g = glyphs_[sh.cell.ch];
      if (!m_.acsKnown || g.acs != m_.acs) return false;
      *s += g.bytes;
    }
    return true;
  };
  Cheapest best;
  if (m_.curCol >= 0) {
    if (col == m_.curCol) return "";
    const int n = col - m_.curCol;
    if (n > 0) {
      if (!t_.cuf1.empty()) best.ConsiderRepeat("", t_.cuf1, n);
      if (t_.cuf) best.Consider(t_.cuf(n));
      std::string s;
      if (n <= kCost.overwriteCells && overwrite(m_.curCol, &s)) best.Consider(s);
    } else {
      if (!t_.cub1.empty()) best.ConsiderRepeat("", t_.cub1, -n);
      if (t_.cub) best.Consider(t_.cub(-n));
    }
  }
  if (t_.hpa) best.Consider(t_.hpa(col));
  if (!t_.cr.empty()) {
    if (col == 0) best.Consider(t_.cr);
    if (t_.cuf && col > 0) best.Consider(t_.cr + t_.cuf(col));
    if (!t_.cuf1.empty() && col <= kCost.repeatedCuf1) best.ConsiderRepeat(t_.cr, t_.cuf1, col);
    std::string s = t_.cr;
    if (col <= kCost.overwriteCells && overwrite(0, &s)) best.Consider(s);
  }
  return best.Take();
}

std::string FrameRenderer::Vertical(int row) const {
  const int n = row - m_.curRow;
  if (n == 0) return "";
  Cheapest best;
  // Leaving the scroll region by a relative move would stop at its margin
  // (or scroll it, for LF at its bottom).
  const bool downOk = !m_.regionSet || m_.curRow > m_.regionBottom || row <= m_.regionBottom;
  const bool upOk = !m_.regionSet || m_.curRow < m_.regionTop || row >= m_.regionTop;
  if (n > 0 && downOk) {
    // A bare LF as the move down is safe: output processing is off.
    if (!t_.cud1.empty()) best.ConsiderRepeat("", t_.cud1, n);
    if (t_.cud) best.Consider(t_.cud(n));
  } else if (n < 0 && upOk) {
    // Reverse index moves up one row wherever it does not scroll: away from
    // the top margin.
    if (n == -1 && !t_.ri.empty() && m_.curRow != (m_.regionSet ? m_.regionTop : 0))
      best.Consider(t_.ri);
    if (!t_.cuu1.empty()) best.ConsiderRepeat("", t_.cuu1, -n);
    if (t_.cuu) best.Consider(t_.cuu(-n));
  }
  if (t_.vpa) best.Consider(t_.vpa(row));
  return best.Take();
}

void FrameRenderer::MoveTo(int row, int col, const Screen& screen, std::string* out) {
  if (row == m_.curRow && col == m_.curCol) return;
  std::string best = t_.cup(row, col);
  if (row == 0 && col == 0 && !t_.home.empty() && t_.home.size() < best.size()) best = t_.home;
  if (m_.curRow >= 0) {
    const std::string v = Vertical(row);
    const bool vOk = row == m_.curRow || !v.empty();
    const std::string h = Horizontal(row, col, screen);
    const bool hOk = col == m_.curCol || !h.empty();
    if (vOk && hOk && v.size() + h.size() < best.size()) best = v + h;
  }
  *out += best;
  m_.curRow = row;
  m_.curCol = col;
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
  SetPen(Pen(), out);
  *out += t_.clear;
  m_.curRow = m_.curCol = 0;
}

// Cells of the new screen's row that differ from what the terminal shows in
// oldRow (an unknown cell always differs).
int FrameRenderer::RowDiff(const Screen& screen, int newRow, int oldRow) const {
  int n = 0;
  for (int c = 0; c < kScreenWidth; ++c) {
    const Shown& s = shown_[oldRow * kScreenWidth + c];
    if (!s.known || s.cell != CellAt(screen, newRow, c)) ++n;
  }
  return n;
}

// Where a band of whole rows moved up or down (text scrolled in a window as
// wide as the terminal, frame included), the terminal scrolls them in a
// scroll region instead of having them written again.
namespace {

// A row of cells as raw bytes, word by word.
uint64_t HashBytes(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = 1469598103934665603ull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

}  // namespace

void FrameRenderer::HashRows(const Screen& screen) {
  for (int r = 0; r < kScreenHeight; ++r) {
    const Shown* shown = &shown_[r * kScreenWidth];
    const Shown* want = &want_[r * kScreenWidth];
    constexpr size_t kRowBytes = kScreenWidth * sizeof(Shown);
    // A row with an unknown cell hashes unlike any row of the new screen
    // (whose cells are all known); a match is checked cell by cell anyway.
    shownHash_[r] = HashBytes(shown, kRowBytes) | 1;
    const bool same = std::memcmp(shown, want, kRowBytes) == 0;
    diff_[r] = same ? 0 : RowDiff(screen, r, r);
    // Only a changed row is looked for elsewhere.
    newHash_[r] = same ? shownHash_[r] : (HashBytes(want, kRowBytes) | 1);
  }
  diffFresh_ = true;
}

bool FrameRenderer::ScrollRows(const Screen& screen, std::string* out) {
  if (!t_.csr || cols_ != kScreenWidth || rows_ < kScreenHeight) return false;
  HashRows(screen);
  // A scroll needs a changed row that the terminal shows elsewhere.
  bool any = false;
  for (int r = 0; r < kScreenHeight && !any; ++r) any = diff_[r] > 0;
  if (!any) return false;
  int bestGain = 0, bestK = 0, bestA = 0, bestB = 0;
  for (int k = -(kScreenHeight - 2); k <= kScreenHeight - 2; ++k) {
    if (k == 0 || (k > 0 && t_.ind.empty() && !t_.indn) || (k < 0 && t_.ri.empty() && !t_.rin)) continue;
    const int m = k > 0 ? k : -k;
    int a = -1, saved = 0;
    for (int i = 0; i <= kScreenHeight; ++i) {
      const bool inRange = i < kScreenHeight && i + k >= 0 && i + k < kScreenHeight;
      const int here = inRange ? diff_[i] : 0;
      const bool moved = inRange && here > 0 && newHash_[i] == shownHash_[i + k] && RowDiff(screen, i, i + k) == 0;
      if (moved) {
        if (a < 0) a = i, saved = 0;
        saved += here;
        continue;
      }
      if (a >= 0) {
        const int b = i - 1;
        // The rows the scroll exposes are blank afterwards: those that
        // needed no drawing now do.
        const int from = k > 0 ? b + 1 : a - m, to = k > 0 ? b + m : a - 1;
        int lost = 0;
        for (int r = from; r <= to; ++r) lost += diff_[r] == 0 ? kScreenWidth : 0;
        const int gain = saved - lost - kCost.scrollBytes - m;
        if (gain > bestGain) bestGain = gain, bestK = k, bestA = a, bestB = b;
        a = -1;
      }
    }
  }
  if (bestK == 0) return false;
  ApplyScroll(screen, bestK, bestA, bestB, out);
  return true;
}

// Scrolls the rows so that the new screen's rows a..b show what the terminal
// showed k rows further down (k > 0) or up (k < 0).
void FrameRenderer::ApplyScroll(const Screen& screen, int k, int a, int b, std::string* out) {
  const int m = k > 0 ? k : -k;
  const int top = k > 0 ? a : a - m, bottom = k > 0 ? b + m : b;
  auto times = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  if (!m_.regionSet || m_.regionTop != top || m_.regionBottom != bottom) {
    *out += t_.csr(top, bottom);
    m_.curRow = m_.curCol = -1;  // setting the region homes the cursor
    m_.regionSet = true;
    m_.regionTop = top;
    m_.regionBottom = bottom;
  }
  // The rows the scroll exposes are erased in the pen's background (bce).
  const int exposedFrom = k > 0 ? bottom - m + 1 : top, exposedTo = k > 0 ? bottom : top + m - 1;
  auto scroll = [&](std::string* o) {
    const bool plainPen = t_.bce && m_.penKnown && m_.penAttr >= 0 && !m_.pen.bold && !m_.pen.blink && !m_.pen.reverse;
    const Shown exposed = plainPen ? Shown{Cell{' ', static_cast<TextAttr>(m_.penAttr)}, true} : Shown{};
    if (k > 0) {
      MoveTo(bottom, 0, screen, o);
      std::string by = t_.ind.empty() ? t_.indn(m) : times(t_.ind, m);
      if (t_.indn && t_.indn(m).size() < by.size()) by = t_.indn(m);
      *o += by;
      for (int i = top; i <= bottom - m; ++i)
        for (int c = 0; c < kScreenWidth; ++c) shown_[i * kScreenWidth + c] = shown_[(i + m) * kScreenWidth + c];
    } else {
      MoveTo(top, 0, screen, o);
      std::string by = t_.ri.empty() ? t_.rin(m) : times(t_.ri, m);
      if (t_.rin && t_.rin(m).size() < by.size()) by = t_.rin(m);
      *o += by;
      for (int i = bottom; i >= top + m; --i)
        for (int c = 0; c < kScreenWidth; ++c) shown_[i * kScreenWidth + c] = shown_[(i - m) * kScreenWidth + c];
    }
    for (int i = exposedFrom; i <= exposedTo; ++i)
      for (int c = 0; c < kScreenWidth; ++c) shown_[i * kScreenWidth + c] = exposed;
  };
  // Which pen to scroll in: the one in use or one of the exposed rows'
  // blank colours, whichever leaves those rows cheapest to draw.
  // (Measured for the few rows a line-by-line scroll exposes: a page's
  // worth would cost more time than its bytes are worth.)
  std::vector<int> pens;
  if (t_.bce && exposedTo - exposedFrom < kCost.penTrialRows)
    for (int r = exposedFrom; r <= exposedTo; ++r)
      for (int c = 0; c < kScreenWidth; ++c) {
        const Cell& cell = CellAt(screen, r, c);
        const Pen p = PenOf(cell.attr);
        if (IsBlank(cell.ch) && !p.bold && !p.blink && !p.reverse && cell.attr != m_.penAttr &&
            std::find(pens.begin(), pens.end(), cell.attr) == pens.end() &&
            pens.size() < static_cast<size_t>(kCost.penTrialColours))
          pens.push_back(cell.attr);
      }
  if (!pens.empty()) {
    const Kept before = Keep();
    size_t bestSize = 0;
    int bestPen = -1;
    pens.insert(pens.begin(), -1);
    for (int attr : pens) {
      std::string trial;
      if (attr >= 0) {
        SetPen(PenOf(static_cast<TextAttr>(attr)), &trial);
        m_.penAttr = attr;
      }
      scroll(&trial);
      for (int r = exposedFrom; r <= exposedTo; ++r) DrawRow(r, screen, &trial);
      if (attr < 0 || trial.size() < bestSize) bestSize = trial.size(), bestPen = attr;
      PutBack(before);
    }
    if (bestPen >= 0) {
      SetPen(PenOf(static_cast<TextAttr>(bestPen)), out);
      m_.penAttr = bestPen;
    }
  }
  scroll(out);
  RecountDiff(screen, top, bottom);
}

void FrameRenderer::RecountDiff(const Screen& screen, int from, int to) {
  if (!diffFresh_) return;
  for (int r = from; r <= to; ++r) diff_[r] = RowDiff(screen, r, r);
}

// What inserting (or deleting) n characters at a column does to a row the
// terminal shows: new blanks take the pen's background on a bce terminal.
void FrameRenderer::ShiftShown(int row, bool insert, int at, int n) {
  Shown* r = &shown_[row * kScreenWidth];
  const bool plain = t_.bce && m_.penKnown && m_.penAttr >= 0 && !m_.pen.bold && !m_.pen.blink && !m_.pen.reverse;
  const Shown blank = plain ? Shown{Cell{' ', static_cast<TextAttr>(m_.penAttr)}, true} : Shown{};
  if (insert) {
    for (int c = kScreenWidth - 1; c >= at + n; --c) r[c] = r[c - n];
    for (int c = at; c < at + n && c < kScreenWidth; ++c) r[c] = blank;
  } else {
    for (int c = at; c < kScreenWidth - n; ++c) r[c] = r[c + n];
    for (int c = kScreenWidth - n; c < kScreenWidth; ++c) r[c] = blank;
  }
}

// Where the text of a band of rows moved sideways by the same amount (a
// window's horizontal scroll), the characters are deleted (or inserted) at
// one column going down the band and the frame put back by the opposite
// shift at another going up: two short sequences a row instead of a row's
// moves there and back.
bool FrameRenderer::ShiftBand(const Screen& screen, std::string* out) {
  if (!t_.ich || !t_.dch || cols_ != kScreenWidth || rows_ < kScreenHeight) return false;
  const ChangedSpans spans = FindChangedSpans(screen);
  // The column most changed rows start changing at.
  std::map<int, int> firsts;
  for (int r = 0; r < kScreenHeight; ++r)
    if (spans.first[r] >= 0) ++firsts[spans.first[r]];
  if (firsts.empty()) return false;
  const auto common = std::max_element(firsts.begin(), firsts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
  if (common->second < kCost.bandRows) return false;
  const int f = common->first;
  for (bool left : {true, false}) {
    BandShift band;
    if (!FindBandShift(screen, spans, f, left, &band)) continue;
    const Kept before = Keep();
    std::string plain;
    for (int r = band.a; r <= band.b; ++r) DrawRow(r, screen, &plain);
    PutBack(before);
    size_t bestSize = plain.size();
    int bestWay = -1;
    for (int way = 0; way < 2; ++way) {
      std::string trial;
      if (ApplyBandShift(screen, band, way == 1, &trial)) {
        for (int r = band.a; r <= band.b; ++r) DrawRow(r, screen, &trial);
        if (trial.size() < bestSize) bestSize = trial.size(), bestWay = way;
      }
      PutBack(before);
    }
    if (bestWay < 0) continue;
    // Only the shifts now: the rows are drawn with the others.
    ApplyBandShift(screen, band, bestWay == 1, out);
    RecountDiff(screen, band.a, band.b);
    return true;
  }
  return false;
}

// Per row: its first changed cell (-1: none) and where its change ends.
FrameRenderer::ChangedSpans FrameRenderer::FindChangedSpans(const Screen& screen) const {
  ChangedSpans spans;
  for (int r = 0; r < kScreenHeight; ++r) {
    int& first = spans.first[r];
    int& tail = spans.tail[r];
    first = -1;
    tail = kScreenWidth;
    if (diffFresh_ && diff_[r] == 0) continue;
    std::array<bool, kScreenWidth> wrong;
    for (int c = 0; c < kScreenWidth; ++c) {
      const Shown& s = shown_[r * kScreenWidth + c];
      wrong[c] = !s.known || s.cell != CellAt(screen, r, c);
      if (wrong[c]) {
        if (first < 0) first = c;
        tail = c + 1;
      }
    }
    if (first < 0) continue;
    // A few wrong cells at the screen's edge, apart from the rest (the
    // background beside a window whose rows moved up or down), are drawn as
    // they are: the text's shift lies between them.
    auto apart = [&](int from, int step) {
      int c = from, run = 0, gap = 0;
      while (c >= 0 && c < kScreenWidth && wrong[c]) c += step, ++run;
      while (c >= 0 && c < kScreenWidth && !wrong[c]) c += step, ++gap;
      return run <= kCost.edgeRun && gap >= kCost.edgeGap && c >= 0 && c < kScreenWidth ? c : -1;
    };
    if (const int c = first == 0 ? apart(0, 1) : -1; c >= 0) first = c;
    if (const int c = tail == kScreenWidth ? apart(kScreenWidth - 1, -1) : -1; c > first) tail = c + 1;
  }
  return spans;
}

// Cells of row r from column f on that text moved n columns (left or
// right) puts right.
int FrameRenderer::BandAligned(const Screen& screen, int r, int f, bool left, int n) const {
  int same = 0;
  for (int c = f; c + n < kScreenWidth; ++c) {
    const Shown& from = shown_[r * kScreenWidth + (left ? c + n : c)];
    if (from.known && from.cell == CellAt(screen, r, left ? c : c + n)) ++same;
  }
  return same;
}

// The shift that lines up the most cells of the rows changing from f (0:
// none lines up enough rows).
int FrameRenderer::BestBandShift(const Screen& screen, const ChangedSpans& spans, int f, bool left) const {
  int bestN = 0, bestScore = 0;
  for (int n = 1; n <= kCost.bandShift && f + n < kScreenWidth; ++n) {
    // Only rows whose first changed cell the shift lines up can gain.
    int rows = 0;
    for (int r = 0; r < kScreenHeight; ++r) {
      if (spans.first[r] != f) continue;
      // (A blank lines up with too many shifts to tell.)
      const Shown& from = shown_[r * kScreenWidth + (left ? f + n : f)];
      if (from.known && !IsBlank(from.cell.ch) && from.cell == CellAt(screen, r, left ? f : f + n)) ++rows;
    }
    if (rows < kCost.bandRows) continue;
    int score = 0;
    for (int r = 0; r < kScreenHeight; ++r)
      if (spans.first[r] == f) score += BandAligned(screen, r, f, left, n);
    if (score > bestScore) bestScore = score, bestN = n;
  }
  return bestN;
}

// The band the best shift from f mends and where its characters are deleted
// and inserted; false when no band is worth a trial.
bool FrameRenderer::FindBandShift(const Screen& screen, const ChangedSpans& spans, int f, bool left,
                                  BandShift* band) const {
  const int n = BestBandShift(screen, spans, f, left);
  if (n == 0) return false;
  // The longest run of rows the shift mostly mends.
  int a = -1, b = -1;
  for (int r = 0, start = -1; r <= kScreenHeight; ++r) {
    const int span = r < kScreenHeight ? spans.tail[r] - spans.first[r] : 0;
    const bool fits = r < kScreenHeight && spans.first[r] >= f && spans.first[r] <= f + n &&
                      kCost.alignedOf * BandAligned(screen, r, f, left, n) >= kCost.alignedPer * span &&
                      span >= kCost.bandCells;
    if (fits && start < 0) start = r;
    if (!fits && start >= 0) {
      if (r - start > b - a + 1 || a < 0) a = start, b = r - 1;
      start = -1;
    }
  }
  if (a < 0 || b - a + 1 < kCost.bandHeight) return false;
  // Where the shifted text ends (u), so that every row of the band ends as
  // shown. Characters are deleted going down the band and inserted going
  // back up: for text moving left, deleted at f and inserted at u; for text
  // moving right, deleted before u and inserted at f. Deleting first keeps
  // what the rows show at their far end (frame, shadow): it is pulled in
  // and pushed back rather than pushed off the edge.
  int u = f + n + 1;
  for (int r = a; r <= b; ++r) u = std::max(u, left ? spans.tail[r] - n : spans.tail[r]);
  if (left ? u + n >= kScreenWidth : u >= kScreenWidth) return false;
  *band = BandShift{a, b, n, left ? f : u - n, left ? u : f};
  return BandShiftMends(screen, *band);
}

// Cheaply first: the shifts must leave few of the band's wrong cells wrong
// (new blanks counted wrong) before the drawing is measured.
bool FrameRenderer::BandShiftMends(const Screen& screen, const BandShift& band) const {
  const int n = band.n;
  int wrongBefore = 0, wrongAfter = 0;
  for (int r = band.a; r <= band.b; ++r) {
    std::array<Shown, kScreenWidth> row;
    std::copy(shown_.begin() + r * kScreenWidth, shown_.begin() + (r + 1) * kScreenWidth, row.begin());
    for (int c = 0; c < kScreenWidth; ++c)
      if (!row[c].known || row[c].cell != CellAt(screen, r, c)) ++wrongBefore;
    for (int c = band.deleteAt; c < kScreenWidth - n; ++c) row[c] = row[c + n];
    for (int c = kScreenWidth - n; c < kScreenWidth; ++c) row[c] = Shown{};
    for (int c = kScreenWidth - 1; c >= band.insertAt + n; --c) row[c] = row[c - n];
    for (int c = band.insertAt; c < band.insertAt + n; ++c) row[c] = Shown{};
    for (int c = 0; c < kScreenWidth; ++c)
      if (!row[c].known || row[c].cell != CellAt(screen, r, c)) ++wrongAfter;
  }
  return kCost.bandWrongShare * wrongAfter <= wrongBefore;
}

// The band's shifts, down deleting and back up inserting; with setPen the
// blanks the insertion brings in come in the colour they want (false when
// they cannot).
bool FrameRenderer::ApplyBandShift(const Screen& screen, const BandShift& band, bool setPen, std::string* out) {
  const Cell& want = CellAt(screen, band.b, band.insertAt);
  if (setPen) {
    const Pen p = PenOf(want.attr);
    if (!t_.bce || !IsBlank(want.ch) || p.bold || p.blink || p.reverse || (m_.penKnown && m_.penAttr == want.attr))
      return false;
  }
  for (int r = band.a; r <= band.b; ++r) Shift(screen, r, false, band.deleteAt, band.n, out);
  if (setPen) {
    SetPen(PenOf(want.attr), out);
    m_.penAttr = want.attr;
  }
  for (int r = band.b; r >= band.a; --r) Shift(screen, r, true, band.insertAt, band.n, out);
  return true;
}

// A line opened or joined splits a window's rows into bands: each shifted.
void FrameRenderer::ShiftBands(const Screen& screen, std::string* out) {
  for (int i = 0; i < kCost.bands && ShiftBand(screen, out); ++i) {
  }
}

// Rows whose text moved up or down and sideways at once (a line opened or
// joined in a window scrolled sideways, or a window over a background that
// differs from row to row): found by short runs of characters of the new
// rows seen elsewhere on the terminal, the most common move winning.
bool FrameRenderer::FindMovedBand(const Screen& screen, int* k, int* a, int* b) const {
  if (!t_.csr || cols_ != kScreenWidth || rows_ < kScreenHeight) return false;
  // Rows worth moving differ in many cells where they stand (diff_ is fresh:
  // nothing was scrolled yet).
  int movable = 0;
  for (int r = 0; r < kScreenHeight; ++r) movable += diff_[r] >= kCost.movedDiff ? 1 : 0;
  if (movable < 2) return false;
  constexpr int kRun = kCost.probeRun;
  // Runs are compared by a rolling hash, so that every run the terminal
  // shows costs one step.
  constexpr uint64_t kBase = 0x100000001b3ull;
  uint64_t top = 1;  // kBase to the power kRun - 1
  for (int i = 1; i < kRun; ++i) top *= kBase;
  auto value = [](const Cell& x) { return static_cast<uint64_t>(x.ch | (x.attr << 8)) + 1; };
  // The probes: a few runs of each changed row of the new screen.
  struct Probe {
    uint64_t hash;
    int row, col;
    bool operator<(const Probe& o) const { return hash < o.hash; }
  };
  std::vector<Probe> probes;
  for (int r = 0; r < kScreenHeight; ++r) {
    if (!RowChanged(screen, r)) continue;
    for (int from = kCost.probeFrom; from + kRun <= kScreenWidth; from += kCost.probeStep) {
      // Only a run that says something: a few characters, not all alike.
      int letters = 0;
      bool alike = true;
      uint64_t h = 0;
      for (int c = from; c < from + kRun; ++c) {
        const Cell x = CellAt(screen, r, c);
        letters += IsBlank(x.ch) ? 0 : 1;
        alike = alike && x == CellAt(screen, r, from);
        h = h * kBase + value(x);
      }
      if (letters >= kCost.probeLetters && !alike) probes.push_back({h, r, from});
    }
  }
  if (probes.empty()) return false;
  std::sort(probes.begin(), probes.end());
  // Most runs the terminal shows match no probe: a bit per hash bucket says
  // so without a search.
  std::array<uint64_t, 16> buckets{};
  for (const Probe& p : probes) buckets[(p.hash >> 4) & 15] |= uint64_t{1} << (p.hash >> 58);
  // Votes for (k, n): the rows that some run of theirs puts there.
  std::map<std::pair<int, int>, std::vector<int>> votes;
  for (int r = 0; r < kScreenHeight; ++r) {
    const Shown* row = &shown_[r * kScreenWidth];
    uint64_t h = 0;
    int knownRun = 0;
    for (int c = 0; c < kScreenWidth; ++c) {
      if (c >= kRun && row[c - kRun].known) h -= value(row[c - kRun].cell) * top;
      knownRun = row[c].known ? knownRun + 1 : 0;
      h = h * kBase + (row[c].known ? value(row[c].cell) : 0);
      if (knownRun < kRun || !(buckets[(h >> 4) & 15] >> (h >> 58) & 1)) continue;
      auto it = std::lower_bound(probes.begin(), probes.end(), Probe{h, 0, 0});
      for (; it != probes.end() && it->hash == h; ++it) {
        const int dk = r - it->row, dn = c + 1 - kRun - it->col;
        if (dk == 0 || dn < -kCost.moveSideways || dn > kCost.moveSideways) continue;
        auto& rows = votes[{dk, dn}];
        if (std::find(rows.begin(), rows.end(), it->row) == rows.end()) rows.push_back(it->row);
      }
    }
  }
  for (auto& [move, rows] : votes) std::sort(rows.begin(), rows.end());
  // The longest run of consecutive rows agreeing on one move.
  int bestLen = 0;
  for (const auto& [move, rows] : votes) {
    for (size_t i = 0; i < rows.size();) {
      size_t j = i;
      while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
      const int len = rows[j] - rows[i] + 1;
      if (len > bestLen) bestLen = len, *k = move.first, *a = rows[i], *b = rows[j];
      i = j + 1;
    }
  }
  return bestLen >= 2;
}

void FrameRenderer::ResetRegion(std::string* out) {
  if (!m_.regionSet) return;
  *out += t_.csr(0, rows_ - 1);
  m_.regionSet = false;
  m_.curRow = m_.curCol = -1;
}

void FrameRenderer::Frame(const Screen& screen, std::string* out) {
  for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) want_[i] = {screen.cells()[i], true};
  moved_.fill(false);
  diffFresh_ = false;
  if (fresh_) {
    Start(screen, out);
    fresh_ = false;
    DrawRows(screen, out);
  } else if (UseMoves(screen, out)) {
    DrawRows(screen, out);
  } else {
    FindMoves(screen, out);
  }
  SendCursor(screen, out);
  drawnGeneration_ = screen.generation;
}

// Without hints: the rows that moved are looked for by their contents.
void FrameRenderer::FindMoves(const Screen& screen, std::string* out) {
  int k = 0, a = 0, b = 0;
  if (!ScrollRows(screen, out) && FindMovedBand(screen, &k, &a, &b)) {
    // Measured: the move is taken only where the frame comes out shorter.
    const Kept before = Keep();
    const auto beforeDiff = diff_;
    std::string plain;
    ShiftBands(screen, &plain);
    DrawRows(screen, &plain);
    const Kept plainState = Keep();
    const auto plainDiff = diff_;
    PutBack(before);
    diff_ = beforeDiff;
    std::string moved;
    ApplyScroll(screen, k, a, b, &moved);
    ShiftBands(screen, &moved);
    DrawRows(screen, &moved);
    if (moved.size() < plain.size()) {
      *out += moved;
    } else {
      PutBack(plainState);
      diff_ = plainDiff;
      *out += plain;
    }
  } else {
    ShiftBands(screen, out);
    DrawRows(screen, out);
  }
}

bool FrameRenderer::UseMoves(const Screen& screen, std::string* out) {
  // Moves lost since the last frame: the ones kept would be done out of order.
  if (screen.movesLostAt() > drawnGeneration_) return false;
  bool any = false;
  for (int i = 0; i < screen.moveCount(); ++i) {
    const ScreenMove& move = screen.moves()[i];
    if (move.generation <= drawnGeneration_) continue;
    any = true;
    for (int r = move.top - 1; r < move.bottom; ++r) moved_[r] = true;
    if (move.rows != 0) ScrollMove(screen, move, out);
    else ShiftMove(screen, move, out);
  }
  return any;
}

// Rows of a band moved up or down: the terminal scrolls them in a region
// when drawing the rows afterwards costs less than drawing them as they
// are. (A region spans whole rows: what stands beside the band moves with
// it, and the rows the scroll brings in come blank, frame and all. A band
// scrolled by nearly its height is cheaper drawn: the trial says so.)
void FrameRenderer::ScrollMove(const Screen& screen, const ScreenMove& move, std::string* out) {
  const int top = move.top - 1, bottom = move.bottom - 1, n = move.rows > 0 ? move.rows : -move.rows;
  if (!CanScroll() || n > bottom - top) return;
  // The new rows a..b show what the terminal shows k rows further down.
  const int k = move.rows < 0 ? n : -n;
  const int a = move.rows < 0 ? top : top + n, b = move.rows < 0 ? bottom - n : bottom;
  if ((k > 0 && t_.ind.empty() && !t_.indn) || (k < 0 && t_.ri.empty() && !t_.rin)) return;
  const Kept before = Keep();
  std::string plain, scrolled;
  for (int r = top; r <= bottom; ++r) DrawRow(r, screen, &plain);
  PutBack(before);
  ApplyScroll(screen, k, a, b, &scrolled);
  for (int r = top; r <= bottom; ++r) DrawRow(r, screen, &scrolled);
  PutBack(before);
  if (scrolled.size() < plain.size()) ApplyScroll(screen, k, a, b, out);
}

// Characters inserted or deleted (or a window's text scrolled sideways):
// the terminal shifts each row's text, deleting first and inserting after,
// so that what stands right of the moved text (frame, shadow, background)
// is pulled in and pushed back rather than pushed off the row's end.
// Deleting goes down the band, inserting back up it: short moves between.
void FrameRenderer::ShiftMove(const Screen& screen, const ScreenMove& move, std::string* out) {
  const int top = move.top - 1, bottom = move.bottom - 1, left = move.left - 1, right = move.right - 1;
  const int n = move.cols > 0 ? move.cols : -move.cols;
  if (!t_.ich || !t_.dch || cols_ != kScreenWidth || n > right - left) return;
  const bool toEdge = right == kScreenWidth - 1;
  // Text moving right: deleted before the text's end, inserted where it
  // moves from; moving left: deleted where it moves to, inserted before its end.
  const int deleteAt = move.cols > 0 ? right + 1 - n : left, insertAt = move.cols > 0 ? left : right + 1 - n;
  const bool deletes = move.cols < 0 || !toEdge, inserts = move.cols > 0 || !toEdge;
  auto apply = [&](std::string* o) {
    if (deletes)
      for (int r = top; r <= bottom; ++r) Shift(screen, r, false, deleteAt, n, o);
    if (inserts)
      for (int r = bottom; r >= top; --r) Shift(screen, r, true, insertAt, n, o);
  };
  const Kept before = Keep();
  std::string plain, shifted;
  for (int r = top; r <= bottom; ++r) DrawRow(r, screen, &plain);
  PutBack(before);
  apply(&shifted);
  for (int r = top; r <= bottom; ++r) DrawRow(r, screen, &shifted);
  PutBack(before);
  if (shifted.size() < plain.size()) apply(out);
}

// Inserts or deletes n characters at a column of a row on the terminal.
void FrameRenderer::Shift(const Screen& screen, int row, bool insert, int at, int n, std::string* out) {
  // Terminals insert and delete characters only inside the scroll region.
  if (m_.regionSet && (row < m_.regionTop || row > m_.regionBottom)) ResetRegion(out);
  MoveTo(row, at, screen, out);
  *out += (insert ? t_.ich : t_.dch)(n);
  ShiftShown(row, insert, at, n);
}

bool FrameRenderer::RowChanged(const Screen&, int row) const {
  return std::memcmp(&shown_[row * kScreenWidth], &want_[row * kScreenWidth], kScreenWidth * sizeof(Shown)) != 0;
}

void FrameRenderer::CursorCell(const Screen& screen, int* row, int* col) const {
  *row = std::min(std::max(1, std::min(screen.cursorRow, kScreenHeight)) - 1, rows_ - 1);
  *col = std::min(std::max(1, std::min(screen.cursorCol, kScreenWidth)) - 1, cols_ - 1);
}

// The rows in order, each as cheaply as it goes. A change far below the
// cursor (the editor's status line) may cost less drawn from the cursor's
// final place inside a saved cursor: the restore brings back the position,
// and the pen the text near the cursor wants, for nothing.
void FrameRenderer::DrawRows(const Screen& screen, std::string* out) {
  const int rows = std::min(kScreenHeight, rows_);
  const bool canSave = t_.sc == "\x1b" "7" && t_.rc == "\x1b" "8" && screen.cursorShape != CursorShape::Hidden;
  if (!canSave) {
    for (int row = 0; row < rows; ++row) DrawRow(row, screen, out);
    return;
  }
  int pr = 0, pc = 0;
  CursorCell(screen, &pr, &pc);
  // The pen this frame's first change wanted: the next key most likely
  // changes the same cells, so a way of drawing that leaves the terminal in
  // another pen pays for it again then.
  int firstAttr = -1;
  for (int row = 0; row < rows && firstAttr < 0; ++row)
    if (RowChanged(screen, row))
      for (int i = row * kScreenWidth; firstAttr < 0; ++i)
        if (shown_[i] != want_[i]) firstAttr = want_[i].cell.attr;
  auto penCost = [&](const Modes& from) {
    if (firstAttr < 0) return size_t{0};
    const Modes keep = m_;
    m_ = from;
    std::string s;
    SetPen(PenOf(static_cast<TextAttr>(firstAttr)), &s);
    m_ = keep;
    return s.size();
  };
  // Tried from the last two changed rows below the cursor: the rows
  // before them go the plain way either way.
  std::vector<int> below;
  for (int row = pr + 1; row < rows; ++row)
    if (RowChanged(screen, row)) below.push_back(row);
  const size_t tried = static_cast<size_t>(kCost.savedRows);
  if (below.size() > tried) below.erase(below.begin(), below.end() - static_cast<long>(tried));
  std::string plain, best;
  bool saving = false;
  int bestFrom = 0;
  std::vector<Shown> bestRows;  // what the best trial left in its rows
  Modes bestModes;
  for (int row = 0; row < rows; ++row) {
    if (std::find(below.begin(), below.end(), row) != below.end()) {
      // A trial changes only the rows it draws.
      const auto from = shown_.begin() + row * kScreenWidth, to = shown_.begin() + rows * kScreenWidth;
      const std::vector<Shown> here(from, to);
      const Modes hereModes = m_;
      std::string trial = plain;
      MoveTo(pr, pc, screen, &trial);
      trial += t_.sc;
      const Modes saved = m_;
      for (int r = row; r < rows; ++r) DrawRow(r, screen, &trial);
      trial += t_.rc;
      m_.curRow = saved.curRow;
      m_.curCol = saved.curCol;
      m_.pen = saved.pen;
      m_.penKnown = saved.penKnown;
      m_.penAttr = saved.penAttr;
      // Terminals differ on whether the character set comes back: when it
      // changed in between, it is not known.
      if (m_.acs != saved.acs || m_.acsKnown != saved.acsKnown) m_.acsKnown = false;
      if (!saving || trial.size() < best.size()) {
        best = std::move(trial);
        bestRows.assign(from, to);
        bestFrom = row;
        bestModes = m_;
        saving = true;
      }
      std::copy(here.begin(), here.end(), from);
      m_ = hereModes;
    }
    DrawRow(row, screen, &plain);
  }
  if (saving) {
    // The plain way still has to bring the cursor back.
    const Modes after = m_;
    std::string back;
    MoveTo(pr, pc, screen, &back);
    m_ = after;
    if (best.size() + penCost(bestModes) < plain.size() + back.size() + penCost(after)) {
      std::copy(bestRows.begin(), bestRows.end(), shown_.begin() + bestFrom * kScreenWidth);
      m_ = bestModes;
      *out += best;
      return;
    }
  }
  *out += plain;
}

void FrameRenderer::RenderRow(int row, const Screen& screen, std::string* out) {
  const bool canErase = t_.bce && !t_.el.empty() && cols_ == kScreenWidth;
  // Where the row's trailing run of blanks in one plain pen begins.
  int tail = kScreenWidth;
  if (canErase) {
    const Cell last = screen.At(kScreenWidth, row + 1);
    const Pen p = PenOf(last.attr);
    if (IsBlank(last.ch) && !p.bold && !p.blink && !p.reverse) {
      tail = kScreenWidth - 1;
      while (tail > 0) {
        const Cell c = screen.At(tail, row + 1);
        if (!IsBlank(c.ch) || c.attr != last.attr) break;
        --tail;
      }
    }
  }
  // Cells still to change from each column on (only cells left of the
  // column being drawn change while the row is drawn).
  std::array<int, kScreenWidth + 1> changedFrom{};
  for (int c = kScreenWidth - 1; c >= 0; --c) {
    const Shown& s = shown_[row * kScreenWidth + c];
    changedFrom[c] = changedFrom[c + 1] + ((!s.known || s.cell != CellAt(screen, row, c)) ? 1 : 0);
  }
  int blankRunChecked = 0;
  for (int col = 0; col < kScreenWidth && col < cols_; ++col) {
    const Cell want = CellAt(screen, row, col);
    Shown& sh = shown_[row * kScreenWidth + col];
    if (sh.known && sh.cell == want) continue;
    if (col >= tail && changedFrom[col] > static_cast<int>(t_.el.size())) {
      MoveTo(row, col, screen, out);
      SetPen(PenOf(want.attr), out);
      m_.penAttr = want.attr;
      *out += t_.el;
      for (int c = col; c < kScreenWidth; ++c) shown_[row * kScreenWidth + c] = {CellAt(screen, row, c), true};
      break;
    }
    if (t_.ech && t_.bce && IsBlank(want.ch) && col >= blankRunChecked) {
      // A run of blanks of one plain pen inside the row: erased in one go.
      const Pen p = PenOf(want.attr);
      int end = col;
      while (end < kScreenWidth && IsBlank(CellAt(screen, row, end).ch) && CellAt(screen, row, end).attr == want.attr)
        ++end;
      blankRunChecked = end;
      const int changedRun = changedFrom[col] - changedFrom[end];
      if (!p.bold && !p.blink && !p.reverse && end < kScreenWidth && changedRun > kCost.eraseRun) {
        MoveTo(row, col, screen, out);
        SetPen(p, out);
        m_.penAttr = want.attr;
        *out += t_.ech(end - col);
        for (int c = col; c < end; ++c) shown_[row * kScreenWidth + c] = {CellAt(screen, row, c), true};
        col = end - 1;
        continue;
      }
    }
    if (t_.lastCellScrolls && row == rows_ - 1 && col == cols_ - 1) continue;
    MoveTo(row, col, screen, out);
    SetPen(PenOf(want.attr), out);
    m_.penAttr = want.attr;
    const Glyph& g = glyphs_[want.ch];
    SetAcs(g.acs, out);
    *out += g.bytes;
    sh = {want, true};
    // At the terminal's last column the cursor waits to wrap: where it
    // is then differs between terminals.
    m_.curCol = col + 1 >= cols_ ? -1 : col + 1;
  }
}

// A row whose text moved sideways (a character typed or deleted inside a
// line) may cost less with the terminal inserting or deleting characters
// first: each way is drawn into a scratch string and the shortest kept.
void FrameRenderer::DrawRow(int row, const Screen& screen, std::string* out) {
  if (!RowChanged(screen, row)) return;
  int first = -1, changed = 0;
  for (int c = 0; c < kScreenWidth; ++c) {
    const Shown& s = shown_[row * kScreenWidth + c];
    if (!s.known || s.cell != CellAt(screen, row, c)) {
      if (first < 0) first = c;
      ++changed;
    }
  }
  if (changed == 0) return;
  const bool canShift = cols_ == kScreenWidth && (t_.ich || t_.dch);
  if (!canShift || changed < kCost.shiftChanged || moved_[row]) {
    RenderRow(row, screen, out);
    return;
  }
  RowTrial trial{row, first, changed, kScreenWidth, KeepRow(row), {}, {}};
  RenderRow(row, screen, &trial.best);
  trial.bestState = KeepRow(row);
  // From where on the row ends as it is shown (frame, shadow): a shift can
  // be undone there by the opposite one, instead of that part being drawn.
  const Shown* shownRow = trial.before.cells.data();
  while (trial.tailFrom > first) {
    const Shown& sh = shownRow[trial.tailFrom - 1];
    if (!sh.known || sh.cell != CellAt(screen, row, trial.tailFrom - 1)) break;
    --trial.tailFrom;
  }
  // Text moves sideways; a change of colours alone does not.
  int charsChanged = 0;
  for (int c = first; c < kScreenWidth; ++c)
    charsChanged += shownRow[c].known && shownRow[c].cell.ch != CellAt(screen, row, c).ch ? 1 : 0;
  const bool textChanged = 2 * charsChanged >= changed;
  for (const bool insert : {false, true}) {
    if (!(insert ? t_.ich : t_.dch)) continue;
    int bestN = 0;
    const int bestScore = TryShiftsAtFirst(&trial, screen, insert, &bestN);
    // Where the first changed cell lines up with no shift: a shift further
    // on, the row's start drawn as it is and its end, moved, lining up (a
    // hint line whose new text ends as the old one did).
    if (bestScore < kCost.shiftAligned && textChanged) TryShiftFurtherOn(&trial, screen, insert);
  }
  PutBackRow(row, trial.bestState);
  *out += trial.best;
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

// Cells of the row that a shift by n at the first changed cell puts right.
int FrameRenderer::AlignedCells(const RowTrial& t, const Screen& screen, bool insert, int n) const {
  int same = 0;
  for (int c = t.first; c + n < kScreenWidth; ++c) {
    const Shown& from = t.before.cells[insert ? c : c + n];
    if (from.known && from.cell == CellAt(screen, t.row, insert ? c + n : c)) ++same;
  }
  return same;
}

// The shifts at the first changed cell worth drawing: by one, and the one
// that lines up the most cells. Returns that best score (and its n).
int FrameRenderer::TryShiftsAtFirst(RowTrial* t, const Screen& screen, bool insert, int* bestN) {
  int bestScore = -1;
  *bestN = 1;
  for (int n = 1; t->first + n < kScreenWidth; ++n) {
    // Only a shift that lines up the first changed cell can pay.
    const Shown& from = t->before.cells[insert ? t->first : t->first + n];
    if (!from.known || from.cell != CellAt(screen, t->row, insert ? t->first + n : t->first)) continue;
    const int sc = AlignedCells(*t, screen, insert, n);
    if (sc > bestScore) bestScore = sc, *bestN = n;
  }
  if (bestScore < kCost.shiftAligned) return bestScore;
  for (int n : {1, *bestN}) {
    TryRowShift(t, screen, insert, n, Undo::kNone, t->first);
    TryRowShift(t, screen, insert, n, Undo::kAfter, t->first);
    if (insert) TryRowShift(t, screen, true, n, Undo::kBefore, t->first);
    if (*bestN == 1) break;
  }
  return bestScore;
}

// A shift further along the row, its start drawn as it is: the one whose
// moved end puts the most changed cells right.
void FrameRenderer::TryShiftFurtherOn(RowTrial* t, const Screen& screen, bool insert) {
  const Shown* shownRow = t->before.cells.data();
  int last = kScreenWidth - 1;  // the last changed cell
  while (last > t->first && shownRow[last].known && shownRow[last].cell == CellAt(screen, t->row, last)) --last;
  auto landsRight = [&](int c, int n) {
    const int from = insert ? c - n : c + n;  // the shown cell that lands on c
    return from >= 0 && from < kScreenWidth && shownRow[from].known &&
           shownRow[from].cell == CellAt(screen, t->row, c);
  };
  int bestGain = 0, bestAt = 0, bestN = 0;
  for (int n = 1; n <= kCost.shiftSearch; ++n) {
    // Cheaply first: the shift must put most of the last changed cells right.
    int right = 0;
    for (int c = last; c > last - kCost.shiftProbe && c > t->first; --c) right += landsRight(c, n) ? 1 : 0;
    if (right < kCost.shiftAligned) continue;
    // Cells from c on still wrong once shifted at c.
    int wrongAfter = 0;
    for (int c = last; c > t->first; --c) {
      wrongAfter += landsRight(c, n) ? 0 : 1;
      // Shifting at p = c - n (insert) or c (delete): cells before c drawn.
      const int p = insert ? c - n : c;
      const int gain = t->changed - (c - t->first) - wrongAfter;
      if (p > t->first && gain > bestGain) bestGain = gain, bestN = n, bestAt = p;
    }
  }
  // (Worth a trial only where the drawing it leaves beats drawing the row.)
  if (bestN == 0 || bestGain < kCost.shiftGain ||
      static_cast<size_t>(t->changed - bestGain + kCost.shiftGain) >= t->best.size())
    return;
  TryRowShift(t, screen, insert, bestN, Undo::kNone, bestAt);
  TryRowShift(t, screen, insert, bestN, Undo::kAfter, bestAt);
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
  if (trial.size() >= t->best.size()) return;
  RenderRow(t->row, screen, &trial);
  if (trial.size() < t->best.size()) {
    t->best = std::move(trial);
    t->bestState = KeepRow(t->row);
  }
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
  m_.acsKnown = false;
  *out += t_.sgr0;
  if (!t_.rmacs.empty() && t_.sgr0.find(t_.rmacs) == std::string::npos) *out += t_.rmacs;
  *out += t_.cnorm;
  shapeKnown_ = false;
}

void FrameRenderer::Message(const std::string& text, std::string* out) {
  ResetRegion(out);
  m_.penKnown = false;
  SetPen(Pen(), out);
  *out += t_.clear;
  *out += text.substr(0, static_cast<size_t>(std::max(0, cols_)));
  fresh_ = true;
  m_.curRow = m_.curCol = -1;
  m_.penKnown = false;
}

}  // namespace gzt
