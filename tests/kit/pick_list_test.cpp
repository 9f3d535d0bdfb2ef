/*
 * Runs PickList on a scripted terminal and checks the way it ended, the choice it stored and the
 * screen at chosen moments. Keys are queued before the call, and hooks on the fake terminal copy
 * the screen at key reads or when it is presented, because the window is gone again when PickList
 * returns. The choice goes in and out through one variable, which several tests pass on from one
 * call to the next. Hooks must be set before the call they are to observe.
 */
#include "kit/pick_list.h"

#include <vector>

#include "term/keys.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

class PickListTest : public test::KitTest {
 protected:
  std::vector<std::string> items;
  // Builds a list whose window may use columns 19 to 60 and rows 8 to 19. The frame takes the
  // outer cells, which leaves 40 columns (20 to 59) and ten item rows (9 to 18). The item callback
  // counts from 1 and reads the fixture's items at call time, so a test may replace the texts
  // after this call as long as there are still count of them.
  PickListSpec Params(int count) {
    items.clear();
    for (int i = 1; i <= count; ++i) items.push_back("Item " + std::to_string(i));
    PickListSpec s;
    s.left = 19;
    s.top = 8;
    s.right = 60;
    s.bottom = 19;
    s.title = " Pick ";
    s.count = count;
    s.item = [this](int n) { return items[static_cast<size_t>(n) - 1]; };
    return s;
  }
  // The screen as presented at the first key read.
  Screen firstShown;
  void CaptureFirst() {
    // The number of reads so far is noted when the hook is set, so this also works after an
    // earlier PickList call in the same test. Later reads no longer match and leave firstShown
    // alone.
    const int from = term.reads;
    term.onRead = [this, from](const Screen& s) {
      if (term.reads == from) firstShown = s;
    };
  }
};

TEST_F(PickListTest, ShortListShrinksWindowAndHighlightsChoice) {
  CaptureFirst();
  const Screen before = kit.screen;
  // Three items need rows 9 to 11, so the frame closes on row 12 instead of the row 19 that the
  // spec allows.
  uint16_t choice = 2;
  term.Push(key::Esc);
  EXPECT_EQ(PickList(kit, Params(3), choice), PickEnd::Esc);
  // Frame rows 8 and 12 around three item rows.
  EXPECT_EQ(firstShown.At(19, 8).ch, kit.frame.upperLeft);
  EXPECT_EQ(firstShown.At(19, 12).ch, kit.frame.lowerLeft);
  EXPECT_EQ(firstShown.At(60, 12).ch, kit.frame.lowerRight);
  EXPECT_NE(Row(firstShown, 8, 20, 59).find(" Pick "), std::string::npos);
  EXPECT_EQ(Row(firstShown, 9, 20, 59), "Item 1" + std::string(34, ' '));
  EXPECT_TRUE(test::AllAttr(firstShown, 20, 9, 59, 9, 0x13));
  EXPECT_TRUE(test::AllAttr(firstShown, 20, 10, 59, 10, 0x74));
  EXPECT_TRUE(test::AllAttr(firstShown, 20, 11, 59, 11, 0x13));
  EXPECT_EQ(firstShown.At(19, 13), before.At(19, 13));  // nothing drawn below
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(test::ScreenDiff(kit.screen, before), "");
  EXPECT_FALSE(kit.HasWindow());
}

