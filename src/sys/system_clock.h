#pragma once
#include "sys/clock.h"

namespace gzt {

// The real clock: local time, and delays that sleep.
class SystemClock : public Clock {
 public:
  DateTime Now() override;
  void DelayMs(int ms) override;
};

}  // namespace gzt
