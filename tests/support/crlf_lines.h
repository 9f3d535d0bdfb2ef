// A text's lines split at CR LF, the last one kept even when nothing ends it.
// Header-only: the editor's tests and its fuzz target (built by another
// compiler, without the test libraries) both read texts this way.
#pragma once
#include <string>
#include <vector>

namespace gzt {

inline std::vector<std::string> CrLfLines(const std::string& t) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += t[i];
    }
  }
  return lines;
}

}  // namespace gzt
