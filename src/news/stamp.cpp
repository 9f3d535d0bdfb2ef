/*
 * Reads the clock once, so a stamp's date and time agree even at midnight.
 */
#include "news/stamp.h"

#include "screen/date_picture.h"

namespace gzt {

std::string MakeStamp(Kit& kit) {
  const DateTime now = kit.Now();
  return FormatDatePicture("MM/dd/yy", now) + " at " + FormatTimePicture("HH:mm:ss te", now);
}

}  // namespace gzt
