// The jobs the command line asks for, run without a terminal: rebuilding the
// bulletin files and rendering the ANSI bulletin as a PNG picture.
#pragma once
#include <cstdio>

#include "store/news_file.h"
#include "shell/command_line.h"

namespace gzt {

// --png without its renderer (libansilove not installed, or left out of the
// build), as sysexits.h's EX_UNAVAILABLE.
constexpr int kExitUnavailable = 69;

// Runs the job and returns its exit code; errors go to err, success prints nothing.
int RunBatch(const CommandLine& cl, std::FILE* err);

}  // namespace gzt
