#include "screen/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "screen/program_exit.h"

namespace gzt {

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::Open(const std::string& path, int* err) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    if (err) *err = errno;
    return false;
  }
  buf_.clear();
  pos_ = 0;
  bufStart_ = 0;
  eof_ = false;
  memory_ = false;
  return true;
}

void LineReader::OpenBytes(std::string bytes) {
  buf_ = std::move(bytes);
  pos_ = 0;
  bufStart_ = 0;
  eof_ = true;
  memory_ = true;
}

bool LineReader::Fill() {
  if (eof_) return false;
  char chunk[8192];
  for (;;) {
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      StopOnIoError("reading", path_, errno);
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    buf_.erase(0, pos_);
    bufStart_ += pos_;
    pos_ = 0;
    buf_.append(chunk, static_cast<size_t>(n));
    return true;
  }
}

int LineReader::Peek() {
  while (pos_ >= buf_.size()) {
    if (memory_ || !Fill()) return -1;
  }
  return static_cast<unsigned char>(buf_[pos_]);
}

bool LineReader::AtEnd() {
  int c = Peek();
  return c < 0 || c == 0x1A;
}

std::string LineReader::ReadLine() {
  std::string line;
  for (;;) {
    if (Peek() < 0) return line;
    // Take the run of ordinary bytes up to the next CR or 0x1A in one piece.
    const char* begin = buf_.data() + pos_;
    const char* end = buf_.data() + buf_.size();
    const char* stop = begin;
    while (stop != end && *stop != '\r' && *stop != '\x1a') ++stop;
    const size_t run = static_cast<size_t>(stop - begin);
    if (line.size() < kMaxLineTaken) line.append(begin, std::min(run, kMaxLineTaken - line.size()));
    pos_ += run;
    if (stop == end) continue;
    if (*stop == '\x1a') return line;
    Advance();  // the CR
    if (Peek() == '\n') Advance();
    return line;
  }
}

bool LineReader::Close(int* err) {
  if (fd_ < 0) return true;
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) {
    if (err) *err = errno;
    return false;
  }
  return true;
}

}  // namespace gzt
