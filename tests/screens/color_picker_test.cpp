/*
 * Runs the colour picker with scripted keys and checks the value it returns, the screens it shows
 * and what it leaves behind. The fixture queues the keys, calls PickColor and writes the answer
 * back into the configuration, while a hook on the terminal stores a copy of the screen at each
 * key read. Tests then index those copies by how many keys had been handled and compare cells by
 * position, character and attribute. The parameterized cases check only the resulting attribute,
 * one key sequence at a time. Later tests cover the sample's frame in the different styles, and
 * the effects that outlast the picker.
 */
#include "screens/color_picker.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "sys/cp437.h"
#include "kit/popups.h"
#include "support/test_env.h"

namespace gzt {
namespace {

// The picker at the menu's anchor (49, 8): inner area columns 8-71, rows 6-21.
Cell InnerCell(const Screen& s, int col, int row) { return s.At(7 + col, 5 + row); }
// An attribute's low half selects the column and its high half the row, both shifted by one
// because inner positions start at 1. 0x1E (foreground 14, background 1) is inner (15, 2), which
// is screen (22, 7).
Cell GridCell(const Screen& s, int fg, int bg) { return InnerCell(s, fg + 1, bg + 1); }

// Tests that use Pick give a key list ending in Enter, Space or Esc, the keys that leave the
// picker.
class PickerTest : public test::KitTest {
 protected:
  void SetUp() override {
    test::KitTest::SetUp();
    config.style = kThreeDee;
    // The six values all differ, so a sample row drawn from the wrong slot shows. Their
    // backgrounds stay at 7 or below, so one step down adds exactly 0x10 to any of them.
    config.colors = ColorSet{0x04, 0x1E, 0x30, 0x1F, 0x47, 0x70};
    // The copy is taken before the key being read takes effect: seen[0] is the window as opened,
    // and seen[n] shows the result of the first n keys.
    term.onRead = [this](const Screen& s) { seen.push_back(s); };
  }
  // Runs the picker on a slot of config and returns the slot's value.
  TextAttr Pick(int slotNumber, std::initializer_list<KeyWord> keys) {
    term.Push(keys);
    // A reference into config, so the picked value stays there and a second Pick on the same slot
    // starts from it.
    TextAttr& slot = ColorSlot(config.colors, slotNumber);
    slot = PickColor(kit, 49, 8, slot, config, slotNumber, " Select Border Color ");
    return slot;
  }
  NewsConfig config;
  // Grows across calls; a test that picks more than once clears it first so that the indexes count
  // from the latest window.
  std::vector<Screen> seen;
};

TEST_F(PickerTest, WindowFrameAndTitle) {
  Pick(1, {key::Enter});
  const Screen& s = seen.at(0);
  EXPECT_EQ(s.At(7, 5), (Cell{0xC9, 0x13}));   // ╔
  EXPECT_EQ(s.At(72, 5), (Cell{0xBB, 0x13}));  // ╗
  EXPECT_EQ(s.At(7, 22), (Cell{0xC8, 0x13}));  // ╚
  EXPECT_EQ(s.At(72, 22), (Cell{0xBC, 0x13})); // ╝
  EXPECT_EQ(s.At(7, 13), (Cell{0xBA, 0x13}));  // ║
  // The columns just outside the frame keep the blank screen's attribute, so the window paints
  // nothing beyond its border.
  EXPECT_EQ(s.At(6, 13), (Cell{' ', 0x07}));
  EXPECT_EQ(s.At(73, 13), (Cell{' ', 0x07}));
  const std::string title = " Select Border Color ";
  // Centres the title over the 64 inner columns. Its 21 characters leave 43, half of which rounds
  // down to 21, so it runs from column 29 to 49.
  const int titleCol = 8 + (64 - static_cast<int>(title.size())) / 2;
  EXPECT_EQ(test::Row(s, 5, titleCol, titleCol + 20), title);
  EXPECT_TRUE(test::AllAttr(s, titleCol, 5, titleCol + 20, 5, 0x4F));
  // Inner column 17 is the first one to the right of the 16-column grid.
  EXPECT_EQ(InnerCell(s, 17, 1), (Cell{' ', 0x13})) << "the window is cleared in 0x13";
}

TEST_F(PickerTest, GridHoldsEveryAttributeWithTheCursorOnTheStartingColour) {
  Pick(1, {key::Enter});
  const Screen& s = seen.at(0);
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      const uint8_t ch = (fg == 4 && bg == 0) ? 8 : 4;  // ◘ on 0x04, ♦ elsewhere
      EXPECT_EQ(GridCell(s, fg, bg), (Cell{ch, static_cast<TextAttr>(bg * 16 + fg)})) << fg << "," << bg;
    }
  // 0x04 is foreground 4 on background 0, so inner (5, 1), which is screen (12, 6).
  EXPECT_EQ(s.cursorCol, 12);
  EXPECT_EQ(s.cursorRow, 6);
}

TEST_F(PickerTest, StartingCellShowsSquareAfterTheCursorLeavesIt) {
  config.colors.border = 0xA7;  // a blinking cell, background 10
  Pick(1, {key::Right, key::Down, key::Enter});
  // The third read, after Right and Down have moved the cursor from 0xA7 to 0xB8 and before Enter
  // closes the window.
  const Screen& s = seen.at(2);
  EXPECT_EQ(GridCell(s, 7, 10), (Cell{254, 0xA7}));
  EXPECT_EQ(GridCell(s, 8, 11), (Cell{8, 0xB8}));
  int diamonds = 0;
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg) diamonds += GridCell(s, fg, bg).ch == 4;
  // The 256 cells less the starting square and the cursor's cell.
  EXPECT_EQ(diamonds, 254);
}

