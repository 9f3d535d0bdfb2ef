// Formatting a date or a time by a picture. A run of picture letters is
// filled with its value right-aligned (a value longer than the run keeps its
// last digits); a lower-case run pads with "0", an upper-case run with a
// blank. Every other character of the picture is copied.
//   date pictures: m/M month, d/D day, y/Y year
//   time pictures: h/H hour, m/M minute, s/S second, t -> "a" or "p",
//                  e -> "m"; a picture holding "t" shows the hour on the
//                  12-hour clock (0 shows as 12), otherwise on the 24-hour one.
#pragma once
#include <string>

#include "screen/terminal.h"

namespace gzt {

std::string FormatDatePicture(const std::string& picture, const DateTime& when);
std::string FormatTimePicture(const std::string& picture, const DateTime& when);

}  // namespace gzt
