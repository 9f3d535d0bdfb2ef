// An advisory lock (flock) on a file, so that a full-screen session and a
// scheduled rebuild in the same directory never write at the same time.
#pragma once
#include <string>

#include "sys/clock.h"

namespace gzt {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the exclusive lock on an existing file, trying again every few
  // milliseconds of the clock for up to waitMs while another process holds it.
  // False when it stayed busy or the file cannot be opened (errorNumber
  // tells which: EWOULDBLOCK means busy).
  bool Acquire(const std::string& path, int waitMs, Clock& clock);
  void Release();
  bool held() const { return fd_ >= 0; }
  int errorNumber() const { return error_; }
  // Why the file could not be opened, naming it.
  const std::string& refusal() const { return refusal_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string refusal_;
};

}  // namespace gzt