// One run of the picker: the attribute it starts on, the keys before the closing Enter, and the
// attribute expected back.
struct StepCase {
  const char* name;
  TextAttr start;
  std::vector<KeyWord> keys;
  TextAttr result;
};

// Failure messages and test lists name the case instead of dumping its bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class PickerSteps : public PickerTest, public ::testing::WithParamInterface<StepCase> {};

// Enter accepts whatever cell the cursor has reached, so the returned attribute tells where the
// keys led.
TEST_P(PickerSteps, KeysMoveWithoutWrapping) {
  const StepCase& c = GetParam();
  config.colors.headline = c.start;
  // The case holds a vector, which cannot become the initializer_list that Pick takes, so the keys
  // are queued singly and PickColor is called directly.
  for (KeyWord k : c.keys) term.Push(k);
  term.Push(key::Enter);
  TextAttr& slot = config.colors.headline;
  slot = PickColor(kit, 49, 8, slot, config, 4, " Select HeadLine Color ");
  EXPECT_EQ(slot, c.result);
}

// Home, PgUp, End and PgDn move diagonally, and each direction stops at its own edge without
// holding back the other. PgUp on 0x3F cannot go right but still goes up, giving 0x2F; on 0x03 it
// cannot go up but still goes right, giving 0x04.
INSTANTIATE_TEST_SUITE_P(
    Steps, PickerSteps,
    ::testing::Values(
        StepCase{"LeftOnColumnOne", 0x00, {key::Left}, 0x00}, StepCase{"UpOnRowOne", 0x05, {key::Up}, 0x05},
        StepCase{"HomeOnColumnOneMovesOnlyUp", 0x40, {key::Home}, 0x30},
        StepCase{"HomeInside", 0x45, {key::Home}, 0x34}, StepCase{"HomeInCorner", 0x00, {key::Home}, 0x00},
        StepCase{"PgUpOnLastColumnMovesOnlyUp", 0x3F, {key::PgUp}, 0x2F},
        StepCase{"PgUpOnFirstRowMovesOnlyRight", 0x03, {key::PgUp}, 0x04},
        StepCase{"EndOnColumnOneMovesOnlyDown", 0x50, {key::End}, 0x60},
        StepCase{"PgDnInCorner", 0xFF, {key::PgDn}, 0xFF}, StepCase{"PgDnInside", 0x12, {key::PgDn}, 0x23},
        StepCase{"RightOnLastColumn", 0x1F, {key::Right}, 0x1F}, StepCase{"DownOnLastRow", 0xF1, {key::Down}, 0xF1},
        StepCase{"RightAndDown", 0x1E, {key::Right, key::Down, key::Down}, 0x3F},
        StepCase{"OtherKeysStay", 0x1E, {key::F1, KeyOfChar('a'), key::Tab}, 0x1E},
        // The loop reads a key's character, or its scan code when it has
        // none, so K (0x4B, Left's scan code) steps left as well.
        StepCase{"CharacterWithAStepCode", 0x1E, {KeyOfChar('K')}, 0x1D}),
    [](const auto& p) { return std::string(p.param.name); });