// Esc stores the highlighted item just as Enter does; the two differ only in the returned PickEnd.
// A page is the ten visible rows: PgDn goes from 1 to 11, and from 11 it stops at 15 instead of
// reaching 21.
TEST_F(PickListTest, KeysMoveTheHighlightAndEndsStoreIt) {
  struct Case {
    const char* what;
    uint16_t start;
    std::vector<KeyWord> keys;
    PickEnd end;
    uint16_t choice;
  } cases[] = {
      {"Enter at once", 1, {key::Enter}, PickEnd::Enter, 1},
      {"Down, Enter", 1, {key::Down, key::Enter}, PickEnd::Enter, 2},
      {"Down then Esc keeps highlighted", 1, {key::Down, key::Down, key::Esc}, PickEnd::Esc, 3},
      {"Up stops at 1", 2, {key::Up, key::Up, key::Enter}, PickEnd::Enter, 1},
      {"Down stops at the end", 14, {key::Down, key::Down, key::Enter}, PickEnd::Enter, 15},
      {"PgDn by a page", 1, {key::PgDn, key::Enter}, PickEnd::Enter, 11},
      {"PgDn stops at the end", 11, {key::PgDn, key::Enter}, PickEnd::Enter, 15},
      {"PgUp by a page", 15, {key::PgUp, key::Enter}, PickEnd::Enter, 5},
      {"End", 1, {key::End, key::Enter}, PickEnd::Enter, 15},
      {"Home", 9, {key::Home, key::Enter}, PickEnd::Enter, 1},
      {"WordStar ^X ^E", 5, {CtrlKey('X'), CtrlKey('X'), CtrlKey('E'), key::Enter}, PickEnd::Enter, 6},
      {"choice beyond count starts at 1", 40, {key::Enter}, PickEnd::Enter, 1},
      {"choice 0 starts at 1", 0, {key::Down, key::Enter}, PickEnd::Enter, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Replacing the queue gives each case its own keys. That it is empty afterwards proves no
    // earlier key ended the list.
    term.keys.assign(c.keys.begin(), c.keys.end());
    uint16_t choice = c.start;
    EXPECT_EQ(PickList(kit, Params(15), choice), c.end);
    EXPECT_EQ(choice, c.choice);
    EXPECT_TRUE(term.keys.empty());
  }
}

TEST_F(PickListTest, ReopensOnTheLastChoiceScrolledIntoView) {
  uint16_t choice = 1;
  term.Push({key::End, key::Enter});
  ASSERT_EQ(PickList(kit, Params(15), choice), PickEnd::Enter);
  ASSERT_EQ(choice, 15);
  CaptureFirst();
  term.Push(key::Esc);
  PickList(kit, Params(15), choice);
  // Ten rows: items 6 to 15, the last highlighted on the bottom row.
  EXPECT_EQ(Row(firstShown, 9, 20, 26), "Item 6 ");
  EXPECT_EQ(Row(firstShown, 18, 20, 26), "Item 15");
  EXPECT_TRUE(test::AllAttr(firstShown, 20, 18, 59, 18, 0x74));
  EXPECT_EQ(firstShown.At(19, 19).ch, kit.frame.lowerLeft);
}

TEST_F(PickListTest, ScrollingFollowsTheHighlight) {
  std::vector<std::string> tops;
  // Records the text of the top row at each of the four reads. Choice 10 fits with item 1 on top;
  // Down to 11 scrolls item 2 to the top; Up to 10 is still in view, so nothing scrolls back; Home
  // brings item 1 back.
  term.onRead = [&](const Screen& s) { tops.push_back(Row(s, 9, 20, 26)); };
  uint16_t choice = 10;
  term.Push({key::Down, key::Up, key::Home, key::Esc});
  PickList(kit, Params(15), choice);
  EXPECT_EQ(tops, (std::vector<std::string>{"Item 1 ", "Item 2 ", "Item 2 ", "Item 1 "}));
}

TEST_F(PickListTest, TypedCharacterFindsNextItemStartingWithIt) {
  PickListSpec s = Params(4);
  // Replaced after Params, which the callback allows. Four texts are needed because the count in
  // the spec stays 4.
  items = {"apple", "Banana", "avocado", "cherry"};
  uint16_t choice = 1;
  // The search begins after the highlighted item, so "a" on item 1 finds "avocado" (3) and not
  // "apple" again. From 3, "A" passes "cherry" and wraps to 1. Case is ignored in both directions:
  // "A" finds "apple" and "b" finds "Banana".
  term.Push({KeyOfChar('a'), key::Enter});
  PickList(kit, s, choice);
  EXPECT_EQ(choice, 3);
  term.Push({KeyOfChar('A'), key::Enter});  // wraps round to the first
  PickList(kit, s, choice);
  EXPECT_EQ(choice, 1);
  term.Push({KeyOfChar('b'), KeyOfChar('z'), key::Enter});  // no z: stays
  PickList(kit, s, choice);
  EXPECT_EQ(choice, 2);
}

TEST_F(PickListTest, AlternateItemsUseTheAlternateColours) {
  CaptureFirst();
  PickListSpec s = Params(3);
  // The callback gets the same 1-based number as the item callback. Items 1 and 3 are alternate
  // here, so the one screen shows an alternate item with and without the highlight, and a plain
  // one between them.
  s.alternate = [](int n) { return n != 2; };
  uint16_t choice = 1;
  term.Push(key::Esc);
  PickList(kit, s, choice);
  EXPECT_TRUE(test::AllAttr(firstShown, 20, 9, 59, 9, 0x0E));   // alternate, highlighted
  EXPECT_TRUE(test::AllAttr(firstShown, 20, 10, 59, 10, 0x13));  // plain
  EXPECT_TRUE(test::AllAttr(firstShown, 20, 11, 59, 11, 0x1E));  // alternate
}

TEST_F(PickListTest, NoItemsShowsNothingAndKeepsChoice) {
  const Screen before = kit.screen;
  // With no items the choice is left at 7, not set to 1 as a choice beyond the count of a filled
  // list is.
  uint16_t choice = 7;
  EXPECT_EQ(PickList(kit, Params(0), choice), PickEnd::NoItems);
  EXPECT_EQ(choice, 7);
  EXPECT_EQ(term.reads, 0);
  EXPECT_EQ(test::ScreenDiff(kit.screen, before), "");
}

TEST_F(PickListTest, WindowThatDoesNotFitIsReported) {
  PickListSpec s = Params(3);
  // The screen has 80 columns, so the window cannot open. The call must return before reading a
  // key, since none is queued.
  s.right = 81;
  uint16_t choice = 2;
  EXPECT_EQ(PickList(kit, s, choice), PickEnd::NoWindow);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(term.reads, 0);
}

TEST_F(PickListTest, CursorIsHiddenWhileOpenAndRestoredAfter) {
  kit.screen.GotoXY(5, 6);
  kit.screen.cursorShape = CursorShape::Tall;
  // Starts as a shape that is neither the one set above nor the one expected, so the check passes
  // only if the hook ran and saw the hidden cursor.
  CursorShape shown = CursorShape::Normal;
  term.onRead = [&](const Screen& s) { shown = s.cursorShape; };
  uint16_t choice = 1;
  term.Push(key::Enter);
  PickList(kit, Params(3), choice);
  EXPECT_EQ(shown, CursorShape::Hidden);
  EXPECT_EQ(kit.screen.cursorShape, CursorShape::Tall);
  EXPECT_EQ(kit.screen.cursorCol, 5);
  EXPECT_EQ(kit.screen.cursorRow, 6);
}

}  // namespace
}  // namespace gzt

