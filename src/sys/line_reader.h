// Reading a text file line by line, the one way every file of the program is
// read by lines: a line ends at CR, one LF directly after the CR belongs to
// that line end, a byte 0x1A or the physical end ends the file, and at most
// the first 255 characters of a line are taken (the rest of it is skipped).
// A file that may have been edited on the host (the news file) can also end
// a line with a bare LF.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sys/safe_open.h"

namespace gzt {

constexpr size_t kMaxLineTaken = 255;

// Which bytes end a line: CR (with one LF after it) only, or also a bare LF.
enum class LineEnds { Cr, CrOrLf };

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the file for reading; on failure returns false with errno in *err
  // and the reason in refusal(). Only a plain file of at most cap bytes is
  // read, through links of this user's own (sys/safe_open.h); bytes a file
  // grows by past its cap while it is read are not read.
  bool Open(const std::string& path, int* err, LineEnds ends = LineEnds::Cr, uint64_t cap = kNoSizeCap);
  // Why the last Open failed, naming the file.
  const std::string& refusal() const { return refusal_; }
  // Reads from a block of bytes already in memory instead of a file.
  void OpenBytes(std::string bytes, LineEnds ends = LineEnds::Cr);
  // True at the physical end or at a 0x1A byte (which is never consumed).
  bool AtEnd();
  // The next line without its end; empty once the file has ended.
  std::string ReadLine();
  // The same into a string whose storage is reused.
  void ReadLine(std::string& line);
  // Byte offset from the start of the file of the next byte not yet read:
  // after a ReadLine, the start of the following line, whatever the length
  // of the line just read and however it ended.
  uint64_t Position() const { return bufStart_ + pos_; }
  // Closes the file; returns false with errno in *err when the close fails.
  bool Close(int* err);

  const std::string& path() const { return path_; }

 private:
  int Peek();  // next byte, or -1 at the physical end
  void Advance() { ++pos_; }
  bool Fill();

  int fd_ = -1;
  std::string path_;
  std::string refusal_;
  uint64_t cap_ = kNoSizeCap;
  // The bytes being read: the last chunk read from the file, or the block
  // given to OpenBytes.
  const char* data_ = nullptr;
  size_t size_ = 0;
  std::unique_ptr<char[]> chunk_;  // the file's read buffer, made at the first read
  std::string bytes_;              // the block of OpenBytes
  size_t pos_ = 0;
  uint64_t bufStart_ = 0;  // file offset of data_[0]
  bool eof_ = false;
  bool memory_ = false;
  bool bareLf_ = false;
};

}  // namespace gzt