// The three picks build on each other. Esc leaves 0x1E, then Right and Down with Space store 0x2F,
// and Left from there with Enter gives 0x2E.
TEST_F(PickerTest, EscRestoresEnterAndSpaceKeep) {
  EXPECT_EQ(Pick(2, {key::Right, key::Down, key::Esc}), 0x1E);
  EXPECT_EQ(Pick(2, {key::Right, key::Down, key::Space}), 0x2F);
  EXPECT_EQ(Pick(2, {key::Left, key::Enter}), 0x2E);
}

// The local slot holds 0x00 while the picker is handed 0x47. Esc after a step to 0x48 has to
// return the 0x47.
TEST_F(PickerTest, EscRestoresTheValueGivenNotTheSlotsOwn) {
  TextAttr slot = 0x00;
  term.Push({key::Right, key::Esc});
  slot = PickColor(kit, 49, 8, 0x47, config, 5, " Select First Line Color ");
  EXPECT_EQ(slot, 0x47);
}

TEST_F(PickerTest, ScreenUnderTheWindowIsRestored) {
  // Row 10 is filled across the full width, so it runs both under the window and past its two
  // sides. The snapshot must follow this write.
  kit.screen.Write(1, 10, std::string(80, 'x'), 0x2A);
  const Screen before = kit.screen;
  Pick(3, {key::Right, key::Enter});
  EXPECT_EQ(test::ScreenDiff(before, kit.screen), "");
}

TEST_F(PickerTest, InstructionsAndArrow) {
  Pick(1, {key::Enter});
  const Screen& s = seen.at(0);
  // Screen cells hold code page 437 bytes, so rows with line-drawing characters are converted
  // before they are compared with UTF-8 literals. Plain ASCII rows need no conversion.
  EXPECT_EQ(Cp437ToUtf8(test::Row(s, 19, 26, 60)), "<═══" + std::string(31, ' '));
  EXPECT_EQ(test::Row(s, 20, 27, 61), " Use the cursor keys to move to the");
  EXPECT_EQ(test::Row(s, 21, 27, 66), " color you want, Press <Enter> to select");
  EXPECT_TRUE(test::AllAttr(s, 26, 19, 60, 19, 0x1E));
  EXPECT_TRUE(test::AllAttr(s, 27, 20, 61, 20, 0x1E));
  EXPECT_TRUE(test::AllAttr(s, 27, 21, 66, 21, 0x1E));
}

// Sample text rows: inner row and the slot whose colour they show.
struct SampleRow {
  int row, slot;
  const char* text;
};
// Each text fills the 35 columns between the frame's edges, inner 24 to 58. The three headline
// rows share slot 4, and slot 1 is missing because it colours the frame instead of a text.
constexpr SampleRow kRows[] = {
    {4, 2, "        BBS/Sysop Name Here        "}, {5, 3, "     10/12/1991 at 12:01:01 am     "},
    {6, 4, "   ╔════════════════════════════╗  "}, {7, 4, "   ║  HeadLine News Extra !!!   ║  "},
    {8, 4, "   ╚════════════════════════════╝  "}, {9, 5, "    This is the first text line    "},
    {10, 6, "      This is the second line      "},
};

