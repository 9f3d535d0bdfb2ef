// Formatting a date or a time by a picture. A run of picture letters is
// filled with its value right-aligned; a lower-case run pads with "0", an
// upper-case run with a blank. A value longer than its run is shown whole,
// except the year, whose run takes its last digits ("yy" of 1992 is "92"). Every other character of the picture is copied.
//   date pictures: m/M month, d/D day, y/Y year
//   time pictures: h/H hour, m/M minute, s/S second, t -> "a" or "p",
//                  e -> "m"; a picture holding "t" shows the hour on the
//                  12-hour clock (0 shows as 12), otherwise on the 24-hour one.
#pragma once
#include <string>

#include "sys/clock.h"

namespace gzt {

std::string FormatDatePicture(const std::string& picture, const DateTime& when);
std::string FormatTimePicture(const std::string& picture, const DateTime& when);

}  // namespace gzt
