/*
 * Drives the menu from BuildMainMenu with scripted keys, then checks the screens it draws and the
 * command number MenuChoose returns. Keys queue in term, MenuChoose reads them, and an onRead
 * callback copies the screen as it stands at a read, so the last copy shows what the earlier keys
 * did. The Menu remembers its open boxes and focus between calls: the table tests therefore build
 * it anew for each case, while the last two tests depend on that memory. Columns and rows count
 * from 1; At takes the column first, Row the row first.
 */
#include "kit/menu.h"

#include <gtest/gtest.h>

#include "shell/menu_tree.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::AllAttr;
using test::Row;

class MenuTest : public test::KitTest {
 protected:
  // The base set-up comes first, since the lines after it work on its kit. Attribute 0x07 is the
  // background that later checks take as untouched by box or shadow.
  void SetUp() override {
    KitTest::SetUp();
    kit.screen.Clear(0x07);
    BuildMainMenu(menu);
  }
  // Runs Choose with the keys and returns its result; fails when keys are left over.
  uint32_t Choose(std::initializer_list<KeyWord> keys) {
    term.Push(keys);
    uint32_t k = MenuChoose(kit, menu);
    // A key left over means the menu returned earlier than the script meant. The queue is then
    // emptied so that a second Choose in the same test starts with its own keys.
    EXPECT_TRUE(term.keys.empty()) << term.keys.size() << " keys left";
    term.keys.clear();
    return k;
  }
  Menu menu;
};

// The cast keeps a char above 0x7F from turning negative where char is signed.
KeyWord C(char c) { return KeyOfChar(static_cast<uint8_t>(c)); }

TEST_F(MenuTest, FirstChooseDrawsOnlyTheBarWithHeaderColoursAndShadow) {
  Screen shown;
  // Esc is the single key here, so the one copy taken is the menu's first drawing, before any key
  // has acted.
  term.onRead = [&](const Screen& s) { shown = s; };
  EXPECT_EQ(Choose({key::Esc}), kCmdNews);  // Esc on " News " gives its key
  EXPECT_EQ(shown.At(1, 2).ch, 0xC9);
  EXPECT_EQ(shown.At(78, 2).ch, 0xBB);
  EXPECT_EQ(shown.At(1, 4).ch, 0xC8);
  EXPECT_EQ(shown.At(78, 4).ch, 0xBC);
  EXPECT_EQ(shown.At(1, 3).ch, 0xBA);
  EXPECT_TRUE(AllAttr(shown, 1, 4, 78, 4, 0x13));
  const std::string header = " Gazetron 1.10 ";
  // The header's 15 characters take columns 32 to 46 of a box 78 wide, which leaves 31 columns on
  // its left and 32 on its right.
  EXPECT_EQ(Row(shown, 2, 32, 46), header);
  EXPECT_TRUE(AllAttr(shown, 32, 2, 46, 2, 0x4F));
  EXPECT_EQ(Row(shown, 3, 9, 14), " News ");
  // The current item has one colour throughout, its hot key included. Config and Exit below are
  // not current, so their hot keys stand out as 0x1E.
  EXPECT_TRUE(AllAttr(shown, 9, 3, 14, 3, 0x74));
  EXPECT_EQ(Row(shown, 3, 21, 28), " Config ");
  EXPECT_EQ(shown.At(22, 3).attr, 0x1E);
  EXPECT_EQ(shown.At(21, 3).attr, 0x1F);
  EXPECT_EQ(Row(shown, 3, 67, 72), " Exit ");
  EXPECT_EQ(shown.At(68, 3).attr, 0x1E);
  EXPECT_EQ(Row(shown, 1), "Gazetron Menu" + std::string(67, ' '));
  EXPECT_TRUE(AllAttr(shown, 1, 1, 80, 1, 0x0E));
  // Shadow: columns 79-80 from row 3 to row 5, row 5 from column 3 to 80.
  EXPECT_TRUE(AllAttr(shown, 79, 3, 80, 5, 0x39));
  EXPECT_TRUE(AllAttr(shown, 3, 5, 80, 5, 0x39));
  // The shadow lies two columns right of the box and one row below it, so the cells beside the top
  // row and under the first two columns keep the background.
  EXPECT_EQ(shown.At(79, 2).attr, 0x07);
  EXPECT_EQ(shown.At(2, 5).attr, 0x07);
  EXPECT_EQ(Row(shown, 6), std::string(80, ' '));
}