TEST_F(PickerTest, SampleShowsTheCandidateOnlyOnTheChosenElement) {
  for (int slotNumber = 1; slotNumber <= 6; ++slotNumber) {
    // Copied before the pick, so the expected colours come from the values the window opened with.
    const ColorSet before = config.colors;
    seen.clear();
    // Down makes the candidate differ from the stored colour, and Esc puts the stored one back, so
    // each slot is tested against the same configuration.
    Pick(slotNumber, {key::Down, key::Esc});
    const Screen& s = seen.at(1);
    // One row down is the next background: 0x04 becomes 0x14.
    const TextAttr candidate = static_cast<TextAttr>(ColorSlot(before, slotNumber) + 0x10);
    for (const auto& r : kRows) {
      const TextAttr want = r.slot == slotNumber ? candidate : ColorSlot(before, r.slot);
      EXPECT_EQ(Cp437ToUtf8(test::Row(s, 5 + r.row, 31, 65)), r.text);
      EXPECT_TRUE(test::AllAttr(s, 31, 5 + r.row, 65, 5 + r.row, want)) << "slot " << slotNumber << " row " << r.row;
    }
    const TextAttr border = slotNumber == 1 ? candidate : before.border;
    // ThreeDee's frame: "▓" in its corners and edges.
    EXPECT_EQ(InnerCell(s, 21, 2), (Cell{0xB2, border})) << slotNumber;
    EXPECT_EQ(InnerCell(s, 61, 12), (Cell{0xB2, border})) << slotNumber;
    EXPECT_EQ(InnerCell(s, 22, 7), (Cell{0xB2, border})) << slotNumber;
    // The headline's first column, right beside the frame's left edge, has to follow slot 4 and
    // not the border.
    EXPECT_EQ(InnerCell(s, 24, 7).attr, ColorSlot(before, 4) + (slotNumber == 4 ? 0x10 : 0));
  }
}

// The frame of the sample is the configured style's, its 79-column lines shown
// by their first 21 and last 20 characters (UTF-8 here; empty where the style
// has no such line), the side rows by their left and right edges.
struct FrameCase {
  uint8_t style;
  const char* name;
  // Each line is 41 characters, 21 from the left and 20 from the right, at screen columns 28 to
  // 68.
  std::string lines[4];  // inner rows 2, 3, 11, 12
  std::pair<std::string, std::string> edges[7];  // inner rows 4-10
};

