/*
 * Turns a stamp's text into checked date fields, those fields into a time_t by the local zone's
 * rules, and a time_t into RFC 3339 text. ParseStamp walks the stamp with one index that Number
 * and Literal move forward, and it fills the caller's struct only after the last check has passed.
 */
#include "bulletin/feed_time.h"

#include <cctype>
#include <cstdio>

namespace gzt {

namespace {

// A number of at most `digits` digits at s[*i]; a two-digit field may have a
// blank in place of its leading zero.
bool Number(const std::string& s, size_t* i, int digits, int* value) {
  int n = 0, seen = 0;
  while (*i < s.size() && seen < digits) {
    const char c = s[*i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      n = n * 10 + (c - '0');
      ++seen;
    } else if (c == ' ' && seen == 0 && digits == 2) {
      // a blank in place of a leading zero
    } else {
      break;
    }
    ++*i;
  }
  *value = n;
  // Blanks do not count as digits, so a field of blanks alone fails here.
  return seen > 0;
}

// Only the input is lowered, so `text` must be lower case. A mismatch leaves *i after the
// characters that did match; a caller trying an alternative must put it back first.
bool Literal(const std::string& s, size_t* i, const char* text) {
  for (const char* p = text; *p; ++p, ++*i)
    if (*i >= s.size() || std::tolower(static_cast<unsigned char>(s[*i])) != *p) return false;
  return true;
}

std::string Format(const std::tm& local) {
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset = local.tm_gmtoff;
  // The sign is split off before dividing: -12600 seconds gives 210 minutes and so "-03:30".
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[48];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return std::string(when) + zone;
}

}  // namespace

bool ParseStamp(const std::string& stamp, StampTime* out) {
  size_t i = 0;
  StampTime t;
  int yy = 0, hour12 = 0;
  if (!Number(stamp, &i, 2, &t.month) || !Literal(stamp, &i, "/") || !Number(stamp, &i, 2, &t.day) ||
      !Literal(stamp, &i, "/") || !Number(stamp, &i, 2, &yy) || !Literal(stamp, &i, " at ") ||
      !Number(stamp, &i, 2, &hour12) || !Literal(stamp, &i, ":") || !Number(stamp, &i, 2, &t.minute) ||
      !Literal(stamp, &i, ":") || !Number(stamp, &i, 2, &t.second) || !Literal(stamp, &i, " "))
    return false;
  const size_t half = i;
  const bool pm = Literal(stamp, &i, "pm");
  if (!pm) {
    i = half;
    if (!Literal(stamp, &i, "am")) return false;
  }
  while (i < stamp.size() && stamp[i] == ' ') ++i;
  if (i != stamp.size()) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first because it indexes kDays.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1] || hour12 < 1 || hour12 > 12 ||
      t.minute > 59 || t.second > 59)
    return false;
  t.year = yy >= 69 ? 1900 + yy : 2000 + yy;
  if (t.month == 2 && t.day == 29 && !(t.year % 4 == 0 && (t.year % 100 != 0 || t.year % 400 == 0))) return false;
  // 12 counts as 0 before the half day is added: 12 am gives 0, 12 pm gives 12, 1 pm gives 13.
  t.hour = hour12 % 12 + (pm ? 12 : 0);
  *out = t;
  return true;
}

std::time_t LocalMoment(const StampTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;  // whatever the zone's rules say for that date
  return std::mktime(&tm);
}

// Goes through the moment because the offset in force on that date is known only once localtime_r
// has filled tm_gmtoff.
std::string Rfc3339Local(const StampTime& t) { return Rfc3339Local(LocalMoment(t)); }

std::string Rfc3339Local(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return Format(local);
}

}  // namespace gzt
