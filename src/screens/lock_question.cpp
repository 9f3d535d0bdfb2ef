/*
 * Tries for the lock in bounded waits and puts the question between tries, so the loop ends on
 * success, on the Sysop's no, or on another error.
 */
#include "screens/lock_question.h"

#include <cerrno>

#include "kit/popups.h"

namespace gzt {

bool LockNewsFile(Kit& kit, FileLock& lock, const std::string& newsName) {
  for (;;) {
    if (lock.Acquire(newsName, kNewsLockWaitMs, kit.clock())) return true;
    // True here comes without the lock: only EWOULDBLOCK, meaning another holder, leads to the
    // question.
    if (lock.errorNumber() != EWOULDBLOCK) return true;
    ClearHelpLine(kit);
    if (!AskYesNo(kit, newsName + " is in use by another Gazetron. Try again?", 1, 1, 0x0E, 'Y')) {
      ClearHelpLine(kit);
      return false;
    }
    ClearHelpLine(kit);
  }
}

}  // namespace gzt
