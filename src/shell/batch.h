// The jobs the command line asks for, run without a terminal: rebuilding the
// bulletin files and rendering the ANSI bulletin as a PNG picture.
#pragma once
#include <cstdio>

#include "shell/command_line.h"

namespace gzt {

// Runs the job and returns its exit code; errors go to err, success prints nothing.
int RunBatch(const CommandLine& cl, std::FILE* err);

// How long a job or a session waits for another one's change of the news file.
constexpr int kNewsLockWaitMs = 2000;

}  // namespace gzt
