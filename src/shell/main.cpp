// Gazetron: news bulletins for a BBS.
#include <cstdio>
#include <exception>
#include <string>

#include "screen/kit.h"
#include "screen/ncurses_terminal.h"
#include "screen/program_exit.h"
#include "screen/system_clock.h"
#include "shell/shell.h"

int main() {
  using namespace gzt;
  std::string whyNot;
  auto terminal = NcursesTerminal::Start(&whyNot);
  if (!terminal) {
    std::fprintf(stderr, "gazetron: %s\n", whyNot.c_str());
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
  } catch (const std::exception& e) {
    // Never leave the terminal in curses mode, whatever went wrong.
    terminal->Stop();
    std::fprintf(stderr, "gazetron: internal error: %s\n", e.what());
    return 70;
  }
  terminal->Stop();
  for (const auto& l : lines) std::fputs((l + "\r\n").c_str(), stdout);
  if (code == 0 && lines.empty()) std::fputs(kFarewell, stdout);
  std::fflush(stdout);
  return code;
}
