// The editor tells the screen what it moved (the terminal may then move it
// too instead of having it drawn again): lines opened and joined, pages,
// characters typed and deleted inside a line, text scrolled sideways.
#include <gtest/gtest.h>

#include <vector>

#include "editor_fixture.h"

namespace gzt::test {
namespace {

class ScreenMovesTest : public EditorTest {
 protected:
  // The moves recorded between one screen shown and the next, per screen.
  std::vector<std::vector<ScreenMove>> framesMoves;
  void SetUp() override {
    EditorTest::SetUp();
    term.onPresent = [this](const Screen& s) {
      std::vector<ScreenMove> moves;
      for (int i = 0; i < s.moveCount(); ++i)
        if (s.moves()[i].generation > shownGeneration_) moves.push_back(s.moves()[i]);
      framesMoves.push_back(moves);
      shownGeneration_ = s.generation;
    };
  }

 private:
  uint64_t shownGeneration_ = 0;
};

std::string Lines(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) t += "line " + std::to_string(i) + " of the text\n";
  return L(t);
}

TEST_F(ScreenMovesTest, EachEditRecordsWhatMovedOnTheScreen) {
  struct Case {
    const char* name;
    int line, col;
    Keys keys;
    ScreenMove want;  // the move the last key's screen was told of
  } cases[] = {
      {"a character typed inside a line", 2, 3, {KeyOfChar('x')}, {kLeft + 2, kTop + 1, kRight, kTop + 1, 0, 1}},
      {"a character deleted before the cursor", 2, 3, {key::Backspace}, {kLeft + 1, kTop + 1, kRight, kTop + 1, 0, -1}},
      {"a character deleted at the cursor", 2, 3, {key::Del}, {kLeft + 2, kTop + 1, kRight, kTop + 1, 0, -1}},
      {"a line split inside", 2, 3, {key::Enter}, {kLeft, kTop + 2, kRight, kBottom, 1, 0}},
      {"a line split at its start", 2, 1, {key::Enter}, {kLeft, kTop + 1, kRight, kBottom, 1, 0}},
      {"a line joined to the one before", 3, 1, {key::Backspace}, {kLeft, kTop + 2, kRight, kBottom, -1, 0}},
      {"a page down", 1, 1, {key::PgDn}, {kLeft, kTop, kRight, kBottom, -(kBottom - kTop), 0}},
      {"a line down past the bottom", 1, 1, Keys(kBottom - kTop + 1, key::Down), {kLeft, kTop, kRight, kBottom, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    framesMoves.clear();
    Load(Lines(40));
    StartAt(c.line, c.col);
    EXPECT_EQ(Run(c.keys), EditCommand::Quit);
    // The screens: the first, one per key, then the one Esc leaves.
    ASSERT_GE(framesMoves.size(), c.keys.size() + 1);
    const std::vector<ScreenMove>& moves = framesMoves[c.keys.size()];
    ASSERT_EQ(moves.size(), 1u);
    const ScreenMove& m = moves[0];
    EXPECT_EQ(m.left, c.want.left);
    EXPECT_EQ(m.top, c.want.top);
    EXPECT_EQ(m.right, c.want.right);
    EXPECT_EQ(m.bottom, c.want.bottom);
    EXPECT_EQ(m.rows, c.want.rows);
    EXPECT_EQ(m.cols, c.want.cols);
  }
}

// Typing past the window's right edge scrolls all of its text sideways.
TEST_F(ScreenMovesTest, TextScrolledSidewaysIsOneMoveOfTheArea) {
  Options o;
  o.wordWrap = false;
  Load(L(S(90, 'a') + "\nb\n"), o);
  StartAt(1, kRight - kLeft + 1);
  EXPECT_EQ(Run({key::Right, key::Right}), EditCommand::Quit);
  ASSERT_GE(framesMoves.size(), 3u);
  ASSERT_EQ(framesMoves[1].size(), 1u);
  EXPECT_EQ(framesMoves[1][0].cols, -1);
  EXPECT_EQ(framesMoves[1][0].rows, 0);
  EXPECT_EQ(framesMoves[1][0].top, kTop);
  EXPECT_EQ(framesMoves[1][0].bottom, kBottom);
}

}  // namespace
}  // namespace gzt::test
