// The values of gzt.cnf that decide where the program writes, checked where
// they are used: a hand-edited file must not send a bulletin outside the
// output directory.
#pragma once
#include <string>
#include <vector>

#include "config/news_config.h"

namespace gzt {

// A value of the file that cannot be used as it stands.
struct ConfigProblem {
  int line;           // its line in gzt.cnf: 3 output path, 4 ANSI, 5 ASCII file name
  std::string value;  // as read
};

constexpr int kOutputPathLine = 3;
constexpr int kAnsiFileNameLine = 4;
constexpr int kAsciiFileNameLine = 5;

// A plain file name: not empty, no '/' (nor NUL), not "." or "..".
bool IsPlainFileName(const std::string& name);

// The output path (through the Setup form's check) and the two file names.
std::vector<ConfigProblem> CheckOutputFiles(const NewsConfig& config);

// The configuration as the output files are written and read with it: the
// output path as Setup would store it, and each value that fails its check
// replaced by its default.
NewsConfig UsableConfig(const NewsConfig& config);

// "<fileName> line 4: ANSI file name "../x" is not a plain file name (...)",
// the value with its control bytes escaped.
std::string ProblemText(const ConfigProblem& problem, const std::string& fileName);

// The problem as row 1 shows it at start: the line, what the full-screen
// program uses instead, and the value.
std::string ProblemOnRow1(const ConfigProblem& problem);

}  // namespace gzt
