// The ANSI file as an independent terminal shows it must show the characters
// of the ASCII file, for every style.
#include <vterm.h>

#include <memory>

#include "output/rebuild.h"
#include "screen/cp437.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;
using test::SplitCrLf;

constexpr int kRows = 200;  // room for the whole file: nothing scrolls away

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

std::vector<std::vector<ShownCell>> Show(const std::string& ansiFile) {
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt(vterm_new(kRows, 80), vterm_free);
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  vterm_screen_reset(screen, 1);
  // As the viewer does, the listing starts one line down, so the first
  // marquee row's cursor-up has a row above it.
  const std::string bytes = "\r\n" + TerminalBytes(ansiFile);
  vterm_input_write(vt.get(), bytes.data(), bytes.size());
  std::vector<std::vector<ShownCell>> rows(kRows);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      rows[r].push_back({cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ', cell.attrs.blink != 0});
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

struct DisplayCase {
  uint8_t style;
  const char* name;
};

class DisplayTest : public test::KitTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayTest, AnsiFileShowsTheCharactersOfTheAsciiFile) {
  const bool marquis = GetParam().style == kMarquis;
  NewsConfig c;
  c.bbsName = "Corvalis BBS";
  c.sysopName = "Ansel Quorry";
  c.ansiFileName = "GZT.ANS";
  c.asciiFileName = "GZT.ASC";
  c.style = GetParam().style;
  c.colors.border = 0x1E;
  c.controlCodes = {"", "", "", ""};
  test::WriteFile("GZT.DAT", test::TextFixture("marquis.dat.txt"));
  StyleTemplate tpl;
  RebuildOutputFiles(kit, tpl, c, true);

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
  const auto shown = Show(ReadFile("GZT.ANS"));
  ASSERT_LT(expected.size() + 2, static_cast<size_t>(kRows));
  for (size_t r = 0; r < static_cast<size_t>(kRows) - 1; ++r) {
    std::u32string want;
    if (r < expected.size())
      for (unsigned char b : expected[r]) want += Cp437ToUnicode(b);
    want.resize(80, U' ');
    std::u32string got;
    for (const auto& cell : shown[r + 1]) got += Visible(cell, marquis);
    std::string gotText, wantText;
    for (char32_t u : got) AppendUtf8(gotText, u);
    for (char32_t u : want) AppendUtf8(wantText, u);
    EXPECT_EQ(gotText, wantText) << "screen row " << r + 2;
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, DisplayTest,
                         ::testing::Values(DisplayCase{kPrinterPaper, "PrinterPaper"}, DisplayCase{kMarquis, "Marquis"},
                                           DisplayCase{kNewsPaper, "NewsPaper"}, DisplayCase{kBanner, "Banner"},
                                           DisplayCase{kDriveIn, "DriveIn"}, DisplayCase{kThreeDee, "ThreeDee"},
                                           DisplayCase{kSimple, "Simple"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace gzt
