// Gazetron: news bulletins for a BBS.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "kit/kit.h"
#include "term/terminfo_terminal.h"
#include "sys/printable.h"
#include "sys/program_exit.h"
#include "sys/system_clock.h"
#include "shell/batch.h"
#include "shell/command_line.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  using namespace gzt;
  // Over a file size limit, a write must fail with EFBIG and be reported,
  // not kill the program halfway through a file.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine cl = ParseCommandLine(argc, argv);
  switch (cl.mode) {
    case RunMode::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case RunMode::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case RunMode::UsageError:
      std::fprintf(stderr, "gazetron: %s\n%s", Printable(cl.error).c_str(), TryHelpText().c_str());
      return kExitUsage;
    case RunMode::Batch:
    case RunMode::Interactive:
      break;
  }
  // Before anything is looked for: every file is found and made there.
  std::string whyNot;
  if (!EnterDirectories(cl, &whyNot)) {
    std::fprintf(stderr, "gazetron: %s\n", Printable(whyNot).c_str());
    return kExitNoInput;
  }
  if (cl.mode == RunMode::Batch) {
    try {
      return RunBatch(cl, stderr);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "gazetron: internal error: %s\n", Printable(e.what()).c_str());
      return 70;
    }
  }
  auto terminal = TerminfoTerminal::Start(&whyNot);
  if (!terminal) {
    // The reason quotes TERM, which may hold any byte.
    std::fprintf(stderr, "gazetron: %s\n", Printable(whyNot).c_str());
    return 1;
  }
  SystemClock clock;
  Kit kit(*terminal, clock);
  int code = 0;
  std::vector<std::string> lines;
  try {
    code = RunGazetron(kit);
  } catch (const ProgramExit& e) {
    code = e.code;
    lines = e.lines;
  } catch (const SessionEnded& e) {
    // The shell ends a session as Exit does; one that ends past its reach
    // still restores the terminal.
    code = 128 + e.signal;
  } catch (const std::exception& e) {
    // Never leave the terminal in curses mode, whatever went wrong.
    terminal->Stop();
    std::fprintf(stderr, "gazetron: internal error: %s\n", Printable(e.what()).c_str());
    return 70;
  }
  terminal->Stop();
  // The lines may name files from gzt.cnf: no control byte goes out raw.
  for (const auto& l : lines) std::fputs((Printable(l) + "\r\n").c_str(), stdout);
  if (code == 0 && lines.empty()) std::fputs(kFarewell, stdout);
  std::fflush(stdout);
  return code;
}
