// The command line: none starts the full-screen program; the options run
// one job without a terminal, for cron and the BBS's event scheduler.
#pragma once
#include <string>

namespace gzt {

enum class RunMode { Interactive, Batch, Help, Version, UsageError };

struct CommandLine {
  RunMode mode = RunMode::Interactive;
  bool rebuild = false;   // --rebuild (-r) center|left
  bool center = false;
  std::string pngFile;    // --png (-p) FILE
  int pageLength = -1;    // --fit-pages (-f) ROWS with --rebuild; -1: as gzt.cnf has it
  std::string error;      // for UsageError: one line, without "gazetron: "
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
// The help text (--help).
std::string UsageText();
// The line after a usage error's one-line reason.
std::string TryHelpText();
std::string VersionText();

// Exit codes of the batch jobs (as in sysexits.h).
constexpr int kExitUsage = 64;
constexpr int kExitDataError = 65;
constexpr int kExitNoInput = 66;
constexpr int kExitCannotCreate = 73;
constexpr int kExitBusy = 75;
constexpr int kExitConfig = 78;

}  // namespace gzt
