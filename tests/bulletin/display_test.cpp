// The ANSI file as a caller's terminal shows it must show the characters of
// the ASCII file, each in exactly the colour the bulletin asks for, for every
// style, wherever on the screen the listing starts: on the top row of a
// cleared screen, one row down (as the viewer lists it), mid-screen and on
// the bottom row, where every line end scrolls. Lines of control codes are
// shown as a BBS shows a pause: a prompt line in the terminal's own colours.
#include <vterm.h>

#include <map>
#include <memory>
#include <ostream>

#include "bulletin/ansi_color.h"
#include "bulletin/rebuild.h"
#include "sys/cp437.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;
using test::SplitCrLf;

constexpr int kCols = 80;
const std::string kPausePrompt = "Press any key to continue...";

// Code page 437 to UTF-8, with the control bytes left as controls.
std::string TerminalBytes(const std::string& cp437) {
  std::string out;
  for (unsigned char b : cp437) {
    if (b < 0x80) out += static_cast<char>(b);
    else AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

// A cell's pen as a terminal keeps it: colours -1 for the terminal's default.
struct Pen {
  int fg = -1, bg = -1;
  bool bold = false, blink = false, underline = false, reverse = false;
  bool operator==(const Pen& o) const {
    return fg == o.fg && bg == o.bg && bold == o.bold && blink == o.blink && underline == o.underline &&
           reverse == o.reverse;
  }
};

std::ostream& operator<<(std::ostream& os, const Pen& p) {
  return os << "fg " << p.fg << " bg " << p.bg << (p.bold ? " bold" : "") << (p.blink ? " blink" : "")
            << (p.underline ? " underline" : "") << (p.reverse ? " reverse" : "");
}

// What a PC attribute asks a terminal for; kOwnColours means the terminal's own.
constexpr int kOwnColours = -1;
Pen PenOf(int attr) {
  if (attr == kOwnColours) return {};
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  Pen p;
  p.fg = kAnsi[attr & 7];
  p.bg = kAnsi[(attr >> 4) & 7];
  p.bold = (attr & 0x08) != 0;
  p.blink = (attr & 0x80) != 0;
  return p;
}

struct ShownCell {
  char32_t ch = U' ';
  Pen pen;
};
using ShownRow = std::vector<ShownCell>;

int ColourIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return 1000;  // an RGB colour: no bulletin asks for one
}

ShownRow RowOf(const VTermScreenCell* cells, int cols) {
  ShownRow row(kCols);
  for (int c = 0; c < kCols && c < cols; ++c) {
    const VTermScreenCell& v = cells[c];
    ShownCell& s = row[static_cast<size_t>(c)];
    s.ch = v.chars[0] ? static_cast<char32_t>(v.chars[0]) : U' ';
    s.pen.fg = ColourIndex(v.fg, true);
    s.pen.bg = ColourIndex(v.bg, false);
    s.pen.bold = v.attrs.bold != 0;
    s.pen.blink = v.attrs.blink != 0;
    s.pen.underline = v.attrs.underline != 0;
    s.pen.reverse = v.attrs.reverse != 0;
  }
  return row;
}

// Every row the terminal showed, top to bottom: the rows scrolled off the
// top, then the screen as it ends. `before` is what the BBS sent ahead of
// the listing (its own leftover pen).
std::vector<ShownRow> Show(const std::string& ansiFile, int rows, int startRow, const std::string& before) {
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt(vterm_new(rows, kCols), vterm_free);
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  std::vector<ShownRow> shown;
  VTermScreenCallbacks callbacks{};
  callbacks.sb_pushline = [](int cols, const VTermScreenCell* cells, void* user) {
    static_cast<std::vector<ShownRow>*>(user)->push_back(RowOf(cells, cols));
    return 1;
  };
  vterm_screen_set_callbacks(screen, &callbacks, &shown);
  vterm_screen_reset(screen, 1);
  const std::string bytes =
      "\x1b[2J\x1b[" + std::to_string(startRow) + ";1H" + before + TerminalBytes(ansiFile);
  vterm_input_write(vt.get(), bytes.data(), bytes.size());
  std::vector<VTermScreenCell> cells(kCols);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kCols; ++c) vterm_screen_get_cell(screen, VTermPos{r, c}, &cells[static_cast<size_t>(c)]);
    shown.push_back(RowOf(cells.data(), kCols));
  }
  return shown;
}

// The screen rows the ANSI file means, read from its own structure: each
// line is a row, except a marquee row's continuation pieces (ESC [A ESC [n C),
// which go on in the row above from column n + 1. Each colour code stands for
// its attribute and the reset for the terminal's colours; every row starts in
// the terminal's colours, and a cell nothing is written to keeps them.
struct IntendedCell {
  char32_t ch = U' ';
  int attr = kOwnColours;
};
using IntendedRow = std::vector<IntendedCell>;

