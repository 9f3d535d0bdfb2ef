/*
 * Reads local time and sleeps through the C library.
 */
#include "sys/system_clock.h"

#include <cerrno>
#include <ctime>

namespace gzt {

DateTime SystemClock::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SystemClock::DelayMs(int ms) {
  if (ms <= 0) return;
  timespec req{ms / 1000, (ms % 1000) * 1000000L};
  // After a signal req holds the time left, so only that is slept.
  while (nanosleep(&req, &req) == -1 && errno == EINTR) {
  }
}

}  // namespace gzt
