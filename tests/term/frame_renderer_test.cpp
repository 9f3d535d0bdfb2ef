#include "term/frame_renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <vector>

#include "sys/cp437.h"
#include "support/xterm_feed.h"

namespace gzt {
namespace {

std::string Csi(int n, char f) { return "\x1b[" + std::to_string(n) + f; }

// xterm's strings, with the optional parts switched by the test.
TermStrings Xterm(bool bce, bool editing, int colours) {
  TermStrings t;
  t.cup = [](int r, int c) { return "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H"; };
  t.cuf = [](int n) { return Csi(n, 'C'); };
  t.cub = [](int n) { return Csi(n, 'D'); };
  t.cuu = [](int n) { return Csi(n, 'A'); };
  t.cud = [](int n) { return Csi(n, 'B'); };
  t.hpa = [](int n) { return Csi(n + 1, 'G'); };
  t.vpa = [](int n) { return Csi(n + 1, 'd'); };
  t.cuf1 = "\x1b[C";
  t.cub1 = "\b";
  t.cuu1 = "\x1b[A";
  t.cud1 = "\n";
  t.cr = "\r";
  t.home = "\x1b[H";
  t.el = "\x1b[K";
  t.clear = "\x1b[H\x1b[2J";
  t.sgr0 = "\x1b(B\x1b[m";
  t.bold = "\x1b[1m";
  t.blink = "\x1b[5m";
  t.reverse = "\x1b[7m";
  t.smacs = "\x1b(0";
  t.rmacs = "\x1b(B";
  t.colours = colours;
  if (colours) {
    t.setaf = [](int c) { return c < 8 ? Csi(30 + c, 'm') : Csi(90 + c - 8, 'm'); };
    t.setab = [](int c) { return Csi(40 + c, 'm'); };
  }
  t.civis = "\x1b[?25l";
  t.cnorm = "\x1b[?12l\x1b[?25h";
  t.bce = bce;
  if (editing) {
    t.csr = [](int top, int bottom) {
      return "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
    };
    t.ind = "\n";
    t.ri = "\x1bM";
    t.indn = [](int n) { return Csi(n, 'S'); };
    t.rin = [](int n) { return Csi(n, 'T'); };
    t.ich = [](int n) { return Csi(n, '@'); };
    t.dch = [](int n) { return Csi(n, 'P'); };
    t.il = [](int n) { return Csi(n, 'L'); };
    t.dl = [](int n) { return Csi(n, 'M'); };
    t.ech = [](int n) { return Csi(n, 'X'); };
    t.sc = "\x1b" "7";
    t.rc = "\x1b" "8";
  }
  return t;
}

constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What an emulated terminal shows after the renderer's bytes.
class Emulator {
 public:
  explicit Emulator(bool utf8) : vt_(vterm_new(kScreenHeight, kScreenWidth)) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  // As xterm and tmux take the bytes (a restored cursor brings back its
  // character set), the harder case for a renderer that must assume neither.
  void Feed(const std::string& bytes) { feed_.Feed(vt_, bytes.data(), bytes.size()); }

  // The first cell that differs from the screen, as text; empty when none.
  std::string Differs(const Screen& s, int colours, bool utf8) const {
    for (int row = 1; row <= kScreenHeight; ++row)
      for (int col = 1; col <= kScreenWidth; ++col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
        const Cell want = s.At(col, row);
        const char32_t got = cell.chars[0] ? cell.chars[0] : U' ';
        char32_t wantCh = want.ch == 0 ? U' ' : (utf8 ? Cp437ToUnicode(want.ch) : want.ch);
        if (!utf8 && (want.ch < 0x20 || want.ch >= 0x7F)) wantCh = got;  // glyph choice tested elsewhere
        auto pc = [](const VTermColor& c, int dflt) {
          return VTERM_COLOR_IS_INDEXED(&c) ? ((c.indexed.idx & 8) | kAnsiToPc[c.indexed.idx & 7]) : dflt;
        };
        int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : pc(cell.fg, 7);
        int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : pc(cell.bg, 0);
        if (cell.attrs.bold && fg < 8) fg += 8;
        int attr = (cell.attrs.blink ? 0x80 : 0) | ((bg & 7) << 4) | fg;
        int wantAttr = want.attr;
        if (colours == 0) {
          // Monochrome: reverse for a background, bold for bright.
          wantAttr = (want.attr & 0x80) | ((want.attr & 0x70) ? 0x70 : 0x07) | (want.attr & 0x08);
          attr = (cell.attrs.blink ? 0x80 : 0) | (cell.attrs.reverse ? 0x70 : 0x07) | (cell.attrs.bold ? 0x08 : 0);
        }
        // Where bright is bold, a blank shows the same bold or not (unless
        // reversed).
        if (colours < 16 && got == U' ' && wantCh == U' ' && (wantAttr & 0x70) == (attr & 0x70) &&
            (colours > 0 || (attr & 0x70) == 0))
          attr = (attr & ~0x08) | (wantAttr & 0x08);
        if (got != wantCh || attr != wantAttr)
          return "column " + std::to_string(col) + " row " + std::to_string(row) + ": attr " +
                 std::to_string(attr) + " want " + std::to_string(wantAttr) + ", char " +
                 std::to_string(static_cast<uint32_t>(got)) + " want " + std::to_string(static_cast<uint32_t>(wantCh));
      }
    return "";
  }

