#pragma once
#include "kit/kit.h"

namespace gzt {

// The whole program on a kit: start-up, the command loop and the exit
// sequence. Returns the exit code (0 after Exit); fatal errors throw ProgramExit.
int RunGazetron(Kit& kit);

// The farewell line and its line end (LF, then CR).
constexpr const char* kFarewell = "Thanks for using Gazetron !\n\r";

}  // namespace gzt
