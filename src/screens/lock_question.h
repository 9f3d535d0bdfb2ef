// Taking turns with other Gazetron processes (a scheduled rebuild, another
// session) over the news file: every change of GZT.DAT and every rebuild
// holds an advisory lock on it. This is the commands' side of it: the
// question on row 1 when the other process takes long.
#pragma once
#include <string>

#include "store/news_file.h"
#include "sys/file_lock.h"
#include "kit/kit.h"

namespace gzt {

// Takes the lock on the news file; while another process holds it, asks on
// row 1 whether to try again. False only when the Sysop gives up. A file that
// cannot be opened is left to the operation itself to report.
bool LockNewsFile(Kit& kit, FileLock& lock, const std::string& newsName);

}  // namespace gzt
