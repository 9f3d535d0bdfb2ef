/*
 * Reads text line by line from a file or from bytes in memory, both through one buffer that Peek
 * refills when it is used up. A line ends at CR, CR LF or, if asked for, a bare LF, and byte 0x1A
 * ends the text as in DOS files.
 */
#include "screen/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "screen/program_exit.h"

namespace gzt {

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::Open(const std::string& path, int* err, LineEnds ends) {
  path_ = path;
  bareLf_ = ends == LineEnds::CrOrLf;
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

void LineReader::OpenBytes(std::string bytes, LineEnds ends) {
  bareLf_ = ends == LineEnds::CrOrLf;
  buf_ = std::move(bytes);
  pos_ = 0;
  bufStart_ = 0;
  eof_ = true;
  memory_ = true;
}

bool LineReader::Fill() {
  if (eof_) return false;
  constexpr size_t kChunk = 64 * 1024;
  buf_.erase(0, pos_);
  // Counts the bytes dropped from the front, so bufStart_ + pos_ remains the file offset of the
  // next byte.
  bufStart_ += pos_;
  pos_ = 0;
  const size_t kept = buf_.size();
  buf_.resize(kept + kChunk);
  for (;;) {
    ssize_t n = ::read(fd_, &buf_[kept], kChunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      buf_.resize(kept);
      StopOnIoError("reading", path_, errno);
    }
    buf_.resize(kept + static_cast<size_t>(n));
    if (n == 0) {
      eof_ = true;
      return false;
    }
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
  ReadLine(line);
  return line;
}

void LineReader::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    if (Peek() < 0) return;
    // Take the run of ordinary bytes up to the next line end or 0x1A in one piece.
    const char* begin = buf_.data() + pos_;
    const size_t avail = buf_.size() - pos_;
    const void* cr = std::memchr(begin, '\r', avail);
    size_t upTo = cr ? static_cast<size_t>(static_cast<const char*>(cr) - begin) : avail;
    if (bareLf_) {
      if (const void* lf = std::memchr(begin, '\n', upTo)) {
        upTo = static_cast<size_t>(static_cast<const char*>(lf) - begin);
        cr = lf;
      }
    }
    const void* eof = std::memchr(begin, '\x1a', upTo);
    const size_t run = eof ? static_cast<size_t>(static_cast<const char*>(eof) - begin) : upTo;
    // What exceeds kMaxLineTaken is left out, but pos_ still passes over it, so the next call
    // starts at the next line.
    if (line.size() < kMaxLineTaken) line.append(begin, std::min(run, kMaxLineTaken - line.size()));
    pos_ += run;
    // The 0x1A is not consumed: AtEnd stays true and further reads give empty lines.
    if (eof) return;
    // No line end in the buffer yet: Peek fetches more and the same line goes on.
    if (!cr) continue;
    const bool wasCr = buf_[pos_] == '\r';
    Advance();  // the CR, or a bare LF
    // Peek may refill here, so a CR LF split between two chunks still counts as one line end.
    if (wasCr && Peek() == '\n') Advance();
    return;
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