  void Cursor(int* col, int* row) const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    *col = pos.col + 1;
    *row = pos.row + 1;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  XtermFeed feed_;
};

// Edits of the kinds the program makes: text typed and deleted inside a row,
// bands of rows scrolled, windows opened, colours changed.
void RandomEdit(Screen* s, std::mt19937* rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(*rng); };
  const uint8_t chars[] = {'a', 'b', ' ', ' ', 0xCD, 0xBA, 0xB3, 0xDB, 0xB0, 0x01, 0x00, 'Z'};
  const TextAttr attrs[] = {0x07, 0x1F, 0x1E, 0x4F, 0x70, 0x13, 0x08, 0x87, 0x0F, 0x30};
  auto ch = [&] { return chars[pick(0, sizeof chars - 1)]; };
  auto at = [&] { return attrs[pick(0, sizeof attrs - 1)]; };
  // Columns l..r of the rows shift by n (left for n > 0), new cells random.
  auto sideways = [&](int top, int bottom, int l, int r, int n) {
    for (int row = top; row <= bottom && n != 0; ++row) {
      std::vector<Cell> line;
      for (int c = l; c <= r; ++c) line.push_back(s->At(c, row));
      for (int c = l; c <= r; ++c) {
        const int from = c - l + n;
        s->Put(c, row, from >= 0 && from < static_cast<int>(line.size()) ? line[from] : Cell{ch(), line[0].attr});
      }
    }
  };
  switch (pick(0, 8)) {
    case 0: {  // a character inserted in a row, the rest moving right
      const int row = pick(1, kScreenHeight), col = pick(1, 70), n = pick(1, 3);
      for (int c = kScreenWidth - 3; c >= col + n; --c) s->Put(c, row, s->At(c - n, row));
      for (int c = col; c < col + n; ++c) s->Put(c, row, Cell{ch(), s->At(col, row).attr});
      break;
    }
    case 1: {  // deleted
      const int row = pick(1, kScreenHeight), col = pick(1, 70);
      for (int c = col; c < kScreenWidth - 3; ++c) s->Put(c, row, s->At(c + 1, row));
      break;
    }
    case 2: {  // a full-width band scrolled
      const int top = pick(1, 20), bottom = pick(top + 1, kScreenHeight);
      s->Scroll(1, top, kScreenWidth, bottom, pick(0, 1) ? 1 : -pick(1, 3), at());
      break;
    }
    case 3: {  // a window
      const int l = pick(1, 60), t = pick(1, 20);
      s->Fill(l, t, l + pick(2, 20), t + pick(1, 5), ch(), at());
      break;
    }
    case 4:  // a text
      s->Write(pick(1, 79), pick(1, kScreenHeight), std::string(pick(1, 30), static_cast<char>(ch())), at());
      break;
    case 5:  // a row ending in blanks
      s->Fill(pick(1, 79), pick(1, kScreenHeight), kScreenWidth, 0, ' ', at());
      break;
    case 6: {  // a window's text scrolled sideways, its frame staying
      const int top = pick(1, 20), bottom = pick(top + 2, kScreenHeight), l = pick(2, 20), r = pick(50, 76);
      sideways(top, bottom, l, r, pick(1, 4) * (pick(0, 1) ? 1 : -1));
      break;
    }
    case 7: {  // a window's rows moved up or down, and maybe sideways too (a line opened in scrolled text)
      const int top = pick(1, 18), bottom = pick(top + 3, kScreenHeight), l = pick(2, 10), r = pick(60, 78);
      s->Scroll(l, top, r, bottom, pick(0, 1) ? pick(1, 2) : -pick(1, 2), at());
      sideways(top, bottom, l, r, pick(-4, 4));
      break;
    }
    default:
      s->GotoXY(pick(1, kScreenWidth), pick(1, kScreenHeight));
      s->cursorShape = pick(0, 3) ? CursorShape::Normal : CursorShape::Hidden;
      break;
  }
}

struct Config {
  bool bce, editing, utf8;
  int colours;
};

TEST(FrameRendererTest, EveryFrameLeavesTheTerminalShowingTheScreen) {
  const Config configs[] = {
      {true, true, true, 16}, {false, true, true, 16}, {true, false, true, 8},
      {true, true, false, 16}, {false, false, true, 0}, {true, true, true, 8}, {false, true, false, 0},
  };
  // Seeds 5, 9 and 42 once caught shifts reaching past the row's end.
  for (const unsigned seed : {1234u, 5u, 9u, 42u})
  for (const Config& cfg : configs) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    FrameRenderer r(Xterm(cfg.bce, cfg.editing, cfg.colours), MakeGlyphs(cfg.utf8, "qqxxllkkmmjjaa00"),
                    kScreenHeight, kScreenWidth);
    Emulator vt(cfg.utf8);
    Screen s;
    s.Clear(0x1E);
    for (int frame = 0; frame < 300; ++frame) {
      for (int e = std::uniform_int_distribution<int>(1, 4)(rng); e > 0; --e) RandomEdit(&s, &rng);
      std::string out;
      r.Frame(s, &out);
      vt.Feed(out);
      const std::string diff = vt.Differs(s, cfg.colours, cfg.utf8);
      ASSERT_EQ(diff, "") << "frame " << frame << " bce " << cfg.bce << " editing " << cfg.editing << " utf8 "
                          << cfg.utf8 << " colours " << cfg.colours << " bytes " << ::testing::PrintToString(out);
      if (s.cursorShape != CursorShape::Hidden) {
        int col = 0, row = 0;
        vt.Cursor(&col, &row);
        ASSERT_EQ(col, s.cursorCol) << "frame " << frame;
        ASSERT_EQ(row, s.cursorRow) << "frame " << frame;
      }
      // Presenting the same screen again sends nothing.
      std::string again;
      r.Frame(s, &again);
      ASSERT_EQ(again, "") << "frame " << frame;
    }
  }
}

