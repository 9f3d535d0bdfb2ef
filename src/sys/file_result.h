// What an operation of the news store or the bulletin builder came to, for
// the command that shows it: its outcome and, for a failure, the file it
// concerns, the system's error number (0 when the system reported none) and
// the text to show for it. The caller decides what the Sysop or a job sees.
#pragma once
#include <string>

namespace gzt {

template <typename Outcome>
struct FileResult {
  Outcome outcome{};
  std::string file;
  int error = 0;
  std::string reason;
};

}  // namespace gzt
