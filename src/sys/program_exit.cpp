#include "sys/program_exit.h"

#include <cstring>

namespace gzt {

void StopOnIoError(const std::string& what, const std::string& fileName, int err) {
  int code = (err >= 1 && err <= 255) ? err : 1;
  throw ProgramExit{code, {"I/O error " + std::to_string(code) + " " + what + " " + fileName + ": " +
                           std::strerror(err)}};
}

}  // namespace gzt
