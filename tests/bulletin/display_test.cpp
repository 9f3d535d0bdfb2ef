// The ANSI file as a caller's terminal shows it must show the characters of
// the ASCII file, for every style, wherever on the screen the listing starts:
// on the top row of a cleared screen, one row down (as the viewer lists it),
// and on the bottom row, where every line end scrolls.
#include <vterm.h>

#include <memory>
#include <ostream>

#include "bulletin/rebuild.h"
#include "sys/cp437.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;
using test::SplitCrLf;

constexpr int kRows = 25, kCols = 80;

// Code page 437 to UTF-8, with the control bytes left as controls.
std::string TerminalBytes(const std::string& cp437) {
  std::string out;
  for (unsigned char b : cp437) {
    if (b < 0x80) out += static_cast<char>(b);
    else AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

struct ShownCell {
  char32_t ch;
  bool blink;
};
using ShownRow = std::vector<ShownCell>;

ShownRow RowOf(const VTermScreenCell* cells, int cols) {
  ShownRow row;
  for (int c = 0; c < kCols; ++c) {
    if (c >= cols) {
      row.push_back({U' ', false});
      continue;
    }
    row.push_back({cells[c].chars[0] ? static_cast<char32_t>(cells[c].chars[0]) : U' ', cells[c].attrs.blink != 0});
  }
  return row;
}

// Every row the terminal showed, top to bottom: the rows scrolled off the
// top, then the 80x25 screen as it ends.
std::vector<ShownRow> Show(const std::string& ansiFile, int startRow) {
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt(vterm_new(kRows, kCols), vterm_free);
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  std::vector<ShownRow> rows;
  VTermScreenCallbacks callbacks{};
  callbacks.sb_pushline = [](int cols, const VTermScreenCell* cells, void* user) {
    static_cast<std::vector<ShownRow>*>(user)->push_back(RowOf(cells, cols));
    return 1;
  };
  vterm_screen_set_callbacks(screen, &callbacks, &rows);
  vterm_screen_reset(screen, 1);
  const std::string bytes = "\x1b[2J\x1b[" + std::to_string(startRow) + ";1H" + TerminalBytes(ansiFile);
  vterm_input_write(vt.get(), bytes.data(), bytes.size());
  std::vector<VTermScreenCell> cells(kCols);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) vterm_screen_get_cell(screen, VTermPos{r, c}, &cells[static_cast<size_t>(c)]);
    rows.push_back(RowOf(cells.data(), kCols));
  }
  return rows;
}

// The visible character of a shown cell as the ASCII file writes it: in
// Marquis the ASCII file puts a block where the marquee blinks and a blank
// where it is steady.
char32_t Visible(const ShownCell& cell, bool marquis) {
  if (marquis && cell.ch == U'\u2588') return cell.blink ? U'\u2588' : U' ';
  return cell.ch;
}

std::string Utf8(const std::u32string& s) {
  std::string out;
  for (char32_t u : s) AppendUtf8(out, u);
  return out;
}

struct DisplayCase {
  uint8_t style;
  const char* name;
  bool centred;
  int startRow;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << c.name << (c.centred ? " centred" : " left") << " from row " << c.startRow;
}

class DisplayTest : public test::KitTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayTest, AnsiFileShowsTheCharactersOfTheAsciiFile) {
  const DisplayCase& dc = GetParam();
  const bool marquis = dc.style == kMarquis;
  NewsConfig c;
  c.bbsName = "Corvalis BBS";
  c.sysopName = "Ansel Quorry";
  c.ansiFileName = "GZT.ANS";
  c.asciiFileName = "GZT.ASC";
  c.style = dc.style;
  c.colors.border = 0x1E;
  c.controlCodes = {"", "", "", ""};
  test::WriteFile("GZT.DAT", test::TextFixture("marquis.dat.txt"));
  StyleTemplate tpl;
  RebuildOutputFiles(tpl, c, dc.centred);

  std::vector<std::string> expected = SplitCrLf(ReadFile("GZT.ASC"));
  if (marquis) {
    // Between messages the ASCII file closes with two more lines (the second
    // block line and an empty one) that the ANSI file's single closing row
    // does not have.
    for (size_t i = 0; i + 2 < expected.size(); ++i)
      if (expected[i] == tpl.Ascii.BottomLine1 && expected[i + 1] == tpl.Ascii.BottomLine2 &&
          expected[i + 2].empty())
        expected.erase(expected.begin() + static_cast<long>(i) + 1, expected.begin() + static_cast<long>(i) + 3);
  }
  const auto shown = Show(ReadFile("GZT.ANS"), dc.startRow);
  // The rows above the start stay blank; the listing begins on the start row.
  const size_t first = static_cast<size_t>(dc.startRow) - 1;
  ASSERT_GE(shown.size(), first + expected.size());
  int marqueeRows = 0;
  for (size_t r = 0; r < shown.size(); ++r) {
    std::u32string want;
    const bool listed = r >= first && r - first < expected.size();
    if (listed)
      for (unsigned char b : expected[r - first]) want += Cp437ToUnicode(b);
    want.resize(kCols, U' ');
    std::u32string got;
    for (const auto& cell : shown[r]) got += Visible(cell, marquis);
    EXPECT_EQ(Utf8(got), Utf8(want)) << "row " << r + 1 << " of the listing shown from row " << dc.startRow;
    const std::string& line = listed ? expected[r - first] : std::string();
    if (marquis && (line == tpl.Ascii.TopLine1 || line == tpl.Ascii.TopLine2)) {
      // A marquee row: 79 blocks side by side, nothing in column 80.
      ++marqueeRows;
      std::u32string blocks;
      for (const auto& cell : shown[r]) blocks += cell.ch;
      EXPECT_EQ(Utf8(blocks), Utf8(std::u32string(79, U'\u2588') + U' ')) << "marquee row " << r + 1;
    }
  }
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
      for (int startRow : {1, 2, kRows}) cases.push_back({s.first, s.second, centred, startRow});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Styles, DisplayTest, ::testing::ValuesIn(AllCases()), [](const auto& param) {
  const DisplayCase& c = param.param;
  return std::string(c.name) + (c.centred ? "Centred" : "Left") + "FromRow" + std::to_string(c.startRow);
});

}  // namespace
}  // namespace gzt
