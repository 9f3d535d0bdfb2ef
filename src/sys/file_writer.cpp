/*
 * Collects output in a 64 KiB buffer and hands it to the descriptor in whole blocks. Create and
 * Adopt both lead to the same state, an owned descriptor with an empty buffer, and Close must be
 * called to get the last bytes out, since the destructor closes without flushing.
 */
#include "sys/file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "sys/program_exit.h"

namespace gzt {

int WriteAll(int fd, const char* bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    // Taking zero as progress would repeat the same write forever.
    if (w == 0) return EIO;
    done += static_cast<size_t>(w);
  }
  return 0;
}

void WriteAllOrStop(int fd, const char* bytes, size_t n, const std::string& path) {
  if (const int err = WriteAll(fd, bytes, n)) StopOnIoError("writing", path, err);
}

FileWriter::~FileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileWriter::Create(const std::string& path, int* err) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (err) *err = errno;
    return false;
  }
  Adopt(fd, path);
  return true;
}

void FileWriter::Adopt(int fd, const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  path_ = path;
  // Not zero-filled: only the bytes put into it are ever written out.
  if (!buf_) buf_.reset(new char[kBufferSize]);
  used_ = 0;
}

void FileWriter::Flush() {
  if (used_ == 0) return;
  const size_t n = used_;
  // Emptied before the write, which may throw, so a later Flush cannot send these bytes again.
  used_ = 0;
  WriteAllOrStop(fd_, buf_.get(), n, path_);
}

void FileWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  int fd = fd_;
  // Cleared first: if the failed close throws, the destructor must not close the same number
  // again.
  fd_ = -1;
  if (::close(fd) != 0) StopOnIoError("closing", path_, errno);
}

}  // namespace gzt