// Hints are only hints: random moves recorded between the edits, right or
// (mostly) wrong, never leave the terminal showing anything but the screen.
TEST(FrameRendererTest, WrongHintsStillLeaveTheTerminalShowingTheScreen) {
  const Config configs[] = {{true, true, true, 16}, {false, true, false, 8}, {true, true, true, 0}};
  for (const unsigned seed : {7u, 99u})
    for (const Config& cfg : configs) {
      SCOPED_TRACE(seed);
      std::mt19937 rng(seed);
      auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
      FrameRenderer r(Xterm(cfg.bce, cfg.editing, cfg.colours), MakeGlyphs(cfg.utf8, "qqxxllkkmmjjaa00"),
                      kScreenHeight, kScreenWidth);
      Emulator vt(cfg.utf8);
      Screen s;
      s.Clear(0x1E);
      for (int frame = 0; frame < 300; ++frame) {
        for (int e = pick(1, 4); e > 0; --e) {
          RandomEdit(&s, &rng);
          // A move that did not happen, or not like that; now and then more
          // of them than the screen keeps.
          for (int h = frame % 17 == 0 ? Screen::kKeptMoves + 1 : pick(0, 2); h > 0; --h) {
            const int top = pick(1, kScreenHeight), left = pick(1, kScreenWidth);
            const int bottom = pick(top, kScreenHeight), right = pick(left, kScreenWidth);
            if (pick(0, 1)) s.NoteMove(left, top, right, bottom, pick(-30, 30), 0);
            else s.NoteMove(left, top, right, bottom, 0, pick(-90, 90));
          }
        }
        std::string out;
        r.Frame(s, &out);
        vt.Feed(out);
        ASSERT_EQ(vt.Differs(s, cfg.colours, cfg.utf8), "")
            << "frame " << frame << " bytes " << ::testing::PrintToString(out);
        std::string again;
        r.Frame(s, &again);
        ASSERT_EQ(again, "") << "frame " << frame;
      }
    }
}

TEST(FrameRendererTest, ColourChangeIsOneMergedSgrAndAFrameEndsWithoutReset) {
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  Screen s;
  s.Clear(0x07);
  std::string out;
  r.Frame(s, &out);
  s.Write(10, 5, "ab", 0x1E);
  s.GotoXY(12, 5);
  out.clear();
  r.Frame(s, &out);
  EXPECT_EQ(out, "\x1b[5;10H\x1b[93;44mab");
  // The next change in the same colours needs no SGR; the cheapest move.
  s.Write(14, 5, "c", 0x1E);
  s.GotoXY(15, 5);
  out.clear();
  r.Frame(s, &out);
  EXPECT_EQ(out, "\x1b[2Cc");
  // A row ending in blanks of one colour: erased to the end of the line.
  s.Fill(20, 7, kScreenWidth, 7, ' ', 0x1E);
  s.GotoXY(20, 7);
  out.clear();
  r.Frame(s, &out);
  EXPECT_EQ(out, "\n\n\x1b[5C\x1b[K");  // down two rows, right five: cheaper than ESC [ 7 ; 2 0 H
}

