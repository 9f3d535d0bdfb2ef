/*
 * Sets the kit's test clock to five fixed moments and compares the stamp made from each.
 */
#include "store/stamp.h"

#include "support/test_env.h"

namespace gzt {
namespace {

class StampTest : public test::KitTest {};

TEST_F(StampTest, IsDateAtTimeIn23Characters) {
  // Month and hour are padded with a blank, day, minute and second with a zero. Hour 0 must read
  // 12 am and hour 12 must read 12 pm.
  const std::pair<DateTime, const char*> cases[] = {
      {{1992, 1, 27, 9, 5, 3}, " 1/27/92 at  9:05:03 am"},
      {{1993, 3, 7, 20, 4, 9}, " 3/07/93 at  8:04:09 pm"},
      {{1991, 12, 20, 0, 0, 0}, "12/20/91 at 12:00:00 am"},
      {{2000, 10, 1, 12, 0, 0}, "10/01/00 at 12:00:00 pm"},
      {{2026, 12, 31, 23, 59, 59}, "12/31/26 at 11:59:59 pm"},
  };
  for (const auto& [when, stamp] : cases) {
    clock.now = when;
    const std::string s = MakeStamp(clock);
    EXPECT_EQ(s, stamp);
    EXPECT_EQ(s.size(), 23u);
  }
}

}  // namespace
}  // namespace gzt
