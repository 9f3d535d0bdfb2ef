// The command line: none starts the full-screen program; the options run
// one job without a terminal, for cron and the BBS's event scheduler.
#pragma once
#include <string>
#include <vector>

namespace gzt {

enum class RunMode { Interactive, Batch, Help, Version, UsageError };

struct CommandLine {
  RunMode mode = RunMode::Interactive;
  bool rebuild = false;   // --rebuild (-r) center|left
  bool center = false;
  std::string pngFile;    // --png (-p) FILE
  int pageLength = -1;    // --fit-pages (-f) ROWS with --rebuild; -1: as gzt.cnf has it
  // Publishing: UTF-8 copies of the bulletins (with --rebuild), the web page
  // and the news feed.
  bool utf8 = false;           // --utf8, or a name given below
  std::string utf8AnsiFile;    // --utf8-ansi FILE (default: the ANSI bulletin's name + ".utf8")
  std::string utf8AsciiFile;   // --utf8-ascii FILE
  std::string htmlFile;        // --html FILE
  std::string atomFile;        // --atom FILE
  std::string siteUrl;         // --site-url URL, for the feed's links and ids
  // --directory (-C) DIR, each relative to the one before, as make and git
  // take them: where the program and the jobs work.
  std::vector<std::string> directories;
  std::string error;      // for UsageError: one line, without "gazetron: "
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
// The help text (--help).
std::string UsageText();
// The line after a usage error's one-line reason.
std::string TryHelpText();
std::string VersionText();

// Changes to the directories of -C in turn. False, with the one-line reason
// (without "gazetron: "), when one of them cannot be entered.
bool EnterDirectories(const CommandLine& cl, std::string* why);

// Exit codes of the batch jobs (as in sysexits.h).
constexpr int kExitUsage = 64;
constexpr int kExitDataError = 65;
constexpr int kExitNoInput = 66;
constexpr int kExitCannotCreate = 73;
constexpr int kExitBusy = 75;
constexpr int kExitConfig = 78;
// A published copy that cannot be written, each its own code so a job can
// tell which one failed while the bulletins were done.
constexpr int kExitWebPage = 80;
constexpr int kExitFeed = 81;
constexpr int kExitUtf8Copies = 82;

}  // namespace gzt
