/*
 * Answers each request for the time from a temporary SystemClock.
 */
#include "term/null_terminal.h"

#include "sys/system_clock.h"

namespace gzt {

DateTime NullClock::Now() { return SystemClock().Now(); }

}  // namespace gzt
