// A message's creation stamp as a moment, for the news feed: the stamp is
// free text, written by MakeStamp as "MM/dd/yy at HH:mm:ss am" in local time
// (month and hour padded with a blank, or with a zero in older files).
#pragma once
#include <ctime>
#include <string>

namespace gzt {

struct StampTime {
  int year = 0, month = 0, day = 0;  // four-digit year, 1-12, 1-31
  int hour = 0, minute = 0, second = 0;  // 0-23
};

// False for a stamp not in that form (a file made by hand). A two-digit
// year is 1969-1999 from 69 on and 2000-2068 below, as strptime's %y.
bool ParseStamp(const std::string& stamp, StampTime* out);

// The moment a local date and time stands for, by the zone's rules for that
// date (daylight saving time included).
std::time_t LocalMoment(const StampTime& t);

// The local moment in RFC 3339 with the machine's offset for that date
// ("1991-12-20T11:22:01-05:00").
std::string Rfc3339Local(const StampTime& t);
std::string Rfc3339Local(std::time_t moment);

}  // namespace gzt
