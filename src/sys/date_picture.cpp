/*
 * Expands date and time pictures in one shared scanner, Format, which walks the picture from left
 * to right. The two public functions differ only in the value lookup they pass in and in the flag
 * that turns on the am/pm letters. A lookup answers -1 for a character that stands for no number,
 * and the scanner then copies that character as it is.
 */
#include "sys/date_picture.h"

#include <cctype>

namespace gzt {

namespace {

// The value of a picture letter (lower-cased), or -1 when the letter is no
// number of this kind of picture.
using ValueOf = int (*)(char letter, const DateTime& when, bool twelveHour);

int DateValue(char letter, const DateTime& when, bool) {
  switch (letter) {
    case 'm': return when.month;
    case 'd': return when.day;
    case 'y': return when.year;
    default: return -1;
  }
}

int TimeValue(char letter, const DateTime& when, bool twelveHour) {
  switch (letter) {
    case 'h':
      if (!twelveHour) return when.hour;
      // Both midnight and noon leave remainder 0 and show as 12; 13 gives 1.
      return when.hour % 12 == 0 ? 12 : when.hour % 12;
    case 'm': return when.minute;
    case 's': return when.second;
    default: return -1;
  }
}

// Width is a minimum unless keepLastDigits is set: 7 in width 2 with pad '0' gives "07", 123 stays
// "123", and 1992 with keepLastDigits gives "92".
std::string FillRun(int value, size_t width, char pad, bool keepLastDigits) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() > width) return keepLastDigits ? digits.substr(digits.size() - width) : digits;
  return std::string(width - digits.size(), pad) + digits;
}

std::string Format(const std::string& picture, const DateTime& when, ValueOf valueOf, bool timePicture) {
  // Settled before the scan, because the hour usually comes ahead of the "t" that changes it.
  const bool twelveHour = timePicture && picture.find('t') != std::string::npos;
  std::string out;
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Compared with c, not letter: an upper-case "T" or "E" falls through to the lookup and is
    // copied.
    if (timePicture && c == 't') {
      out += when.hour < 12 ? 'a' : 'p';
      ++i;
      continue;
    }
    if (timePicture && c == 'e') {
      out += 'm';
      ++i;
      continue;
    }
    const int value = valueOf(letter, when, twelveHour);
    if (value < 0) {
      out += c;
      ++i;
      continue;
    }
    // A run needs the same letter in the same case, so "Mm" is two runs of one.
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
    out += FillRun(value, run, upper ? ' ' : '0', !timePicture && letter == 'y');
    i += run;
  }
  return out;
}

}  // namespace

std::string FormatDatePicture(const std::string& picture, const DateTime& when) {
  return Format(picture, when, DateValue, false);
}

std::string FormatTimePicture(const std::string& picture, const DateTime& when) {
  return Format(picture, when, TimeValue, true);
}

}  // namespace gzt