// tmux and screen: cvvis is "ESC [34l" alone, which does not show a hidden
// cursor. The tall and block shapes after a hidden cursor show it as well.
TEST(FrameRendererTest, ATallCursorAfterAHiddenOneIsShown) {
  TermStrings t = Xterm(true, true, 16);
  t.cnorm = "\x1b[34h\x1b[?25h";
  t.cvvis = "\x1b[34l";
  FrameRenderer r(t, MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  Screen s;
  s.Clear(0x07);
  std::string out;
  for (CursorShape shape : {CursorShape::Tall, CursorShape::Block}) {
    s.cursorShape = CursorShape::Hidden;
    r.Frame(s, &out);
    s.cursorShape = shape;
    out.clear();
    r.Frame(s, &out);
    EXPECT_NE(out.find("\x1b[34h\x1b[?25h\x1b[34l"), std::string::npos) << out;
  }
  // From a shown cursor, cvvis alone.
  s.cursorShape = CursorShape::Normal;
  r.Frame(s, &out);
  s.cursorShape = CursorShape::Tall;
  out.clear();
  r.Frame(s, &out);
  EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[34l"), std::string::npos) << out;
}

TEST(FrameRendererTest, MovedRowsScrollInARegionAndTypedCharactersInsert) {
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  Screen s;
  s.Clear(0x1F);
  // Rows unlike each other, so that drawing them where they now are costs.
  for (int row = 3; row <= 20; ++row) s.Write(1 + row % 7, row, std::string(40, static_cast<char>('a' + row)), 0x1F);
  std::string out;
  r.Frame(s, &out);
  s.Scroll(1, 3, kScreenWidth, 20, 1, 0x1F);
  out.clear();
  r.Frame(s, &out);
  // The region of the band the screen says scrolled.
  EXPECT_NE(out.find("\x1b[3;20r"), std::string::npos) << out;
  // The region stays set: the next scroll of the same band needs none.
  EXPECT_EQ(out.find("\x1b[1;25r"), std::string::npos) << out;
  EXPECT_LT(out.size(), 60u) << out;
  s.Write(1, 20, std::string(40, 'z'), 0x1F);
  out.clear();
  r.Frame(s, &out);
  s.Scroll(1, 3, kScreenWidth, 20, 1, 0x1F);
  out.clear();
  r.Frame(s, &out);
  EXPECT_EQ(out.find('r'), std::string::npos) << out;
  EXPECT_LT(out.size(), 50u) << out;
  s.Write(1, 5, "the quick brown fox jumps over the lazy dog, 0123456789", 0x1F);
  out.clear();
  r.Frame(s, &out);
  s.Write(1, 5, "X" + s.RowText(5).substr(0, 79), 0x1F);
  out.clear();
  r.Frame(s, &out);
  EXPECT_NE(out.find("\x1b[1@"), std::string::npos) << out;
  EXPECT_LT(out.size(), 20u) << out;
  // Characters insert only inside the region: on a row below it, the region
  // is reset first.
  s.Write(1, 23, "the quick brown fox jumps over the lazy dog, 0123456789", 0x1F);
  out.clear();
  r.Frame(s, &out);
  s.Write(1, 23, "X" + s.RowText(23).substr(0, 79), 0x1F);
  out.clear();
  r.Frame(s, &out);
  const size_t reset = out.find("\x1b[1;25r"), insert = out.find("\x1b[1@");
  ASSERT_NE(insert, std::string::npos) << out;
  EXPECT_LT(reset, insert) << out;
  // Leaving resets a region still set.
  s.Scroll(1, 3, kScreenWidth, 20, -1, 0x1F);
  out.clear();
  r.Frame(s, &out);
  ASSERT_NE(out.find("\x1bM"), std::string::npos) << out;
  out.clear();
  r.Leave(&out);
  EXPECT_EQ(out.rfind("\x1b[1;25r", 0), 0u) << out;
}

// A scroll whose exposed rows could be drawn in more than one colour tries
// each colour on a copy of what the terminal shows; what a trial did to the
// scroll region must be forgotten with it, or the real scroll would trust a
// region the terminal never got.
TEST(FrameRendererTest, AScrollAfterTryingItsColoursSetsItsOwnRegion) {
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  Emulator vt(true);
  Screen s;
  s.Clear(0x1F);
  for (int row = 3; row <= 20; ++row) s.Write(1 + row % 7, row, std::string(40, static_cast<char>('a' + row)), 0x1F);
  std::string out;
  r.Frame(s, &out);
  s.Scroll(1, 3, kScreenWidth, 20, 1, 0x1F);  // leaves the region of rows 3-20 set
  r.Frame(s, &out);
  // Another band, its new row blank in another colour than the pen's.
  s.Scroll(1, 5, kScreenWidth, 12, 1, 0x47);
  r.Frame(s, &out);
  vt.Feed(out);
  EXPECT_EQ(vt.Differs(s, 16, true), "") << ::testing::PrintToString(out);
  s.Scroll(1, 5, kScreenWidth, 12, 1, 0x1F);
  out.clear();
  r.Frame(s, &out);
  vt.Feed(out);
  EXPECT_EQ(vt.Differs(s, 16, true), "") << ::testing::PrintToString(out);
}

TEST(FrameRendererTest, SidewaysScrolledWindowShiftsDownTheTextAndBackUpTheFrame) {
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  Emulator vt(true);
  Screen s;
  s.Clear(0x07);
  std::vector<std::string> lines;
  for (int row = 7; row <= 22; ++row) {
    std::string t;
    for (int i = 0; t.size() < 60u + row % 7; ++i) t += static_cast<char>(i % 5 == 4 ? ' ' : 'a' + (row + i) % 26);
    lines.push_back(t);
  }
  auto draw = [&](int off) {
    for (int row = 7; row <= 22; ++row) {
      s.Fill(4, row, 4, row, 0xB3, 0x13);
      s.Fill(5, row, 76, row, ' ', 0x1F);
      s.Write(6, row, lines[row - 7].substr(off, 70), 0x1F);
      s.Fill(77, row, 77, row, 0xB3, 0x13);
    }
  };
  draw(0);
  std::string out;
  r.Frame(s, &out);
  vt.Feed(out);
  for (int off : {1, 0}) {  // left by one, then back, as the screen says
    s.NoteMove(6, 7, 75, 22, 0, off ? -1 : 1);
    draw(off);
    out.clear();
    r.Frame(s, &out);
    vt.Feed(out);
    EXPECT_EQ(vt.Differs(s, 16, true), "") << off;
    // Either way deleted going down and inserted going back up (by reverse
    // index: a byte less than ESC [ A), so that the frame at the far end is
    // pulled in and pushed back, never pushed off the edge: deleted where
    // the text moves to, or at the end of the columns it moves in.
    const std::string down = "\x1b[1P\n\x1b[1P", up = "\x1b[1@\x1bM\x1b[1@";
    EXPECT_EQ(out.find(off ? "\x1b[7;6H\x1b[1P" : "\x1b[7;75H\x1b[1P"), 0u) << ::testing::PrintToString(out);
    EXPECT_NE(out.find(down), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_NE(out.find(up), std::string::npos) << ::testing::PrintToString(out);
    // Per row little more than the two shifts (the text shifted back in is drawn).
    EXPECT_LT(out.size(), (off ? 14u : 15u) * 16) << ::testing::PrintToString(out);
  }
}

// The editor's screen: a framed window with a shadow over a background that
// differs from row to row, and a status line in another colour below it.
class EditorScreenTest : public ::testing::Test {
 protected:
  static constexpr TextAttr kText = 0x1F, kFrame = 0x13, kStatus = 0x4F;
  EditorScreenTest() : vt_(true) {}
  void SetUp() override {
    s_.Clear(0x07);
    for (int row = 1; row <= kScreenHeight; ++row) s_.Write(1, row, std::string(80, static_cast<char>('A' + row)), 0x07);
    for (int row = 6; row <= 22; ++row) {
      s_.Fill(4, row, 4, row, 0xB3, kFrame);
      s_.Fill(5, row, 76, row, ' ', kText);
      s_.Fill(77, row, 77, row, 0xB3, kFrame);
      s_.SetAttr(78, row, 79, row, 0x08);
    }
    s_.Fill(1, 24, 80, 24, ' ', kStatus);
    s_.Write(3, 24, "Line: 1   Column: 1", kStatus);
    for (int i = 0; i < 15; ++i) SetLine(6 + i, Words(i));
  }
  // A line of words of its own for each row, as a text has.
  static std::string Words(int i) {
    static const char* const kWords[] = {"sysop", "board", "news", "caller", "frames", "modem", "town", "colour"};
    std::mt19937 rng(i);
    std::string t;
    while (t.size() < 50u + i % 9) t += std::string(kWords[rng() % 8]) + " ";
    return t;
  }
  void SetLine(int row, const std::string& text) {
    s_.Fill(6, row, 75, row, ' ', kText);
    s_.Write(6, row, text.substr(0, 70), kText);
  }
  void Column(int col) {
    s_.Fill(21, 24, 30, 24, ' ', kStatus);
    s_.Write(21, 24, std::to_string(col), kStatus);
  }
  // Presents the screen; the bytes, checked against the emulator.
  std::string Present(FrameRenderer* r, Emulator* vt = nullptr) {
    if (!vt) vt = &vt_;
    std::string out;
    r->Frame(s_, &out);
    vt->Feed(out);
    EXPECT_EQ(vt->Differs(s_, 16, true), "") << ::testing::PrintToString(out);
    int col = 0, row = 0;
    vt->Cursor(&col, &row);
    EXPECT_EQ(col, s_.cursorCol);
    EXPECT_EQ(row, s_.cursorRow);
    return out;
  }
  Screen s_;
  Emulator vt_;
};

TEST_F(EditorScreenTest, TheStatusLineIsDrawnFromASavedCursorThatBringsBackPlaceAndPen) {
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  s_.GotoXY(6, 21);
  Present(&r);
  for (int i = 0; i < 3; ++i) {
    s_.Write(6 + i, 21, "x", kText);
    s_.GotoXY(7 + i, 21);
    Column(2 + i);
    const std::string out = Present(&r);
    // The text's pen comes back with the cursor: only the first letter sets it.
    EXPECT_EQ(out, (i == 0 ? "\x1b[97;44mx" : "x") + std::string("\x1b" "7\x1b[24;21H\x1b[41m") +
                       std::to_string(2 + i) + "\x1b" "8");
  }
  // A terminal whose restore is not the VT100's keeps the moves there and back.
  TermStrings t = Xterm(true, true, 16);
  t.rc = "\x1b[u";
  t.sc = "\x1b[s";
  FrameRenderer plain(t, MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  Emulator vt(true);
  Present(&plain, &vt);
  s_.Write(9, 21, "y", kText);
  s_.GotoXY(10, 21);
  Column(5);
  const std::string out = Present(&plain, &vt);
  EXPECT_EQ(out.find("\x1b[u"), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_EQ(out.find("\x1b" "8"), std::string::npos) << ::testing::PrintToString(out);
}

TEST_F(EditorScreenTest, TypingInsideALineKeepsTheFrameAndShadowAtItsEnd) {
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  s_.GotoXY(8, 7);
  Present(&r);
  const std::string line = Words(1);
  SetLine(7, line.substr(0, 2) + "q" + line.substr(2));
  s_.GotoXY(9, 7);
  Column(4);
  const std::string out = Present(&r);
  // Deleted where the text ends, inserted where it was typed: the frame,
  // the shadow and the background beyond are never sent.
  const size_t del = out.find("\x1b[1P"), ins = out.find("\x1b[1@");
  ASSERT_NE(del, std::string::npos) << ::testing::PrintToString(out);
  EXPECT_LT(del, ins) << ::testing::PrintToString(out);
  EXPECT_EQ(out.find("\xe2\x94\x82"), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_LT(out.size(), 45u) << ::testing::PrintToString(out);
}

TEST_F(EditorScreenTest, ALineOpenedMovesTheRowsBelowByScrollingEvenSideways) {
  // Rows moving down inside the window only (the background beside it
  // differs row by row), and down and sideways at once (a line opened while
  // the text was scrolled four columns to the left).
  const struct {
    bool plainBackground;
    int shift;
    double most;  // of the bytes drawing the rows takes
  } cases[] = {{false, 0, 0.5}, {true, 4, 0.5}};
  for (const auto& c : cases) {
    const int shift = c.shift;
    SCOPED_TRACE(shift);
    if (c.plainBackground)
      for (int row = 6; row <= 22; ++row) {
        s_.Fill(1, row, 3, row, ' ', 0x07);
        s_.Fill(78, row, 80, row, ' ', 0x07);
      }
    // Against the same change on a terminal that cannot scroll a region.
    TermStrings noRegion = Xterm(true, true, 16);
    noRegion.csr = nullptr;
    FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
    FrameRenderer drawn(noRegion, MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
    Emulator vt(true), vtDrawn(true);
    for (int i = 0; i < 15; ++i) SetLine(6 + i, Words(i).substr(shift));
    s_.GotoXY(6, 8);
    Present(&r, &vt);
    Present(&drawn, &vtDrawn);
    // As the editor tells it: the rows from 8 on moved down, then the text
    // scrolled back to its start.
    s_.NoteMove(5, 8, 76, 22, 1, 0);
    if (shift) s_.NoteMove(6, 6, 75, 22, 0, shift);
    for (int i = 0; i < 15; ++i) SetLine(6 + i + (i >= 2), Words(i));
    SetLine(8, "");
    const std::string out = Present(&r, &vt), without = Present(&drawn, &vtDrawn);
    // A region from row 8, down one (after saving the cursor where it stands).
    const size_t start = out.rfind("\x1b" "7", 0) == 0 ? 2 : 0;
    EXPECT_EQ(out.find("\x1b[8;2"), start) << ::testing::PrintToString(out);
    EXPECT_LT(out.size(), without.size() * c.most) << ::testing::PrintToString(out) << without.size();
  }
}

// Where bright is drawn as bold, bright-on-blue blanks look the same in the
// plain blue pen: a line opened comes in blank in that pen (not in the bold
// one the status line left), and nothing more is sent for it.
TEST(FrameRendererTest, WhereBrightIsBoldALineOpenedComesInInThePlainPen) {
  FrameRenderer r(Xterm(true, true, 8), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  Emulator vt(true);
  Screen s;
  s.Clear(0x1F);
  for (int row = 3; row <= 20; ++row) s.Write(1, row, std::string(30 + row, static_cast<char>('a' + row)), 0x1F);
  s.Fill(1, 25, 80, 25, ' ', 0x4F);  // drawn last: the pen is left bold white on red
  s.Write(1, 25, "status", 0x4F);
  s.GotoXY(1, 5);
  std::string out;
  r.Frame(s, &out);
  s.Scroll(1, 5, kScreenWidth, 20, -1, 0x1F);
  const size_t first = out.size();
  r.Frame(s, &out);
  vt.Feed(out);
  EXPECT_EQ(vt.Differs(s, 8, true), "") << ::testing::PrintToString(out);
  const std::string opened = out.substr(first);
  EXPECT_EQ(opened.find("\x1b[K"), std::string::npos) << ::testing::PrintToString(opened);
  EXPECT_EQ(opened.find('X'), std::string::npos) << ::testing::PrintToString(opened);
  EXPECT_LE(opened.size(), 20u) << ::testing::PrintToString(opened);
}

// The screen's hints: a line scrolled in the window is scrolled by the
// terminal; a page is not (the rows would come back without their frame):
// its text columns are written, the frame and shadow stay. On a terminal
// without bce and ech too.
TEST_F(EditorScreenTest, AHintedScrollOfALineScrollsAndOfAPageRewritesTheTextOnly) {
  for (const bool plainTerminal : {false, true}) {
    SCOPED_TRACE(plainTerminal);
    SetUp();
    // The same background beside every row: scrolling whole rows looks right.
    for (int row = 6; row <= 22; ++row) {
      s_.Fill(1, row, 3, row, ' ', 0x07);
      s_.Fill(80, row, 80, row, ' ', 0x07);
    }
    TermStrings t = Xterm(!plainTerminal, true, 16), noRegion = t;
    if (plainTerminal) t.ech = noRegion.ech = nullptr;
    noRegion.csr = nullptr;
    FrameRenderer r(t, MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
    FrameRenderer drawn(noRegion, MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
    Emulator vt(true), vtDrawn(true);
    for (int i = 0; i < 17; ++i) SetLine(6 + i, Words(i));
    s_.GotoXY(6, 22);
    Present(&r, &vt);
    Present(&drawn, &vtDrawn);
    // One line up: the text scrolls.
    s_.Scroll(5, 6, 76, 22, 1, kText);
    SetLine(22, Words(17));
    std::string out = Present(&r, &vt), without = Present(&drawn, &vtDrawn);
    EXPECT_NE(out.find("\x1b[6;22r"), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_LT(out.size(), without.size() / 2) << ::testing::PrintToString(out);
    // A page: 16 of the 17 rows.
    s_.NoteMove(5, 6, 76, 22, -16, 0);
    for (int i = 0; i < 17; ++i) SetLine(6 + i, Words(17 + i));  // the last line now first
    out = Present(&r, &vt);
    without = Present(&drawn, &vtDrawn);
    EXPECT_EQ(out.find("\xe2\x94\x82"), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_EQ(out.find("\x1b[6;22r"), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_LT(out.size(), without.size() + without.size() / 50) << ::testing::PrintToString(out);
  }
}

// A line joined with the one above it in a paragraph that flows: the rows
// below move up (the hint), and the next three also give their first word
// to the row above, the fourth taking the last of them. Those rows are
// mended by shifting their characters, not written again.
TEST_F(EditorScreenTest, RowsAScrollMovesStillShiftTheirWords) {
  // The same background beside every row, as beside the editor's window.
  for (int row = 6; row <= 22; ++row) {
    s_.Fill(1, row, 3, row, ' ', 0x07);
    s_.Fill(78, row, 80, row, ' ', 0x07);
  }
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  std::vector<std::string> lines;
  for (int i = 0; i < 17; ++i) lines.push_back(Words(i));
  for (int i = 0; i < 17; ++i) SetLine(6 + i, lines[i]);
  s_.GotoXY(6, 10);
  Present(&r);
  // Line 5 (row 10) joins line 4; each line after gives its first word up.
  lines[4] += lines[5];
  lines.erase(lines.begin() + 5);
  for (size_t i = 5; i < 8; ++i) {
    const size_t word = lines[i].find(' ') + 1;
    lines[i - 1] += lines[i].substr(0, word);
    lines[i].erase(0, word);
  }
  s_.Scroll(5, 11, 76, 22, 1, kText);
  lines.push_back(Words(17));
  size_t text = 0;
  for (size_t i = 4; i < lines.size(); ++i) {
    SetLine(6 + static_cast<int>(i), lines[i].substr(0, 70));
    if (i < 8) text += std::min<size_t>(lines[i].size(), 70);
  }
  const std::string out = Present(&r);
  // Three deletions, each undone before the frame, and the scroll.
  EXPECT_GE(std::count(out.begin(), out.end(), 'P'), 3) << ::testing::PrintToString(out);
  EXPECT_LT(out.size(), text) << ::testing::PrintToString(out);
}

// A character typed inside a line, as the screen's hint says: inserted by
// the terminal (the rest of the line is not sent again).
// Backspace: the character before the cursor deleted where the cursor
// then stands, the frame put back at the text's end, the column changed in
// the status line. The cursor is saved where it stands for the delete, so
// the way back from the status line is a restore, not a move.
TEST_F(EditorScreenTest, TheCursorIsSavedWhereItStandsForADelete) {
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  const std::string line = Words(3);
  s_.GotoXY(11, 9);
  Column(6);
  Present(&r);
  for (int col = 10; col >= 9; --col) {
    s_.NoteShift(9, col, 75, -1);
    SetLine(9, line.substr(0, col - 6) + line.substr(11 - 6));
    s_.GotoXY(col, 9);
    Column(col - 5);
    const std::string out = Present(&r);
    if (col == 10) continue;  // (the pen the first one starts from is the shadow's)
    const size_t del = out.find("\x1b[1P"), save = out.find("\x1b" "7");
    ASSERT_NE(del, std::string::npos) << ::testing::PrintToString(out);
    EXPECT_EQ(save, del - 2) << ::testing::PrintToString(out);
    EXPECT_EQ(out.rfind("\x1b" "8"), out.size() - 2) << ::testing::PrintToString(out);
  }
}

TEST_F(EditorScreenTest, AHintedInsertIsMadeByTheTerminal) {
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
  s_.GotoXY(8, 9);
  Present(&r);
  const std::string line = Words(3);
  s_.NoteShift(9, 8, 75, 1);
  SetLine(9, line.substr(0, 2) + "q" + line.substr(2));
  s_.GotoXY(9, 9);
  const std::string out = Present(&r);
  EXPECT_NE(out.find("\x1b[1@"), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_LT(out.size(), 30u) << ::testing::PrintToString(out);
  // Three more typed before a frame (keys taken in a burst): one insertion
  // of three, then two deleted by Backspace: one deletion of two.
  for (int col = 9; col < 12; ++col) s_.NoteShift(9, col, 75, 1);
  SetLine(9, line.substr(0, 2) + "qxyz" + line.substr(2));
  s_.GotoXY(12, 9);
  const std::string three = Present(&r);
  EXPECT_NE(three.find("\x1b[3@"), std::string::npos) << ::testing::PrintToString(three);
  EXPECT_LT(three.size(), 32u) << ::testing::PrintToString(three);
  s_.NoteShift(9, 11, 75, -1);
  s_.NoteShift(9, 10, 75, -1);
  SetLine(9, line.substr(0, 2) + "qx" + line.substr(2));
  s_.GotoXY(10, 9);
  const std::string two = Present(&r);
  EXPECT_NE(two.find("\x1b[2P"), std::string::npos) << ::testing::PrintToString(two);
}

// A hint line whose new text ends as the old one did: the start is written,
// the end moved along by inserting or deleting where they meet.
TEST(FrameRendererTest, AHintLineKeepsItsCommonEndByShiftingIt) {
  const std::pair<const char*, const char*> hints[] = {
      {"Edit a message already in the Gazetron (select by HeadLine)",
       "Delete an existing message from the Gazetron (select by HeadLine)"},
      {"Delete an existing message from the Gazetron (select by HeadLine)",
       "Edit a message already in the Gazetron (select by HeadLine)"},
  };
  for (const auto& [from, to] : hints) {
    FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(true, ""), kScreenHeight, kScreenWidth);
    Emulator vt(true);
    Screen s;
    s.Clear(0x07);
    s.Write(1, 1, from, 0x0E);
    s.cursorShape = CursorShape::Hidden;
    std::string out;
    r.Frame(s, &out);
    vt.Feed(out);
    s.Fill(1, 1, kScreenWidth, 1, ' ', 0x07);
    s.Write(1, 1, to, 0x0E);
    out.clear();
    r.Frame(s, &out);
    vt.Feed(out);
    EXPECT_EQ(vt.Differs(s, 16, true), "") << ::testing::PrintToString(out);
    // " the Gazetron (select by HeadLine)" is not sent again.
    EXPECT_EQ(out.find("HeadLine"), std::string::npos) << ::testing::PrintToString(out);
    EXPECT_LT(out.size(), std::string(to).size() - 8) << ::testing::PrintToString(out);
  }
}

// Saved while line drawing was selected, restored after the status line chose
// the plain set: xterm and tmux are back in line drawing, libvterm is not.
// Nothing may then be written (not even as a cheap move over cells already
// shown) before the set is chosen again.
TEST(FrameRendererTest, AfterARestoreTheCharacterSetIsChosenBeforeAnyCharacter) {
  FrameRenderer r(Xterm(true, true, 16), MakeGlyphs(false, "qqxxllkkmmjjaa00"), kScreenHeight, kScreenWidth);
  Emulator vt(false);
  Screen s;
  s.Clear(0x07);
  s.Write(1, 5, "abcdefghijklmnop", 0x1E);
  s.GotoXY(1, 1);
  std::string out;
  r.Frame(s, &out);
  vt.Feed(out);
  s.Put(10, 5, Cell{0xC4, 0x1E});  // a line drawing character, then the cursor just after it
  s.GotoXY(11, 5);
  s.Write(1, 24, "Line: 2", 0x4F);
  out.clear();
  r.Frame(s, &out);
  ASSERT_NE(out.find("\x1b" "7"), std::string::npos) << ::testing::PrintToString(out);
  vt.Feed(out);
  EXPECT_EQ(vt.Differs(s, 16, false), "") << ::testing::PrintToString(out);
  // Three cells on: moving over "klm" by writing them again would be cheapest.
  s.Put(14, 5, Cell{'Z', 0x1E});
  s.GotoXY(15, 5);
  out.clear();
  r.Frame(s, &out);
  vt.Feed(out);
  EXPECT_EQ(vt.Differs(s, 16, false), "") << ::testing::PrintToString(out);
}

TEST(FrameRendererTest, AParameterOfOneIsLeftToTheDefaultOnlyWhereTheDefaultIsOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"\x1b[1@", "\x1b[@"}, {"\x1b[1P", "\x1b[P"}, {"\x1b[1C", "\x1b[C"}, {"\x1b[1d", "\x1b[d"},
      {"\x1b[1X", "\x1b[X"}, {"\x1b[2@", "\x1b[2@"}, {"\x1b[11P", "\x1b[11P"},
      {"\x1b[1m", "\x1b[1m"},  // SGR 1 is bold, not the default 0
      {"\x1b[1J", "\x1b[1J"},  // erase above, not below
      {"\x1b[1;1H", "\x1b[1;1H"}, {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(WithDefaultParameter(in), want) << ::testing::PrintToString(std::string(in));
}

}  // namespace
}  // namespace gzt