std::vector<IntendedRow> Intended(const std::vector<std::string>& lines) {
  std::map<std::string, TextAttr> codes;
  for (int a = 0; a < 256; ++a) codes[AnsiColorCode(static_cast<TextAttr>(a))] = static_cast<TextAttr>(a);
  std::vector<IntendedRow> rows;
  for (const std::string& line : lines) {
    size_t at = 0;
    size_t col = 0;
    int pen = kOwnColours;
    if (line.compare(0, 5, "\x1b[A\x1b[") == 0 && !rows.empty()) {
      at = 5;
      while (at < line.size() && line[at] >= '0' && line[at] <= '9') col = col * 10 + static_cast<size_t>(line[at++] - '0');
      EXPECT_EQ(line[at], 'C') << "a continuation piece";
      ++at;
    } else {
      rows.emplace_back(kCols);
    }
    IntendedRow& row = rows.back();
    while (at < line.size()) {
      if (line[at] == '\x1b') {
        if (line.compare(at, 4, kAnsiReset) == 0) {
          pen = kOwnColours;
          at += 4;
          continue;
        }
        bool known = false;
        for (const auto& [code, attr] : codes)
          if (line.compare(at, code.size(), code) == 0) {
            pen = attr;
            at += code.size();
            known = true;
            break;
          }
        if (!known) {
          ADD_FAILURE() << "an escape sequence that is neither a colour code nor a reset: " << line.substr(at, 12);
          return rows;
        }
        continue;
      }
      if (col < row.size()) row[col] = {Cp437ToUnicode(static_cast<unsigned char>(line[at])), pen};
      ++col;
      ++at;
    }
  }
  return rows;
}

// The visible character of a shown cell as the ASCII file writes it: in
// Marquis the ASCII file puts a block where the marquee blinks and a blank
// where it is steady.
char32_t Visible(const ShownCell& cell, bool marquis) {
  if (marquis && cell.ch == U'\u2588') return cell.pen.blink ? U'\u2588' : U' ';
  return cell.ch;
}

std::string Utf8(const std::u32string& s) {
  std::string out;
  for (char32_t u : s) AppendUtf8(out, u);
  return out;
}

// Control code lines are shown as a BBS shows its pause: its prompt, in
// whatever pen the bulletin left.
std::vector<std::string> AsTheBbsShowsThem(std::vector<std::string> lines, const NewsConfig& c) {
  for (std::string& l : lines)
    for (const std::string& code : c.controlCodes)
      if (!code.empty() && l == code) l = kPausePrompt;
  return lines;
}

struct Colours {
  const char* name;
  ColorSet set;
};

const Colours kColourSets[] = {
    {"Default", {0x04, 0x1E, 0x30, 0x1F, 0x47, 0x70}},
    {"BlueBorder", {0x1E, 0x1E, 0x30, 0x1F, 0x47, 0x70}},
    // Bright and blinking picks, each after a code of the other kind.
    {"BrightBlink", {0x0C, 0x9E, 0xB0, 0x1F, 0x84, 0xF9}},
};

struct DisplayCase {
  uint8_t style;
  const char* name;
  bool centred;
  bool codes;
  int colours;  // index into kColourSets
  int rows;     // of the caller's screen
  int startRow;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << c.name << (c.centred ? " centred" : " left") << (c.codes ? " with control codes" : "") << ", colours "
      << kColourSets[c.colours].name << ", 80x" << c.rows << " from row " << c.startRow;
}

class DisplayTest : public test::KitTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayTest, AnsiFileShowsTheAsciiFileInTheColoursAskedFor) {
  const DisplayCase& dc = GetParam();
  const bool marquis = dc.style == kMarquis;
  NewsConfig c;
  c.bbsName = "Corvalis BBS";
  c.sysopName = "Ansel Quorry";
  c.ansiFileName = "GZT.ANS";
  c.asciiFileName = "GZT.ASC";
  c.style = dc.style;
  c.colors = kColourSets[dc.colours].set;
  c.controlCodes = dc.codes ? std::array<std::string, 4>{"@CLS@", "@PAUSE@", "", "|03"}
                            : std::array<std::string, 4>{"", "", "", ""};
  test::WriteFile("GZT.DAT", test::TextFixture("marquis.dat.txt"));
  StyleTemplate tpl;
  RebuildOutputFiles(tpl, c, dc.centred);

