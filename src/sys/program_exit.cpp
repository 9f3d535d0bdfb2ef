/*
 * Builds the texts and exit codes for failures; only StopOnIoError throws, while the other
 * functions return strings.
 */
#include "sys/program_exit.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace gzt {

void StopOnIoError(const std::string& what, const std::string& fileName, int err) {
  // An exit status holds 8 bits, and 0 would mean success, so values outside 1-255 become 1; the
  // text still describes the original err.
  int code = (err >= 1 && err <= 255) ? err : 1;
  throw ProgramExit{code, {"I/O error " + std::to_string(code) + " " + what + " " + fileName + ": " +
                           std::strerror(err)}};
}

std::string FileErrorText(const std::string& message, const std::string& doing, const std::string& fileName,
                          int err) {
  return message + ": cannot " + doing + " " + fileName + ": " + std::strerror(err);
}

std::string InCurrentDirectory(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  char buf[PATH_MAX];
  // Without a current directory to name, the bare name still serves the message.
  if (!::getcwd(buf, sizeof buf)) return name;
  std::string dir = buf;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + name;
}

}  // namespace gzt
