#include "sys/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "sys/safe_open.h"

namespace gzt {

bool FileLock::Acquire(const std::string& path, int waitMs, Clock& clock) {
  Release();
  // Never a FIFO (the open would wait for a writer for good) nor through a
  // link of another user.
  OpenedFile opened = OpenForReading(path, kNoSizeCap);
  const int fd = opened.fd;
  if (fd < 0) {
    error_ = opened.err;
    refusal_ = opened.reason;
    return false;
  }
  constexpr int kStepMs = 20;
  for (int waited = 0;; waited += kStepMs) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      error_ = 0;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (waited >= waitMs) {
      errno = EWOULDBLOCK;
      break;
    }
    clock.DelayMs(kStepMs);
  }
  error_ = errno;
  ::close(fd);
  return false;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace gzt
