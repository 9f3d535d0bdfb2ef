/*
 * Checks the small message boxes and prompts by running them on a scripted terminal and comparing
 * cells, colours, cursor and key use. The screen is first filled with a pattern and copied, so a
 * popup that fails to put back what it covered shows up as a difference. Prompts are looked at
 * through a hook that runs at key reads, since their text is gone or changed by the time they
 * return. Where a prompt throws away keys typed ahead, the test must supply the answer from inside
 * that hook.
 */
#include "kit/popups.h"

#include <gtest/gtest.h>

#include <csignal>

#include "support/test_env.h"

namespace gzt {
namespace {

using test::AllAttr;
using test::Row;

class PopupsTest : public test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // A shaded character is used because blanks would hide the difference between a cell that was
    // restored and one that was merely cleared.
    kit.screen.Fill(1, 1, 80, 25, 0xB1, 0x07);
    start = kit.screen;
  }
  Screen start;
};

TEST_F(PopupsTest, NoticeShowsCentredTextForItsTimeThenRestores) {
  Screen during;
  term.onRead = nullptr;
  ShowNotice(kit, " Selecting ", "ThreeDee", 500);
  // The box is already off kit.screen when ShowNotice returns, but that restored screen has not
  // been presented yet, so the last presented one still shows the box.
  during = term.lastPresented;
  EXPECT_EQ(clock.delays, std::deque<int>{500});
  // The inside is 19 columns wide and the text 8, which leaves 11 blanks: 5 go left and 6 right.
  EXPECT_EQ(Row(during, 14, 31, 49), "     ThreeDee      ");
  EXPECT_TRUE(AllAttr(during, 31, 14, 49, 14, 0x74));
  EXPECT_EQ(during.At(30, 13).ch, 0xD5);
  EXPECT_EQ(during.At(50, 15).ch, 0xBE);
  EXPECT_TRUE(AllAttr(during, 30, 15, 50, 15, 0x13));
  EXPECT_EQ(Row(during, 13, 35, 45), " Selecting ");
  EXPECT_TRUE(AllAttr(during, 35, 13, 45, 13, 0x4F));
  EXPECT_EQ(test::ScreenDiff(kit.screen, start), "");
}

// A line wider than the box keeps its end (a long output path, the file
// name after it), after "...".
TEST_F(PopupsTest, InfoBoxStaysOpenUntilClosedAndCutsLongLines) {
  const std::string longLine = "123456789012345678901234567890123456789ABCDEF";  // 45 characters
  OpenInfoBox(kit, " Rebuilding ", longLine, "GZT.ASC");
  const Screen& s = kit.screen;
  // The inside is 39 columns wide. The dots take 3, so the last 36 of the 45 characters fit and
  // the first 9 are dropped.
  EXPECT_EQ(Row(s, 14, 21, 59), "..." + longLine.substr(9));
  EXPECT_EQ(s.At(60, 14).ch, 0xB3);  // the frame stays
  EXPECT_EQ(Row(s, 15, 21, 59), Centre("GZT.ASC", 39));
  EXPECT_TRUE(AllAttr(s, 21, 14, 59, 15, 0x74));
  EXPECT_EQ(s.At(20, 13).ch, 0xD5);
  EXPECT_EQ(s.At(60, 16).ch, 0xBE);
  EXPECT_EQ(kit.WindowCount(), 1u);
  ClosePopup(kit);
  EXPECT_EQ(test::ScreenDiff(kit.screen, start), "");
  ClosePopup(kit);  // nothing open: nothing happens
  EXPECT_EQ(test::ScreenDiff(kit.screen, start), "");
}