TEST_F(MenuTest, BoxesStandWhereTheTreeSaysWithTheirFrames) {
  // Corners are screen positions of the frame itself; firstItem is the full text between the side
  // frames, so its length is right - left - 1, as in 28 - 9 - 1 = 18 for the News box.
  struct BoxCase {
    std::vector<KeyWord> keys;
    int left, top, right, bottom;
    uint8_t upperLeft, upperRight, vertical;
    std::string firstItem, header;
  };
  const BoxCase cases[] = {
      {{key::Down}, 9, 4, 28, 12, 0xCB, 0xCB, 0xBA, " Add New Message  ", ""},
      {{key::Down, C('r')}, 19, 10, 34, 13, 0xC9, 0xBB, 0xBA, " Center Text  ", ""},
      {{key::Right, key::Down}, 21, 4, 37, 8, 0xCB, 0xCB, 0xBA, " Output Style  ", ""},
      {{C('c'), C('o')}, 26, 6, 41, 14, 0xD5, 0xB8, 0xB3, " PrinterPaper ", ""},
      {{C('c'), C('a')}, 10, 5, 31, 12, 0xC9, 0xBB, 0xBA, " Border Color       ", "Color Select"},
  };
  for (const BoxCase& b : cases) {
    // Without a new menu the boxes opened by the previous case would still be open and its keys
    // would start from there.
    BuildMainMenu(menu);
    kit.screen.Clear(0x07);
    Screen shown;
    term.onRead = [&](const Screen& s) { shown = s; };
    term.keys.assign(b.keys.begin(), b.keys.end());
    term.Push(key::F12);  // drawn as it stands when the next key is read
    // F12 chooses nothing, so MenuChoose asks for one key more than the script holds. The
    // exception is the expected end, and it leaves the boxes open in the copy.
    EXPECT_THROW(MenuChoose(kit, menu), KeyScriptExhausted);
    EXPECT_EQ(shown.At(b.left, b.top).ch, b.upperLeft) << b.firstItem;
    EXPECT_EQ(shown.At(b.right, b.top).ch, b.upperRight) << b.firstItem;
    EXPECT_EQ(shown.At(b.left, b.top + 1).ch, b.vertical) << b.firstItem;
    EXPECT_NE(shown.At(b.right, b.bottom).ch, ' ') << b.firstItem;
    EXPECT_EQ(shown.At(b.right, b.bottom + 1).attr, 0x39) << "shadow under " << b.firstItem;
    // The shadow starts one row below the top, so the cell right of the upper corner must not have
    // its colour.
    EXPECT_EQ(shown.At(b.right + 1, b.top).attr == 0x39, false) << b.firstItem;
    EXPECT_EQ(Row(shown, b.top + 1, b.left + 1, b.right - 1), b.firstItem);
    EXPECT_TRUE(AllAttr(shown, b.left + 1, b.top + 1, b.right - 1, b.top + 1, 0x74)) << b.firstItem;
    // Item text starts with a blank, which puts the hot key two columns from the frame: for the
    // News box, column 11 of row 6.
    EXPECT_EQ(shown.At(b.left + 2, b.top + 2).attr, 0x1E) << "hot key of the second item";
    EXPECT_EQ(shown.At(b.left + 3, b.top + 2).attr, 0x1F);
    if (!b.header.empty()) {
      EXPECT_NE(Row(shown, b.top, b.left, b.right).find(b.header), std::string::npos);
    }
    // The callback refers to this pass's shown, which ends here.
    term.onRead = nullptr;
  }
}

