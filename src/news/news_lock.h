// Taking turns with other Gazetron processes (a scheduled rebuild, another
// session) over the news file: every change of GZT.DAT and every rebuild
// holds an advisory lock on it.
#pragma once
#include <string>

#include "screen/file_lock.h"
#include "screen/kit.h"

namespace gzt {

// How long to wait for another process's change before asking the Sysop.
constexpr int kNewsLockWaitMs = 2000;

// Takes the lock on the news file; while another process holds it, asks on
// row 1 whether to try again. False only when the Sysop gives up. A file that
// cannot be opened is left to the operation itself to report.
bool LockNewsFile(Kit& kit, FileLock& lock, const std::string& newsName);

}  // namespace gzt