// Repeats a whole string because the frame characters take several bytes in UTF-8, which the fill
// constructor of std::string cannot repeat.
std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(PickerTest, BorderIsTheConfiguredStylesFrameInTheBorderColour) {
  using E = std::pair<std::string, std::string>;
  // npHead stands on inner rows 6 and 8, where the NewsPaper frame's side lines branch towards the
  // top and bottom of the headline box.
  const E pp{"│°|", "|°│"}, np{" │ ", " │ "}, npHead{" ├─", "─┤ "}, blank{"   ", "   "};
  const FrameCase cases[] = {
      {kThreeDee, "ThreeDee",
       {Times(41, "▓"), Times(41, "▓"), Times(5, "▓") + Times(35, "░") + "▓", Times(41, "▓")},
       {E{"▓▓▓", "▓▓▓"}, E{"▓▓▓", "░░▓"}, E{"▓▓▓", "░░▓"}, E{"▓▓▓", "░░▓"}, E{"▓▓▓", "░░▓"}, E{"▓▓▓", "░░▓"},
        E{"▓▓▓", "░░▓"}}},
      {kPrinterPaper, "PrinterPaper",
       {"│°|" + Times(35, "·") + "|°│", "│°|" + std::string(35, ' ') + "|°│", "│°|" + std::string(35, ' ') + "|°│",
        "│°|" + Times(35, "·") + "|°│"},
       {pp, pp, pp, pp, pp, pp, pp}},
      {kNewsPaper, "NewsPaper",
       {"", " ┌" + Times(37, "─") + "┐ ", " └" + Times(37, "─") + "┘ ", ""},
       {np, np, npHead, np, npHead, np, np}},
      {kBanner, "Banner",
       {Times(41, "▒"), Times(41, "░"), Times(41, "░"), Times(41, "▒")},
       {blank, blank, blank, blank, blank, blank, blank}},
      {kDriveIn, "DriveIn",
       // P1 and P2 by their first 21 and last 20 columns; the bottom line is solid.
       {"·  · ·   · ·    ·   · · ·  · ·  ·    ·  ·", "  ·   · ·    · ·  ·    ·  ·  ·     ·  ·  ", Times(41, "█"),
        "      · ·    ·    ·    ·  ·  ·     ·     "},
       {E{"  ▓", "▓  "}, E{"▓▒░", "░▒▓"}, E{"▓▒░", "░▒▓"}, E{"▓▒░", "░▒▓"}, E{"▓▒░", "░▒▓"}, E{"▓▒░", "░▒▓"},
        E{"▓▒░", "░▒▓"}}},
      {kSimple, "Simple",
       {"", std::string(41, ' '), std::string(41, ' '), ""},
       {blank, blank, blank, blank, blank, blank, blank}},
  };
  const int lineRows[4] = {2, 3, 11, 12};
  for (const FrameCase& fc : cases) {
    config.style = fc.style;
    seen.clear();
    // Enter at once keeps the border at 0x04, so the styles are all checked in the same colour.
    Pick(1, {key::Enter});
    const Screen& s = seen.at(0);
    for (int i = 0; i < 4; ++i) {
      const int row = 5 + lineRows[i];
      const std::string what = std::string(fc.name) + " inner row " + std::to_string(lineRows[i]);
      if (fc.lines[i].empty()) {
        // No such line in this style: the window shows through.
        EXPECT_EQ(test::Row(s, row, 28, 68), std::string(41, ' ')) << what;
        // A missing line and a line of spaces read the same, so the attribute decides. Simple has
        // both: inner row 2 keeps the window's 0x13, while row 3 is 41 spaces drawn in the
        // border's 0x04.
        EXPECT_TRUE(test::AllAttr(s, 28, row, 68, row, 0x13)) << what;
      } else {
        EXPECT_EQ(Cp437ToUtf8(test::Row(s, row, 28, 68)), fc.lines[i]) << what;
        EXPECT_TRUE(test::AllAttr(s, 28, row, 68, row, 0x04)) << what;
      }
    }
    for (int i = 0; i < 7; ++i) {
      const int row = 5 + 4 + i;
      const std::string what = std::string(fc.name) + " inner row " + std::to_string(4 + i);
      EXPECT_EQ(Cp437ToUtf8(test::Row(s, row, 28, 30)), fc.edges[i].first) << what;
      EXPECT_EQ(Cp437ToUtf8(test::Row(s, row, 66, 68)), fc.edges[i].second) << what;
      EXPECT_TRUE(test::AllAttr(s, 28, row, 30, row, 0x04)) << what;
      EXPECT_TRUE(test::AllAttr(s, 66, row, 68, row, 0x04)) << what;
    }
    // Cells next to the frame's corners still have the window's colour, so the frame does not run
    // over its 41 columns or past inner row 12.
    EXPECT_EQ(InnerCell(s, 20, 2), (Cell{' ', 0x13})) << fc.name;
    EXPECT_EQ(InnerCell(s, 62, 2), (Cell{' ', 0x13})) << fc.name;
    EXPECT_EQ(InnerCell(s, 21, 13), (Cell{' ', 0x13})) << fc.name;
  }
}

TEST_F(PickerTest, StyleWithoutFrameStringsGetsAsterisksInOneColour) {
  config.style = 9;  // a code of no style, from a configuration edited by hand
  Pick(1, {key::Enter});
  const Screen& s = seen.at(0);
  int cells = 0;
  for (int row = 2; row <= 12; ++row)
    for (int col = 21; col <= 61; ++col) {
      // The frame is two rows thick above and below and three columns wide at each side; the cells
      // inside belong to the sample texts and are skipped.
      const bool edge = row <= 3 || row >= 11 || col <= 23 || col >= 59;
      if (!edge) continue;
      ++cells;
      EXPECT_EQ(InnerCell(s, col, row), (Cell{'*', 0x04})) << col << "," << row;
    }
  // Four full rows of 41 and seven side rows of 6 make 206 cells.
  EXPECT_EQ(cells, 4 * 41 + 7 * 6);
  EXPECT_NE(InnerCell(s, 20, 2).ch, '*');
  EXPECT_NE(InnerCell(s, 62, 2).ch, '*');
  EXPECT_NE(InnerCell(s, 21, 13).ch, '*');
}

