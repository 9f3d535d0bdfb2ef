#include "sys/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sys/program_exit.h"

namespace gzt {

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::Open(const std::string& path, int* err, LineEnds ends, uint64_t cap) {
  path_ = path;
  bareLf_ = ends == LineEnds::CrOrLf;
  cap_ = cap;
  OpenedFile opened = OpenForReading(path, cap);
  fd_ = opened.fd;
  refusal_ = opened.reason;
  if (fd_ < 0) {
    if (err) *err = opened.err;
    return false;
  }
  data_ = nullptr;
  size_ = 0;
  pos_ = 0;
  bufStart_ = 0;
  eof_ = false;
  memory_ = false;
  return true;
}

void LineReader::OpenBytes(std::string bytes, LineEnds ends) {
  bareLf_ = ends == LineEnds::CrOrLf;
  bytes_ = std::move(bytes);
  data_ = bytes_.data();
  size_ = bytes_.size();
  pos_ = 0;
  bufStart_ = 0;
  eof_ = true;
  memory_ = true;
}

// Called only once every byte of the last chunk has been read, so nothing
// is carried over: the next chunk replaces it.
bool LineReader::Fill() {
  if (eof_) return false;
  constexpr size_t kChunk = 64 * 1024;
  // Plain new, not a resized string: zero-filling 64 KiB that read() is about
  // to overwrite costs more than reading a whole news file.
  if (!chunk_) chunk_.reset(new char[kChunk]);
  bufStart_ += pos_;
  data_ = chunk_.get();
  size_ = 0;
  pos_ = 0;
  for (;;) {
    const uint64_t left = cap_ - std::min(cap_, bufStart_);
    ssize_t n = left == 0 ? 0 : ::read(fd_, chunk_.get(), static_cast<size_t>(std::min<uint64_t>(kChunk, left)));
    if (n < 0) {
      if (errno == EINTR) continue;
      StopOnIoError("reading", path_, errno);
    }
    size_ = static_cast<size_t>(n);
    if (n == 0) {
      eof_ = true;
      return false;
    }
    return true;
  }
}

int LineReader::Peek() {
  while (pos_ >= size_) {
    if (memory_ || !Fill()) return -1;
  }
  return static_cast<unsigned char>(data_[pos_]);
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
    const char* begin = data_ + pos_;
    const size_t avail = size_ - pos_;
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
    if (line.size() < kMaxLineTaken) line.append(begin, std::min(run, kMaxLineTaken - line.size()));
    pos_ += run;
    if (eof) return;
    if (!cr) continue;
    const bool wasCr = data_[pos_] == '\r';
    Advance();  // the CR, or a bare LF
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
