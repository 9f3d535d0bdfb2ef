// A terminal for jobs that run without one (cron, BBS events): nothing is
// shown, no key ever comes, delays do not wait.
#pragma once
#include "sys/clock.h"
#include "term/terminal.h"

namespace gzt {

class NullTerminal : public Terminal {
 public:
  void Present(const Screen&) override {}
  // Nobody can answer: the job ends as if the session had ended.
  KeyWord ReadKey() override { throw SessionEnded{0}; }
  bool KeyPressed() override { return false; }
  void Beep() override {}
};

class NullClock : public Clock {
 public:
  DateTime Now() override;
  void DelayMs(int) override {}
};

}  // namespace gzt