namespace gzt {
namespace {

// A list scrolled by a line or a page tells the screen its items moved (the
// terminal may scroll them instead of having them drawn again).
TEST_F(PickListTest, ScrollingTheListRecordsTheMoveOfItsItems) {
  // One entry is added per presented screen. A screen may still carry moves from before the last
  // present, so only those with a generation above the last one shown are counted as new.
  std::vector<std::vector<ScreenMove>> moves;  // per screen shown
  uint64_t shown = 0;
  term.onPresent = [&](const Screen& s) {
    moves.emplace_back();
    for (int i = 0; i < s.moveCount(); ++i)
      if (s.moves()[i].generation > shown) moves.back().push_back(s.moves()[i]);
    shown = s.generation;
  };
  // Ten item rows (9 to 18): the tenth Down scrolls them a line; a page
  // (PgDn, PgUp) leaves none of them in view, and Up inside moves nothing.
  uint16_t choice = 1;
  // Ten Downs take the highlight from 1 to 11. The first nine stay within items 1 to 10; the tenth
  // changes the view to items 2 to 11.
  for (int i = 0; i < 10; ++i) term.Push(key::Down);
  term.Push({key::PgDn, key::Up, key::PgUp, key::Esc});
  EXPECT_EQ(PickList(kit, Params(40), choice), PickEnd::Esc);
  ASSERT_EQ(moves.size(), 14u);  // the first screen, then one after each key but Esc
  for (size_t i = 0; i < moves.size(); ++i) {
    SCOPED_TRACE(i);
    // Entry 0 is the opening screen, so entry 10 is the one presented after the tenth Down.
    if (i != 10) {
      EXPECT_TRUE(moves[i].empty());
      continue;
    }
    ASSERT_EQ(moves[i].size(), 1u);
    const ScreenMove& m = moves[i][0];
    // Minus one row means the items went up by one. The rectangle is the inside of the frame, so
    // the frame itself must not be part of the move.
    EXPECT_EQ(m.rows, -1);
    EXPECT_EQ(m.cols, 0);
    EXPECT_EQ(m.left, 20);
    EXPECT_EQ(m.right, 59);
    EXPECT_EQ(m.top, 9);
    EXPECT_EQ(m.bottom, 18);
  }
}

}  // namespace
}  // namespace gzt
