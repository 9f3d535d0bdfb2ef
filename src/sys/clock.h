// The time service: the local date and time (for message stamps) and delays.
// The real one is SystemClock; tests use a settable clock whose delays
// return at once.
#pragma once

namespace gzt {

struct DateTime {
  int year = 1992, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  virtual void DelayMs(int ms) = 0;
};

}  // namespace gzt