TEST_F(MenuTest, KeysChooseTheItemsTheirBoxesHold) {
  struct Case {
    std::vector<KeyWord> keys;
    uint32_t result;
  };
  // Ctrl-Q starts a pair: with C the focus goes to the last item, with R to the first. The second
  // key is used up even when the pair means nothing, so in the last case x is swallowed and Enter
  // still takes the first item.
  const KeyWord cq = CtrlKey('Q');
  // Up and down wrap round: from Add New Message, one Ctrl-W lands on View ASCII and a second on
  // View ANSI. Esc in a box closes that box, while Esc on the bar returns the focused item's own
  // key. A hot key chooses at once, without Enter.
  const Case cases[] = {
      {{key::Down, C('S')}, kCmdViewAscii},
      {{key::Down, C('s')}, kCmdViewAscii},
      {{key::Down, C('v')}, kCmdViewAnsi},
      {{key::Down, C('r'), C('c')}, kCmdCenterText},
      {{key::Down, C('R'), C('L')}, kCmdLeftJustify},
      {{C('c'), C('a'), C('1')}, kCmdLine1Color},
      {{C('C'), C('A'), C('2')}, kCmdLine2Color},
      {{C('c'), C('o'), C('m')}, kCmdMarquis},
      {{C('n'), C('e')}, kCmdEdit},
      {{C('c'), C('s')}, kCmdSetup},
      {{key::Down, key::End, key::Enter}, kCmdViewAscii},
      {{key::Down, key::End, key::Home, key::Enter}, kCmdAddMessage},
      {{key::Down, key::Up, key::Enter}, kCmdViewAscii},
      {{key::Down, CtrlKey('X'), key::Enter}, kCmdEdit},
      {{key::Down, CtrlKey('Z'), CtrlKey('Z'), key::Enter}, kCmdDelete},
      {{key::Down, CtrlKey('E'), key::Enter}, kCmdViewAscii},
      {{key::Down, CtrlKey('W'), CtrlKey('W'), key::Enter}, kCmdViewAnsi},
      {{key::Right, key::Right, key::Enter}, kCmdExit},
      {{CtrlKey('D'), CtrlKey('D'), key::Esc}, kCmdExit},
      {{key::Left, key::Esc}, kCmdExit},
      {{CtrlKey('S'), CtrlKey('S'), key::Esc}, kCmdConfig},
      {{cq, C('c'), key::Esc}, kCmdExit},
      {{key::End, cq, C('R'), key::Esc}, kCmdNews},
      {{key::End, key::Home, key::Esc}, kCmdNews},
      {{C('e')}, kCmdExit},
      {{key::Down, key::Right, C('s')}, kCmdSetup},         // along the bar opens the neighbour's pull-down
      {{key::Down, key::Left, key::Left, C('s')}, kCmdSetup},
      {{key::Down, key::Left, key::Esc}, kCmdExit},        // Exit has no pull-down: focus stays on the bar
      {{key::Down, key::Esc, key::Right, C('c'), C('s')}, kCmdSetup},  // after Esc nothing opens by itself
      {{key::Down, C('r'), key::Left, key::Right, C('c')}, kCmdCenterText},  // no effect in a side box
      {{key::Down, C('o'), key::Enter}, kCmdAddMessage},  // a hot key of another box does nothing
      {{key::Down, key::F1, key::Enter}, kCmdAddMessage},
      {{key::Down, C('r'), key::Esc, key::Up, key::Enter}, kCmdImportText},
      {{key::Down, key::Esc, key::Right, key::Esc}, kCmdConfig},
      {{key::Down, key::Esc, key::Right, key::Right, key::Right, key::Down, C('a')}, kCmdAddMessage},
      {{key::Down, CtrlKey('Q'), C('x'), key::Enter}, kCmdAddMessage},
  };
  int i = 0;
  for (const Case& c : cases) {
    BuildMainMenu(menu);
    kit.screen.Clear(0x07);
    term.keys.assign(c.keys.begin(), c.keys.end());
    uint32_t got = 0;
    // A script that is too short throws; catching that here fails the one case and lets the loop
    // go on. A script that is too long is caught by the check for leftover keys.
    EXPECT_NO_THROW(got = MenuChoose(kit, menu)) << "case " << i << " wants more keys";
    EXPECT_EQ(got, c.result) << "case " << i;
    EXPECT_TRUE(term.keys.empty()) << "case " << i << ": keys left over";
    ++i;
  }
}

TEST_F(MenuTest, NextChooseContinuesWithTheSameBoxesAndRewritesTheHelpLine) {
  EXPECT_EQ(Choose({C('c'), C('o'), C('t')}), kCmdThreeDee);
  // A copy, because the second Choose draws on kit.screen again.
  const Screen after = kit.screen;
  kit.screen.Write(1, 1, "a command wrote here", 0x70);
  Screen shown;
  term.onRead = [&](const Screen& s) { shown = s; };
  // Enter without any movement must choose ThreeDee again, which shows that both the open boxes
  // and the focus were kept.
  EXPECT_EQ(Choose({key::Enter}), kCmdThreeDee);
  EXPECT_EQ(Row(shown, 1), Row(after, 1));
  EXPECT_EQ(Row(shown, 1).substr(0, 28), "Select ThreeDee output style");
  EXPECT_TRUE(AllAttr(shown, 1, 1, 80, 1, 0x0E));
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(Row(shown, r), Row(after, r)) << "row " << r;
  // The style box has its first item on row 7, so ThreeDee on row 12 is its sixth.
  EXPECT_EQ(Row(shown, 12, 27, 40), " ThreeDee     ");
  EXPECT_TRUE(AllAttr(shown, 27, 12, 40, 12, 0x74));
}

TEST_F(MenuTest, TakeOffAndDrawAgainShowTheSameBoxesAndRemoveRestores) {
  // Dots make a wrongly restored cell visible, where a blank screen would hide it. Rows are
  // compared from 2 on because row 1 belongs to the help line.
  kit.screen.Fill(1, 1, 80, 25, '.', 0x07);
  const Screen blank = kit.screen;
  EXPECT_EQ(Choose({key::Down, C('r'), C('l')}), kCmdLeftJustify);
  const Screen open = kit.screen;
  MenuTakeOff(kit, menu);
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(Row(kit.screen, r), Row(blank, r)) << "row " << r;
  kit.screen.Fill(1, 1, 80, 25, '.', 0x07);
  MenuDrawAgain(kit, menu);
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(Row(kit.screen, r), Row(open, r)) << "row " << r;
  // Taking the boxes off and drawing them again must not lose the focus, so Enter alone repeats
  // the last choice.
  EXPECT_EQ(Choose({key::Enter}), kCmdLeftJustify);
  MenuRemove(kit, menu);
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(Row(kit.screen, r), Row(blank, r)) << "row " << r;
  // Row compares characters alone, so a shadow colour left behind would pass the loop above and is
  // caught here.
  EXPECT_TRUE(AllAttr(kit.screen, 1, 2, 80, 25, 0x07));
}

}  // namespace
}  // namespace gzt
