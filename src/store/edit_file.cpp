#include "store/edit_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "store/news_file.h"
#include "store/news_journal.h"
#include "sys/file_place.h"
#include "sys/file_writer.h"
#include "sys/stale_temporaries.h"

namespace gzt {

namespace {

constexpr char kEndOfText = 0x1A;
constexpr char kPrefix[] = "GZT{E}.";
// Room reserved for a save: GZT{R}. and six letters, empty until used.
constexpr char kReservePrefix[] = "GZT{R}.";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kUniqueLength = 6;
constexpr char kHeading[] = "Gazetron saved text\r\n";
// The last line: "end", a blank and the position of the text's 0x1A, so the
// description is found whatever the text holds (a 0x1A typed with ^P and
// bytes shaped like a description). Files of the release before it end in
// "end" alone.
constexpr char kEnd[] = "end";
constexpr char kOldEnd[] = "end\r\n";

// A field: its name, "=", its length in bytes, ":", the bytes, CR LF. The
// length makes any byte safe in a headline (^P types control characters).
void PutField(std::string& out, const char* name, const std::string& value) {
  out += name;
  out += '=';
  out += std::to_string(value.size());
  out += ':';
  out += value;
  out += "\r\n";
}

std::string EndLine(size_t textLength) { return std::string(kEnd) + " " + std::to_string(textLength) + "\r\n"; }

struct Cursor {
  const std::string& s;
  size_t at;
  bool Take(const std::string& literal) {
    if (s.compare(at, literal.size(), literal) != 0) return false;
    at += literal.size();
    return true;
  }
  bool Field(const char* name, std::string& value) {
    if (!Take(std::string(name) + "=")) return false;
    size_t length = 0, digits = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && digits < 6) {
      length = length * 10 + static_cast<size_t>(s[at++] - '0');
      ++digits;
    }
    if (digits == 0 || !Take(":") || s.size() - at < length) return false;
    value = s.substr(at, length);
    at += length;
    return Take("\r\n");
  }
};

// The description after the text's 0x1A at position end; true when it runs
// whole to the end of the file.
bool ParseTrailer(const std::string& bytes, size_t end, const std::string& endLine, SavedText& out) {
  Cursor c{bytes, end + 1};
  SavedText t;
  // The text is copied only once the description parses: a text of many
  // 0x1A bytes is tried at each, and copying it at each would take time
  // growing with the square of its size.
  if (!c.Take(kHeading) || !c.Field("headline", t.headline)) return false;
  if (c.Take("for=edit\r\n")) {
    t.purpose.edit = true;
  } else if (!c.Take("for=new\r\n")) {
    return false;
  }
  if (!c.Field("stamp", t.purpose.stamp) || !c.Field("was", t.purpose.oldHeadline)) return false;
  std::string oldText;
  if (c.Field("text", oldText)) t.purpose.oldText = std::move(oldText);
  if (!c.Take(endLine) || c.at != bytes.size()) return false;
  t.text = bytes.substr(0, end);
  out = std::move(t);
  return true;
}

// The new directory entry must reach the disk too, or a power cut could
// leave the flushed file without a name.
void FlushDirectory(const std::string& path) { SyncDirectoryOf(path); }

bool IsSavedTextName(const char* name) {
  if (std::strncmp(name, kPrefix, kPrefixLength) != 0 || std::strlen(name) != kPrefixLength + kUniqueLength)
    return false;
  for (size_t i = kPrefixLength; i < kPrefixLength + kUniqueLength; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

std::string SavedTextBytes(const SavedText& t) {
  std::string out = t.text;
  out += kEndOfText;
  out += kHeading;
  PutField(out, "headline", t.headline);
  out += t.purpose.edit ? "for=edit\r\n" : "for=new\r\n";
  PutField(out, "stamp", t.purpose.stamp);
  PutField(out, "was", t.purpose.oldHeadline);
  if (t.purpose.oldText) PutField(out, "text", *t.purpose.oldText);
  out += EndLine(t.text.size());
  return out;
}

bool ParseSavedText(const std::string& bytes, SavedText& out) {
  // The last line tells where the text ends.
  const size_t lineStart = bytes.size() < 3 ? std::string::npos : bytes.rfind("\r\n", bytes.size() - 3);
  const std::string last = bytes.substr(lineStart == std::string::npos ? 0 : lineStart + 2);
  const std::string prefix = std::string(kEnd) + " ";
  if (last.compare(0, prefix.size(), prefix) == 0) {
    size_t at = 0;
    size_t digits = 0;
    for (size_t i = prefix.size(); i < last.size() && std::isdigit(static_cast<unsigned char>(last[i])); ++i, ++digits)
      at = at * 10 + static_cast<size_t>(last[i] - '0');
    if (digits == 0 || digits > 9 || last != EndLine(at) || at >= bytes.size() || bytes[at] != kEndOfText)
      return false;
    return ParseTrailer(bytes, at, last, out);
  }
  // A file of the release before: the description follows the first 0x1A
  // after which it parses whole.
  for (size_t at = bytes.find(kEndOfText); at != std::string::npos; at = bytes.find(kEndOfText, at + 1))
    if (ParseTrailer(bytes, at, kOldEnd, out)) return true;
  return false;
}

std::string SessionFileDirectory() { return DirectoryOf(JournalName(LocateNewsFile())); }

std::vector<std::string> SavedTextDirectories() {
  std::vector<std::string> dirs{SessionFileDirectory()};
  // The news file's directory may be the current one under another name.
  struct stat a{}, b{};
  if (!dirs[0].empty() &&
      !(::stat(dirs[0].c_str(), &a) == 0 && ::stat(".", &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino))
    dirs.emplace_back();
  return dirs;
}

std::vector<std::string> SavedTextNames() {
  std::vector<std::string> names;
  for (const std::string& at : SavedTextDirectories()) {
    DIR* dir = ::opendir(at.empty() ? "." : at.c_str());
    if (!dir) continue;
    while (const dirent* e = ::readdir(dir)) {
      if (!IsSavedTextName(e->d_name)) continue;
      const std::string path = at + e->d_name;
      struct stat st{};
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        names.push_back(path);
    }
    ::closedir(dir);
  }
  return names;
}

namespace {

// A new file of the session's, held (flock) from the start so that no other
// session takes it for one left behind, and filled by fill (0 or an errno
// value). Tried in each place a saved text may live, in turn; a file that
// could not be filled is removed. fd -1 and the first place's error when
// none could be made.
struct HeldFile {
  int fd = -1;
  std::string name;
  int err = 0;
};
HeldFile MakeHeldFile(const char* prefix, const std::function<int(int fd)>& fill) {
  HeldFile made;
  for (const std::string& dir : SavedTextDirectories()) {
    std::string name = dir + prefix + std::string(kUniqueLength, 'X');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      err = fill(fd);
      if (err != 0) {
        ::unlink(name.c_str());
        ::close(fd);
      }
    }
    if (err == 0) return {fd, name, 0};
    if (made.err == 0) made.err = err;
  }
  return made;
}

}  // namespace

int EditFile::Write(const std::string& headline, const std::string& text) {
  // Beside the news file it is for, where any start that reaches that
  // GZT.DAT finds it again; where that directory cannot take it (read-only,
  // full), in the current directory, where a start here finds it.
  const std::string bytes = SavedTextBytes(SavedText{headline, purpose, text});
  const HeldFile made = MakeHeldFile(kPrefix, [&bytes](int fd) {
    const int err = WriteAll(fd, bytes);
    return err == 0 && ::fsync(fd) != 0 ? errno : err;
  });
  if (made.fd >= 0) {
    FlushDirectory(made.name);
    if (!path_.empty()) ::unlink(path_.c_str());
    Release();
    path_ = made.name;
    fd_ = made.fd;
    return 0;
  }
  if ((made.err == ENOSPC || made.err == EDQUOT) && WriteIntoReserve(bytes) == 0) return 0;
  return made.err;
}

EditFile::~EditFile() {
  Release();
  if (reserveFd_ >= 0) {
    ::unlink(reservePath_.c_str());
    ::close(reserveFd_);
  }
}

int EditFile::Reserve(size_t bytes) {
  if (reserveFd_ >= 0 && reserved_ >= bytes) return 0;
  // Kept empty, so it is never offered as a text; its blocks are ours.
  const HeldFile made = MakeHeldFile(kReservePrefix, [bytes](int fd) {
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes)) != 0 ? errno : 0;
  });
  if (made.fd < 0) return made.err;
  if (reserveFd_ >= 0) {
    ::unlink(reservePath_.c_str());
    ::close(reserveFd_);
  }
  reservePath_ = made.name;
  reserveFd_ = made.fd;
  reserved_ = bytes;
  return 0;
}

int EditFile::WriteIntoReserve(const std::string& bytes) {
  if (reserveFd_ < 0 || bytes.size() > reserved_) return ENOSPC;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(reserveFd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  if (::ftruncate(reserveFd_, static_cast<off_t>(bytes.size())) != 0 || ::fsync(reserveFd_) != 0) return errno;
  // Complete and flushed: only now does it take a saved text's name.
  const std::string dir = DirectoryOf(reservePath_);
  const std::string name = dir + kPrefix + reservePath_.substr(dir.size() + std::strlen(kReservePrefix));
  if (::rename(reservePath_.c_str(), name.c_str()) != 0) return errno;
  FlushDirectory(name);
  if (!path_.empty()) ::unlink(path_.c_str());
  Release();
  path_ = name;
  fd_ = reserveFd_;
  reservePath_.clear();
  reserveFd_ = -1;
  reserved_ = 0;
  return 0;
}

void RemoveUnusedReserves() {
  for (const std::string& dir : SavedTextDirectories()) RemoveUnheldTemporaries(dir + "GZT{R}");
}

bool EditFile::Adopt(const std::string& path, SavedText& content) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_size > (1 << 20) ||
      ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(fd, &bytes[got], bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // Unlinked by its owner between the listing and the lock: stored already.
  struct stat now{};
  if (got != bytes.size() || ::lstat(path.c_str(), &now) != 0 || now.st_ino != st.st_ino ||
      !ParseSavedText(bytes, content)) {
    ::close(fd);
    return false;
  }
  Release();
  path_ = path;
  fd_ = fd;
  purpose = content.purpose;
  return true;
}

int EditFile::Remove() {
  if (path_.empty()) return 0;
  const int err = ::unlink(path_.c_str()) == 0 ? 0 : errno;
  if (err != 0 && err != ENOENT) return err;
  FlushDirectory(path_);
  Release();
  path_.clear();
  return 0;
}

void EditFile::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace gzt
