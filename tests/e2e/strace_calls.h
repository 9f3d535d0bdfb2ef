// The file-changing system calls of a run, as strace records them: for the
// sweeps that kill a run at each such call in turn.
#pragma once
#include <map>
#include <string>

namespace gzt::e2e {

// Every call that creates, writes, flushes, renames, truncates or removes a
// file (openat included: it creates the temporaries), as strace's -e trace=.
std::string FileCallList();

// Whether strace can trace here (installed, and ptrace allowed).
bool StraceWorks();

// How often each call stands in an strace -f log.
std::map<std::string, int> CountCalls(const std::string& log);

}  // namespace gzt::e2e
