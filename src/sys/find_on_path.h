#pragma once
#include <string>

namespace gzt {

struct FoundFile {
  bool found = false;
  std::string fullName;  // the candidate that exists, or the given name
};

// Looks for a file: the name itself (relative to the current directory),
// then the directory of the program's own executable, then each PATH entry.
// A candidate counts when it exists and is not a directory.
FoundFile FindOnPath(const std::string& name);

// True when the name is an existing entry that is not a directory.
bool IsExistingFile(const std::string& name);
// True when the name is an existing directory.
bool IsExistingDirectory(const std::string& name);

}  // namespace gzt
