// Temporaries left behind by a process that was killed: the name of the file
// they belong to, a dot and six letters or digits (mkstemp's form). Each
// live one is held with an advisory lock (flock) by the process writing it,
// so one nobody holds is a leftover.
#pragma once
#include <string>

namespace gzt {

// Takes the lock that marks a temporary as in use; fd stays open while it is.
void HoldTemporary(int fd);

// Removes the leftovers of base (a path: "dir/GZT.ANS" or "gzt.cnf") that
// belong to this user, are plain files and nobody holds. Returns how many.
int RemoveUnheldTemporaries(const std::string& base);

}  // namespace gzt
