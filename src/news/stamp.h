// The creation stamp of a new message: date " at " time, 23 characters.
#pragma once
#include <string>

#include "screen/kit.h"

namespace gzt {

std::string MakeStamp(Kit& kit);

}  // namespace gzt
