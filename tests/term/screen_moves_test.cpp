// The screen's record of what moved: the renderer's hints.
#include <gtest/gtest.h>

#include "term/screen.h"

namespace gzt {
namespace {

TEST(ScreenMovesTest, ScrollsRecordTheirMoveClippedAndTheRecordKeepsTheLatest) {
  Screen s;
  s.Scroll(0, 3, 90, 10, 2, 0x07);  // clipped to columns 1-80
  ASSERT_EQ(s.moveCount(), 1);
  const ScreenMove m = s.moves()[0];
  EXPECT_EQ(m.left, 1);
  EXPECT_EQ(m.right, kScreenWidth);
  EXPECT_EQ(m.top, 3);
  EXPECT_EQ(m.bottom, 10);
  EXPECT_EQ(m.rows, -2);
  EXPECT_EQ(m.cols, 0);
  EXPECT_EQ(m.generation, s.generation);
  // Scrolled by its whole height, a band is only cleared: nothing moved.
  s.Scroll(1, 3, 80, 10, 8, 0x07);
  s.NoteMove(5, 5, 4, 5, 1, 0);  // an empty rectangle
  s.NoteMove(5, 5, 9, 5, 0, 0);  // no move
  EXPECT_EQ(s.moveCount(), 1);
  EXPECT_EQ(s.movesLostAt(), 0u);
  // The oldest go first once the record is full, and the screen says so.
  for (int i = 0; i < Screen::kKeptMoves; ++i) s.NoteShift(1 + i % 25, 5, 60, 1);
  EXPECT_EQ(s.moveCount(), Screen::kKeptMoves);
  EXPECT_EQ(s.movesLostAt(), m.generation);
  EXPECT_EQ(s.moves()[0].cols, 1);
  EXPECT_EQ(s.moves()[Screen::kKeptMoves - 1].generation, s.generation);
}

}  // namespace
}  // namespace gzt
