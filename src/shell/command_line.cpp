#include "shell/command_line.h"

namespace gzt {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  auto fail = [&cl](const std::string& why) {
    cl.mode = RunMode::UsageError;
    cl.error = why;
    return cl;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      cl.mode = RunMode::Help;
      return cl;
    }
    if (arg == "--version") {
      cl.mode = RunMode::Version;
      return cl;
    }
    if (arg == "--rebuild") {
      if (i + 1 >= argc) return fail("--rebuild needs center or left");
      const std::string how = argv[++i];
      if (how != "center" && how != "left") return fail("--rebuild takes center or left, not '" + how + "'");
      if (cl.rebuild) return fail("--rebuild given twice");
      cl.rebuild = true;
      cl.center = how == "center";
    } else if (arg == "--png") {
      if (i + 1 >= argc || std::string(argv[i + 1]).empty()) return fail("--png needs a file name");
      if (!cl.pngFile.empty()) return fail("--png given twice");
      cl.pngFile = argv[++i];
    } else {
      return fail("unknown argument '" + arg + "'");
    }
  }
  if (cl.rebuild || !cl.pngFile.empty()) cl.mode = RunMode::Batch;
  return cl;
}

std::string UsageText() {
  return "Usage: gazetron                  the full-screen program\n"
         "       gazetron --rebuild center|left [--png FILE]\n"
         "       gazetron --png FILE [--rebuild center|left]\n"
         "       gazetron --help | --version\n"
         "\n"
         "  --rebuild center|left  write both bulletin files from GZT.DAT and gzt.cnf,\n"
         "                         message text centred or left-justified; needs no terminal\n"
         "  --png FILE             render the ANSI bulletin to a PNG picture (after the\n"
         "                         rebuild, when both are given)\n"
         "\n"
         "Exit codes: 0 done, 64 usage, 65 bad data, 66 missing input,\n"
         "73 cannot create output, 75 busy (another Gazetron is changing the files).\n";
}

std::string VersionText() { return std::string("gazetron ") + GAZETRON_VERSION + "\n"; }

}  // namespace gzt
