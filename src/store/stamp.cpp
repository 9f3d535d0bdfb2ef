/*
 * Builds a creation stamp from one clock reading, so date and time belong together.
 */
#include "store/stamp.h"

#include "sys/date_picture.h"

namespace gzt {

std::string MakeStamp(Clock& clock) {
  const DateTime now = clock.Now();
  return FormatDatePicture("MM/dd/yy", now) + " at " + FormatTimePicture("HH:mm:ss te", now);
}

}  // namespace gzt
