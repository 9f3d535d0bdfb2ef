/*
 * Answers a request for the time from the system clock.
 */
#include "screen/null_terminal.h"

#include "screen/system_clock.h"

namespace gzt {

DateTime NullClock::Now() { return SystemClock().Now(); }

}  // namespace gzt