  std::vector<std::string> expected = AsTheBbsShowsThem(SplitCrLf(ReadFile("GZT.ASC")), c);
  if (marquis) {
    // Between messages the ASCII file closes with two more lines (the second
    // block line and an empty one) that the ANSI file's single closing row
    // does not have.
    for (size_t i = 0; i + 2 < expected.size(); ++i)
      if (expected[i] == tpl.Ascii.BottomLine1 && expected[i + 1] == tpl.Ascii.BottomLine2 &&
          expected[i + 2].empty())
        expected.erase(expected.begin() + static_cast<long>(i) + 1, expected.begin() + static_cast<long>(i) + 3);
  }
  const std::vector<std::string> ansiLines = AsTheBbsShowsThem(SplitCrLf(ReadFile("GZT.ANS")), c);
  const std::vector<IntendedRow> intended = Intended(ansiLines);
  // The ANSI file's last line is the reset alone, one row more than the ASCII file.
  ASSERT_EQ(intended.size(), expected.size() + 1);
  // Without a first control code the BBS's own leftover pen stands before
  // the bulletin: the bulletin's first colour code must clear it.
  const std::string leftover = dc.codes ? "" : "\x1b[1;4;5;7m";
  std::string ansi;
  for (const auto& l : ansiLines) ansi += l + "\r\n";
  const auto shown = Show(ansi, dc.rows, dc.startRow, leftover);
  // The rows above the start stay blank; the listing begins on the start row.
  const size_t first = static_cast<size_t>(dc.startRow) - 1;
  ASSERT_GE(shown.size(), first + expected.size());
  int marqueeRows = 0, wrongCells = 0;
  for (size_t r = 0; r < shown.size(); ++r) {
    std::u32string want;
    const bool listed = r >= first && r - first < expected.size();
    if (listed)
      for (unsigned char b : expected[r - first]) want += Cp437ToUnicode(b);
    want.resize(kCols, U' ');
    std::u32string got;
    for (const auto& cell : shown[r]) got += Visible(cell, marquis);
    EXPECT_EQ(Utf8(got), Utf8(want)) << "row " << r + 1 << " of the listing shown from row " << dc.startRow;
    const bool meant = r >= first && r - first < intended.size();
    for (size_t col = 0; col < kCols; ++col) {
      const Pen asked = PenOf(meant ? intended[r - first][col].attr : kOwnColours);
      const Pen& is = shown[r][col].pen;
      if (!(is == asked) && ++wrongCells <= 5)
        ADD_FAILURE() << "row " << r + 1 << " column " << col + 1 << ": shows " << is << ", asked for " << asked;
    }
    const std::string& line = listed ? expected[r - first] : std::string();
    if (marquis && (line == tpl.Ascii.TopLine1 || line == tpl.Ascii.TopLine2)) {
      // A marquee row: 79 blocks side by side, nothing in column 80.
      ++marqueeRows;
      std::u32string blocks;
      for (const auto& cell : shown[r]) blocks += cell.ch;
      EXPECT_EQ(Utf8(blocks), Utf8(std::u32string(79, U'\u2588') + U' ')) << "marquee row " << r + 1;
    }
  }
  EXPECT_EQ(wrongCells, 0) << "cells in another colour than the bulletin asks for";
  if (marquis) {
    EXPECT_EQ(marqueeRows, 3 * 3 + 1) << "three messages and the final closing";
  }
}

std::vector<DisplayCase> AllCases() {
  const std::pair<uint8_t, const char*> styles[] = {
      {kPrinterPaper, "PrinterPaper"}, {kMarquis, "Marquis"}, {kNewsPaper, "NewsPaper"}, {kBanner, "Banner"},
      {kDriveIn, "DriveIn"},           {kThreeDee, "ThreeDee"}, {kSimple, "Simple"}};
  std::vector<DisplayCase> cases;
  for (const auto& s : styles)
    for (bool centred : {true, false})
      for (bool codes : {false, true})
        for (int colours = 0; colours < 3; ++colours)
          for (int rows : {25, 24})
            for (int startRow : {1, 2, rows / 2, rows})
              cases.push_back({s.first, s.second, centred, codes, colours, rows, startRow});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Styles, DisplayTest, ::testing::ValuesIn(AllCases()), [](const auto& param) {
  const DisplayCase& c = param.param;
  return std::string(c.name) + (c.centred ? "Centred" : "Left") + (c.codes ? "Codes" : "") +
         kColourSets[c.colours].name + "On" + std::to_string(c.rows) + "FromRow" + std::to_string(c.startRow);
});

// Every colour code read by a terminal gives exactly its attribute, whatever
// the pen was before it: the BBS's leftovers, or any other colour code.
TEST(AnsiColorOnTerminalTest, EveryCodeSetsTheWholeColour) {
  std::vector<std::string> before = {"", "\x1b[1;4;5;7m"};
  for (int b = 0; b < 256; b += 17) before.push_back(AnsiColorCode(static_cast<TextAttr>(b)));
  before.push_back(AnsiColorCode(0x8F));
  int wrong = 0;
  for (int a = 0; a < 256; ++a)
    for (const std::string& prior : before) {
      std::unique_ptr<VTerm, void (*)(VTerm*)> vt(vterm_new(2, kCols), vterm_free);
      VTermScreen* screen = vterm_obtain_screen(vt.get());
      vterm_screen_reset(screen, 1);
      const std::string bytes = prior + AnsiColorCode(static_cast<TextAttr>(a)) + "X";
      vterm_input_write(vt.get(), bytes.data(), bytes.size());
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
      const Pen is = RowOf(&cell, 1)[0].pen, want = PenOf(static_cast<TextAttr>(a));
      if (!(is == want) && ++wrong <= 5)
        ADD_FAILURE() << "attribute " << a << " after " << prior.size() << " bytes of pen: shows "
                      << is << ", asked for " << want;
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace gzt