TEST_F(PickerTest, MarquisBorderAlternatesTwoColours) {
  config.style = kMarquis;
  config.colors.border = 0x1C;  // light red on blue; partner: red on blue swapped, blinking
  Pick(1, {key::Enter});
  const Screen& s = seen.at(0);
  // The partner swaps the colours and sets the blink bit: background 1 becomes the foreground,
  // foreground 12 loses its bright bit to become background 4, and 0x80 + 0x40 + 1 is 0xC1.
  const TextAttr c1 = 0x1C, c2 = 0xC1;
  struct Want {
    int col, row;
    TextAttr attr;
  };
  // The colours form a checkerboard over the whole frame: cells whose column and row add up to an
  // odd number have the configured colour, the others its partner. (21, 2) sums to 23 and takes
  // c1, (21, 3) sums to 24 and takes c2.
  const Want wants[] = {
      {21, 2, c1},  {22, 2, c2},  {61, 2, c1},  {21, 3, c2},  {22, 3, c1},  {21, 11, c2}, {22, 11, c1},
      {21, 12, c1}, {60, 12, c2}, {21, 4, c1},  {22, 4, c2},  {23, 4, c1},  {59, 4, c1},  {60, 4, c2},
      {61, 4, c1},  {21, 5, c2},  {22, 5, c1},  {23, 5, c2},  {59, 5, c2},  {60, 5, c1},  {61, 5, c2},
      {21, 10, c1}, {22, 10, c2}, {61, 9, c2},
  };
  for (const auto& w : wants) EXPECT_EQ(InnerCell(s, w.col, w.row), (Cell{219, w.attr})) << w.col << "," << w.row;
}

// Simply exchanging the two halves would also turn 0x1C into 0xC1. With 0x9E it would give 0xE9,
// so this value shows that the bright bit is dropped from the new foreground.
TEST_F(PickerTest, MarquisPartnerTakesOnlyThreeBitsOfEachColour) {
  config.style = kMarquis;
  config.colors.border = 0x9E;  // blinking yellow on blue
  Pick(1, {key::Enter});
  EXPECT_EQ(InnerCell(seen.at(0), 22, 2).attr, 0xE1);  // fg 1 (from bg 9 & 7), bg 6 (from 14 & 7), blink
}

// The picker changes the kit's own frame characters and does not put them back, even after Esc, so
// a box opened later is drawn with double lines too.
TEST_F(PickerTest, FramesAreDoubleForTheRestOfTheRun) {
  ASSERT_EQ(kit.frame.upperLeft, 0xD5);
  Pick(6, {key::Esc});
  EXPECT_EQ(kit.frame.upperLeft, 0xC9);
  seen.clear();
  term.Push(key::Esc);
  OpenInfoBox(kit, " Rebuilding ", "a", "b");
  EXPECT_EQ(kit.screen.At(20, 13).ch, 0xC9);
  EXPECT_EQ(kit.screen.At(60, 16).ch, 0xBC);
  EXPECT_EQ(kit.screen.At(20, 14).ch, 0xBA);
}

// At column 49 the right border lies 23 columns past the anchor; from column 70 that would be 93,
// beyond the 80-column screen. The picker then returns the value it was given without drawing or
// reading a key, yet the frame characters have already changed.
TEST_F(PickerTest, WindowThatDoesNotFitChangesOnlyTheSlotAndFrame) {
  TextAttr slot = 0x00;
  const Screen before = kit.screen;
  slot = PickColor(kit, 70, 8, 0x47, config, 5, " x ");
  EXPECT_EQ(slot, 0x47);
  EXPECT_EQ(kit.frame.upperLeft, 0xC9);
  EXPECT_EQ(test::ScreenDiff(before, kit.screen), "");
  EXPECT_EQ(term.reads, 0);
}

}  // namespace
}  // namespace gzt
