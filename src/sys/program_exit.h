// Ending the program: thrown where the program must stop, caught only in
// main, which restores the terminal, prints the lines (each followed by
// CR LF) and returns the code.
#pragma once
#include <string>
#include <vector>

namespace gzt {

struct ProgramExit {
  int code = 1;
  std::vector<std::string> lines;
};

// An I/O failure on an open file: stops with the errno value (1-255) as the
// exit code and a short report naming the operation and the file.
[[noreturn]] void StopOnIoError(const std::string& what, const std::string& fileName, int err);

// The program's own message with what failed on which file and the system's
// reason after it: "<message>: cannot <doing> <file>: <strerror(err)>".
std::string FileErrorText(const std::string& message, const std::string& doing, const std::string& fileName, int err);

// A file name of the current directory as a full path, for messages: the
// Sysop may not know where the program was started.
std::string InCurrentDirectory(const std::string& name);

}  // namespace gzt
