/*
 * Fills date and time pictures from fixed moments and compares the text, covering padding, short
 * runs and the twelve-hour clock.
 */
#include "sys/date_picture.h"

#include <gtest/gtest.h>

namespace gzt {
namespace {

struct PictureCase {
  const char* picture;
  DateTime when;
  const char* expected;
};

TEST(DatePictureTest, RunsAreFilledRightAlignedAndPaddedByCase) {
  // Upper case pads with a blank and lower case with a zero: DD gives " 7" where mm gives "03". A
  // single d or m still shows 31 or 12 in full, but a single Y keeps only the year's last digit, 9
  // for 1999.
  const PictureCase cases[] = {
      {"MM/dd/yy", {1992, 1, 27, 9, 5, 3}, " 1/27/92"},
      {"mm/DD/yyyy", {1993, 3, 7, 0, 0, 0}, "03/ 7/1993"},
      {"yy", {2005, 1, 1, 0, 0, 0}, "05"},
      {"d.m.Y", {1999, 12, 31, 0, 0, 0}, "31.12.9"},
      {"Y-M", {2026, 7, 4, 0, 0, 0}, "6-7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDatePicture(c.picture, c.when), c.expected) << c.picture;
}

TEST(DatePictureTest, TimePicturesUseTheTwelveHourClockWithAnAmPmMark) {
  // Without the te mark the hour stays on the 24-hour clock, so 20:04 gives "20: 4".
  const PictureCase cases[] = {
      {"HH:mm:ss te", {1992, 1, 27, 9, 5, 3}, " 9:05:03 am"},
      {"HH:mm:ss te", {1992, 1, 27, 0, 0, 0}, "12:00:00 am"},
      {"HH:mm:ss te", {1992, 1, 27, 12, 30, 0}, "12:30:00 pm"},
      {"HH:mm:ss te", {1992, 1, 27, 23, 59, 59}, "11:59:59 pm"},
      {"hh:MM", {1992, 1, 27, 20, 4, 9}, "20: 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTimePicture(c.picture, c.when), c.expected) << c.picture;
}

}  // namespace
}  // namespace gzt