TEST_F(PopupsTest, PressAnyKeyAddsItsTailBelowSixtyCharacters) {
  // The two lengths lie on either side of the limit. With 59 characters the 17-character tail
  // makes 76, and the cursor stands in column 78; with 60 the message stands alone and the cursor
  // goes to column 62.
  for (size_t len : {59u, 60u}) {
    const std::string msg(len, 'm');
    kit.screen = start;
    kit.screen.GotoXY(30, 12);  // where a window left it
    Screen shown;
    // The key is typed once the message is on screen.
    term.onRead = [&](const Screen& s) {
      shown = s;
      // A key queued before the call would be flushed, and the wait would then find nothing to
      // read.
      term.Push('x');
    };
    PressAnyKey(kit, msg);
    std::string expected = len < 60 ? msg + " Press any key..." : msg;
    EXPECT_EQ(Row(shown, 1, 1, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(shown.At(static_cast<int>(expected.size()) + 1, 1).ch, 0xB1);  // rest of the row untouched
    EXPECT_TRUE(AllAttr(shown, 1, 1, static_cast<int>(expected.size()), 1, 0x0E));
    EXPECT_EQ(shown.cursorShape, CursorShape::Tall);
    EXPECT_EQ(shown.cursorRow, 1);
    EXPECT_EQ(shown.cursorCol, static_cast<int>(expected.size()) + 2);
    // The prompt moves the cursor to row 1 for its wait and must return it to where the caller had
    // it.
    EXPECT_EQ(kit.screen.cursorRow, 12);
    EXPECT_EQ(kit.screen.cursorCol, 30);
    // Cleared with 79 blanks: column 80 keeps what it held.
    EXPECT_EQ(Row(kit.screen, 1, 1, 79), std::string(79, ' '));
    EXPECT_EQ(kit.screen.At(80, 1), start.At(80, 1));
    EXPECT_EQ(kit.screen.cursorShape, CursorShape::Normal);
  }
  // One beep for each of the two messages.
  EXPECT_EQ(term.beeps, 2);
}

TEST_F(PopupsTest, PressAnyKeyIgnoresKeysTypedBeforeTheMessage) {
  term.Push({'a', 'b'});
  bool flushed = false;
  // If the early keys were still queued at the read, flushed would stay false and no "z" would be
  // added; the wait would then end on "a" and fail the checks below.
  term.onRead = [&](const Screen&) { flushed = term.keys.empty(); if (flushed) term.Push('z'); };
  PressAnyKey(kit, "Path does not exist");
  EXPECT_TRUE(flushed);
  EXPECT_TRUE(term.keys.empty());
}

TEST_F(PopupsTest, AskYesNoAnswersOnlyYesNoAndEnter) {
  struct Case {
    std::vector<KeyWord> keys;
    bool yes;
  };
  const Case cases[] = {
      {{key::Enter}, false},
      {{KeyOfChar('n')}, false},
      {{KeyOfChar('N')}, false},
      {{KeyOfChar('y')}, true},
      {{KeyOfChar('Y')}, true},
      {{key::Esc, key::Up, key::F1, KeyOfChar('q'), KeyOfChar('y')}, true},
      {{key::Left, key::Esc, key::Enter}, false},
  };
  // Only the last key of each case is an answer. Esc, arrows, F1 and other letters must be read
  // and passed over, and Enter takes the default, which is No here.
  for (const Case& c : cases) {
    term.keys.assign(c.keys.begin(), c.keys.end());
    Screen shown;
    term.onRead = [&](const Screen& s) { shown = s; };
    EXPECT_EQ(AskYesNo(kit, "Delete [News] from Gazetron? Y/N", 1, 1, 0x0E, 'N'), c.yes);
    EXPECT_TRUE(term.keys.empty()) << "an answer came too early";
    // The question is followed by the default in brackets and two blanks, 38 characters in all.
    // The cursor waits on the second blank, in column 38.
    const std::string prompt = "Delete [News] from Gazetron? Y/N [N]  ";
    EXPECT_EQ(Row(shown, 1, 1, static_cast<int>(prompt.size())), prompt);
    EXPECT_EQ(shown.cursorCol, static_cast<int>(prompt.size()));
    EXPECT_EQ(shown.cursorRow, 1);
  }
}

// Once a read has ended the session, what is asked on the way out does not
// wait: a question is No even where its default is Yes, a message goes on.
TEST_F(PopupsTest, AfterTheSessionEndsQuestionsAreNoAndMessagesDoNotWait) {
  term.endSessionSignal = SIGHUP;
  EXPECT_FALSE(kit.SessionOver());
  // The session counts as over only after a read has thrown, so this read is needed before the
  // questions below.
  EXPECT_THROW(kit.ReadKey(), SessionEnded);
  EXPECT_TRUE(kit.SessionOver());
  // Two "y" keys would turn the answer into Yes if the question read them. Both must still be
  // queued at the end, which also shows that the message flushes nothing once the session is over.
  term.Push({KeyOfChar('y'), KeyOfChar('y')});  // never read
  EXPECT_FALSE(AskYesNo(kit, "GZT.DAT is in use by another Gazetron. Try again?", 1, 1, 0x0E, 'Y'));
  PressAnyKey(kit, "GZT.DAT holds 55 messages");
  EXPECT_EQ(term.keys.size(), 2u);
  EXPECT_EQ(term.beeps, 0);
  EXPECT_THROW(kit.ReadKey(), SessionEnded) << "a plain key wait still ends";
}

TEST_F(PopupsTest, AskMoreSetsStopOnlyOnEscAndPutsBackTheRow) {
  for (KeyWord k : {key::Esc, key::Enter, KeyOfChar(' ')}) {
    // Queued before the call, so this prompt accepts a key typed ahead, unlike PressAnyKey.
    term.Push(k);
    Screen shown;
    term.onRead = [&](const Screen& s) { shown = s; };
    EXPECT_EQ(AskMore(kit), k == key::Esc);
    EXPECT_EQ(Row(shown, 25, 1, 6), "-More-");
    EXPECT_TRUE(AllAttr(shown, 1, 25, 6, 25, 0x0F));
    EXPECT_EQ(test::ScreenDiff(kit.screen, start), "");
  }
}

TEST_F(PopupsTest, AskMoreOnATerminalOf24RowsStandsOnRow24) {
  // The screen in memory still has 25 rows, but the terminal shows only 24 of them. A prompt on
  // row 25 would be waiting unseen.
  term.rows = 24;
  term.Push(key::Enter);
  Screen shown;
  term.onRead = [&](const Screen& s) { shown = s; };
  EXPECT_FALSE(AskMore(kit));
  EXPECT_EQ(Row(shown, 24, 1, 6), "-More-");
  EXPECT_EQ(Row(shown, 25), Row(start, 25));
  EXPECT_EQ(test::ScreenDiff(kit.screen, start), "");
}

TEST_F(PopupsTest, ClearHelpLineBlanksTheWholeRowInBlack) {
  // This clears column 80 as well, where PressAnyKey stops at 79.
  ClearHelpLine(kit);
  EXPECT_EQ(Row(kit.screen, 1), std::string(80, ' '));
  EXPECT_TRUE(AllAttr(kit.screen, 1, 1, 80, 1, 0x00));
  term.Push('k');
  WaitKey(kit);
  EXPECT_TRUE(term.keys.empty());
}

}  // namespace
}  // namespace gzt
