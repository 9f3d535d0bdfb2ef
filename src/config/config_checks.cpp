/*
 * Decides whether the output path and the two bulletin file names of a configuration can be used,
 * and words the complaint when one cannot. CheckOutputFiles and UsableConfig apply the same two
 * tests, so the values reported are the ones replaced by defaults. Neither changes the
 * configuration it is given, which lets a message quote the value as it was read.
 */
#include "config/config_checks.h"

#include "config/config_file.h"
#include "config/output_path.h"
#include "sys/printable.h"

namespace gzt {

namespace {

struct CheckedValue {
  int line;
  const char* what;
  const char* wrong;    // why the value cannot be used
  const char* onRow1;   // the same, short, and what the full-screen program uses instead
};
// The texts in brackets name the defaults in words, so they must change together with
// DefaultConfig. The first entry doubles as the fallback of CheckedValueOf.
constexpr CheckedValue kCheckedValues[] = {
    {kOutputPathLine, "output path", "is not an existing directory", "no such directory (the current one is used)"},
    {kAnsiFileNameLine, "ANSI file name", "is not a plain file name (no \"/\", not \".\" or \"..\")",
     "not a plain file name (GZT.ANS is used)"},
    {kAsciiFileNameLine, "ASCII file name", "is not a plain file name (no \"/\", not \".\" or \"..\")",
     "not a plain file name (GZT.ASC is used)"},
};

// Kept out of the table because it shares its line with the first entry and is chosen by the
// value's length.
constexpr CheckedValue kPathTooLong = {kOutputPathLine, "output path",
                                       "is longer than 255 characters with its final \"/\"",
                                       "longer than 255 characters (the current directory is used)"};

const CheckedValue& CheckedValueOf(const ConfigProblem& problem) {
  if (problem.line == kOutputPathLine && PathTooLong(problem.value)) return kPathTooLong;
  for (const auto& v : kCheckedValues)
    if (v.line == problem.line) return v;
  return kCheckedValues[0];
}

// Returns the cleaned path, or nothing if it fails; the code and message of the check are dropped.
std::optional<std::string> UsablePath(const std::string& path) {
  int code = 0;
  std::string message;
  // NUL is tested first, since a system call would see only the part before it.
  if (path.find('\0') != std::string::npos || !ValidateOutputPath(path, code, message)) return std::nullopt;
  return CleanOutputPath(path);
}

}  // namespace

// Refuses "../x" for its slash, while "..x" passes as an ordinary name.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// An empty result means all three values are usable; otherwise the problems come in line order.
std::vector<ConfigProblem> CheckOutputFiles(const NewsConfig& config) {
  std::vector<ConfigProblem> problems;
  if (!UsablePath(config.outputPath)) problems.push_back({kOutputPathLine, config.outputPath});
  if (!IsPlainFileName(config.ansiFileName)) problems.push_back({kAnsiFileNameLine, config.ansiFileName});
  if (!IsPlainFileName(config.asciiFileName)) problems.push_back({kAsciiFileNameLine, config.asciiFileName});
  return problems;
}

NewsConfig UsableConfig(const NewsConfig& config) {
  NewsConfig usable = config;
  const NewsConfig defaults = DefaultConfig();
  // The default is the current directory, or an empty string if that cannot be read or is too
  // long.
  usable.outputPath = UsablePath(config.outputPath).value_or(defaults.outputPath);
  if (!IsPlainFileName(config.ansiFileName)) usable.ansiFileName = defaults.ansiFileName;
  if (!IsPlainFileName(config.asciiFileName)) usable.asciiFileName = defaults.asciiFileName;
  return usable;
}

// The file name comes from the caller and is escaped like the value.
std::string ProblemText(const ConfigProblem& problem, const std::string& fileName) {
  const CheckedValue& v = CheckedValueOf(problem);
  return Printable(fileName) + " line " + std::to_string(problem.line) + ": " + v.what + " \"" +
         Printable(problem.value) + "\" " + v.wrong;
}

std::string ProblemOnRow1(const ConfigProblem& problem) {
  const CheckedValue& v = CheckedValueOf(problem);
  // The value last: a long one is cut at the screen's edge.
  return std::string(kConfigFileName) + " line " + std::to_string(problem.line) + ", " + v.onRow1 + ": \"" +
         Printable(problem.value) + "\"";
}

}  // namespace gzt
