// The creation stamp of a new message: date " at " time, 23 characters.
#pragma once
#include <string>

#include "sys/clock.h"

namespace gzt {

std::string MakeStamp(Clock& clock);

}  // namespace gzt
