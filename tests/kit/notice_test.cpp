// Row-1 notices: shown until the next key, the row then as it was unless
// something wrote over the notice; the menu leaves its help line alone while
// one is up.
#include <gtest/gtest.h>

#include "kit/menu.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

// Tests share a terminal hook that runs at key reads and keeps a copy of the screen, so
// shown.at(n) is what the user saw when key n+1 was waited for, before that key took effect.
class NoticeTest : public test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    term.onRead = [this](const Screen& s) { shown.push_back(s); };
  }
  std::vector<Screen> shown;
};

TEST_F(NoticeTest, StaysUntilTheNextKeyThenTheRowIsAsItWas) {
  kit.screen.Write(1, 1, "help line", 0x0E);
  const Screen before = kit.screen;
  kit.PostNotice("Stored: Cafe Night");
  EXPECT_TRUE(kit.NoticeUp());
  term.Push({KeyOfChar('x'), KeyOfChar('y')});
  kit.ReadKey();
  // The notice gets one blank on either side, so 18 characters become 20. They fill columns 1 to
  // 20 in 0x74, and columns 21 to 80 are blanked in 0x00.
  const std::string text = " Stored: Cafe Night ";
  EXPECT_EQ(Row(shown.at(0), 1), text + std::string(80 - text.size(), ' '));
  EXPECT_TRUE(test::AllAttr(shown.at(0), 1, 1, static_cast<int>(text.size()), 1, 0x74));
  EXPECT_TRUE(test::AllAttr(shown.at(0), static_cast<int>(text.size()) + 1, 1, 80, 1, 0x00));
  EXPECT_FALSE(kit.NoticeUp());
  EXPECT_EQ(test::ScreenDiff(kit.screen, before), "");
  kit.ReadKey();
  EXPECT_EQ(Row(shown.at(1), 1), Row(before, 1));
}

TEST_F(NoticeTest, WhatWasWrittenOverTheNoticeStays) {
  kit.PostNotice("Saved");
  // Writing straight to the screen bypasses the notice, so taking it down must not put back the
  // row saved before it.
  kit.screen.Write(1, 1, "Keep changes? [Y/N]", 0x0E);
  term.Push(KeyOfChar('y'));
  kit.ReadKey();
  EXPECT_EQ(Row(kit.screen, 1, 1, 19), "Keep changes? [Y/N]");
}

TEST_F(NoticeTest, ALongNoticeIsCutAtTheRowsEnd) {
  kit.PostNotice(std::string(100, 'n'));
  // The leading blank takes column 1, which leaves 79 of the 100 characters and no room for the
  // trailing blank.
  EXPECT_EQ(Row(kit.screen, 1), " " + std::string(79, 'n'));
}

TEST_F(NoticeTest, TheMenuWritesItsHelpLineOnlyAfterTheKeyThatTakesTheNoticeDown) {
  Menu menu;
  MenuBox bar;
  bar.horizontal = true;
  bar.left = 1;
  bar.top = 2;
  bar.width = 78;
  AddMenuBox(menu, bar);
  AddMenuItem(menu, 0, MenuItem{" One ", 8, 2, 1, "Help of one"});
  AddMenuItem(menu, 0, MenuItem{" Two ", 20, 2, 2, "Help of two"});
  kit.PostNotice("Built GZT.ANS and GZT.ASC: 3 messages");
  // Right is read under the notice, so the first help line to appear is already that of the second
  // item. "Help of one" is not shown at either read.
  term.Push({key::Right, key::Enter});
  EXPECT_EQ(MenuChoose(kit, menu), 2u);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(Row(shown[0], 1, 1, 39), " Built GZT.ANS and GZT.ASC: 3 messages ");
  EXPECT_EQ(Row(shown[1], 1, 1, 11), "Help of two");
}

}  // namespace
}  // namespace gzt
