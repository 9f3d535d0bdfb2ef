// Writing a file through a buffer, every write and the close checked: an
// I/O failure stops the program through StopOnIoError, so nothing written
// here can fail unnoticed.
#pragma once
#include <cstring>
#include <memory>
#include <string>

namespace gzt {

// Writes all bytes to a descriptor, going on after short writes and
// interrupted ones: 0, or the errno value of the write that failed (EIO for
// one that took nothing).
int WriteAll(int fd, const char* bytes, size_t n);
inline int WriteAll(int fd, const std::string& bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

// The same, stopping the program on an error.
void WriteAllOrStop(int fd, const char* bytes, size_t n, const std::string& path);

class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Creates or empties the file; on failure returns false with errno in *err.
  bool Create(const std::string& path, int* err);
  // Takes over a descriptor already open for writing.
  void Adopt(int fd, const std::string& path);
  void Put(const std::string& bytes) { Put(bytes.data(), bytes.size()); }
  void Put(const char* bytes, size_t n) {
    if (n > kBufferSize - used_) {
      Flush();
      if (n > kBufferSize) {
        WriteAllOrStop(fd_, bytes, n, path_);
        return;
      }
    }
    std::memcpy(buf_.get() + used_, bytes, n);
    used_ += n;
  }
  void Put(char c) { Put(&c, 1); }
  // The line end of every text file the program writes.
  void EndLine() { Put("\r\n", 2); }
  void PutLine(const std::string& line) {
    Put(line);
    EndLine();
  }
  // Writes out the buffer.
  void Flush();
  // Flushes and closes.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  int fd_ = -1;
  std::string path_;
  std::unique_ptr<char[]> buf_;
  size_t used_ = 0;
};


}  // namespace gzt
