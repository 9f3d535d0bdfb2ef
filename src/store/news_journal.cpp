#include "store/news_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/news_file.h"
#include "sys/file_place.h"
#include "sys/file_writer.h"
#include "sys/program_exit.h"
#include "sys/safe_open.h"

namespace gzt {

namespace {

constexpr char kTempSuffixPattern[] = ".XXXXXX";
constexpr size_t kTempSuffix = 6;
constexpr char kSetAsideSuffix[] = ".old";
constexpr char kHeading[] = "Gazetron journal\r\n";
// The mark of a journal written by the release before the header: complete
// because it was flushed before its rename; finished as it is.
constexpr mode_t kOldJournalMode = 0400;
constexpr size_t kJournalReadMax = 64u << 20;

// FNV-1a, 64 bits: enough to tell a journal whose blocks were lost or
// garbled from the one that was written.
uint64_t Checksum(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string Header(size_t length, uint64_t sum) {
  char header[64];
  std::snprintf(header, sizeof header, "length=%zu\r\nfnv1a64=%016" PRIx64 "\r\n", length, sum);
  return header;
}

std::string Reason(const std::string& name, int err) { return name + ": " + std::strerror(err); }

void SyncOrStop(int fd, const std::string& name) {
  // Devices and some special files cannot be flushed; that is no failure.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) StopOnIoError("flushing", name, errno);
}

void SyncDirectoryOrStop(const std::string& name) {
  const int err = SyncDirectoryOf(name);
  if (err != 0) StopOnIoError("flushing the directory of", name, err);
}

bool IsSessionTemp(const std::string& base, const char* name) {
  const size_t prefix = base.size() + 1;
  if (std::strlen(name) != prefix + kTempSuffix || std::strncmp(name, base.c_str(), base.size()) != 0 ||
      name[base.size()] != '.')
    return false;
  for (size_t i = prefix; i < prefix + kTempSuffix; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Only the lock holder ever creates these temporaries; any other of this
// user's found under the lock was left by a process that was killed.
void RemoveStaleTemporaries(const std::string& journal) {
  const std::string dir = DirectoryOf(journal);
  const std::string base = journal.substr(dir.size());
  DIR* d = ::opendir(DirectoryToOpen(journal).c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (!IsSessionTemp(base, e->d_name)) continue;
    const std::string path = dir + e->d_name;
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
  }
  ::closedir(d);
}

// Moves what is at the journal's name to the first free set-aside name,
// never over an earlier one. 0 or the errno value.
int SetAsideAt(const std::string& journal, const std::string& prefix, std::string& keptAs) {
  for (int n = 1; n < 1000; ++n) {
    keptAs = n == 1 ? prefix : prefix + "-" + std::to_string(n);
    if (::renameat2(AT_FDCWD, journal.c_str(), AT_FDCWD, keptAs.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without an exclusive rename: a link cannot replace either.
    struct stat st{};
    if (::lstat(journal.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (::lstat(keptAs.c_str(), &st) == 0) continue;
      return ::rename(journal.c_str(), keptAs.c_str()) == 0 ? 0 : errno;
    }
    if (::link(journal.c_str(), keptAs.c_str()) == 0) return ::unlink(journal.c_str()) == 0 ? 0 : errno;
    if (errno == EEXIST) continue;
    return errno;
  }
  return EEXIST;
}

// Writes content over the file in place: it keeps its inode, owner and mode.
void WriteInPlace(const std::string& content, const std::string& newsName) {
  // Written in place only through links of this user's own, and only a
  // plain file; one that is gone is made again, never through a link.
  const OpenedFile target = OpenForWritingInPlace(newsName);
  int fd = target.fd;
  if (fd < 0 && target.fault == OpenFault::System && target.err == ENOENT)
    fd = ::open(newsName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && target.fault != OpenFault::System && target.fault != OpenFault::None)
    throw ProgramExit{1, {"Open File Error", target.reason}};
  if (fd < 0) StopOnIoError("opening", newsName, errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0) StopOnIoError("writing", newsName, errno);
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::pwrite(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      StopOnIoError("writing", newsName, err);
    }
    done += static_cast<size_t>(n);
  }
  if (S_ISREG(st.st_mode) && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) {
    const int err = errno;
    ::close(fd);
    StopOnIoError("writing", newsName, err);
  }
  SyncOrStop(fd, newsName);
  if (::close(fd) != 0) StopOnIoError("closing", newsName, errno);
}

// Reads a plain file whole; 0 or the errno value.
int ReadJournal(const std::string& journal, std::string& bytes, struct stat& st) {
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  if (::fstat(fd, &st) != 0) err = errno;
  if (err == 0 && static_cast<uint64_t>(st.st_size) > kJournalReadMax) err = EFBIG;
  if (err == 0) {
    bytes.assign(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd, &bytes[got], bytes.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) err = errno;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  return err;
}

// The room a longer news file needs is taken before the journal exists and
// any old byte is overwritten: a full disk (or a file size limit) then
// refuses the update with the old content whole.
int ReserveRoom(const std::string& newsName, size_t size) {
  const OpenedFile target = OpenForWritingInPlace(newsName);
  const int fd = target.fd;
  if (fd < 0 && target.fault == OpenFault::System && target.err == ENOENT) return 0;  // the copy makes it again
  if (fd < 0) return target.err != 0 ? target.err : EINVAL;
  struct stat st{};
  int err = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<off_t>(size) > st.st_size &&
      ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS)
    err = errno;
  ::close(fd);
  return err;
}

// The session's own temporary, removed unless it became the journal.
struct SessionTemp {
  std::string name;
  int fd = -1;
  ~SessionTemp() {
    if (fd >= 0) ::close(fd);
    if (!name.empty()) ::unlink(name.c_str());
  }
};

// Puts the proven content in place, then removes the journal: a journal that
// stayed would be put in place again over later changes.
LeftOver PutInPlace(const std::string& content, const std::string& journal, const std::string& newsName) {
  LeftOver left;
  left.journal = journal;
  try {
    WriteInPlace(content, newsName);
  } catch (ProgramExit& e) {
    e.lines.push_back("The complete news file is kept in " + journal + "; the next start puts it in place");
    throw;
  }
  if (::unlink(journal.c_str()) != 0) {
    left.kind = LeftOver::Blocked;
    left.reason = Reason(journal, errno);
    return left;
  }
  SyncDirectoryOrStop(journal);
  left.kind = LeftOver::Finished;
  return left;
}

}  // namespace

std::string JournalName(const std::string& newsName) {
  // Beside the file itself: a link of the Sysop's own to GZT.DAT elsewhere
  // leads to the same journal as the file reached directly.
  const OpenedFile real = FollowOwnLinks(newsName);
  const bool followed = real.fault == OpenFault::None && !real.path.empty();
  return DirectoryOf(followed ? real.path : newsName) + kNewsTempName;
}

std::string SetAsidePrefix(const std::string& newsName) { return JournalName(newsName) + kSetAsideSuffix; }

std::string JournalBytes(const std::string& content) {
  return kHeading + Header(content.size(), Checksum(content)) + content;
}

std::optional<std::string> ParseJournal(const std::string& bytes) {
  const size_t heading = std::strlen(kHeading);
  if (bytes.compare(0, heading, kHeading) != 0) return std::nullopt;
  size_t length = 0;
  uint64_t sum = 0;
  const std::string rest = bytes.substr(heading, 80);
  if (std::sscanf(rest.c_str(), "length=%zu\r\nfnv1a64=%16" SCNx64, &length, &sum) != 2) return std::nullopt;
  // The header must be exactly as written: no blanks, signs or other forms.
  const std::string header = Header(length, sum);
  if (bytes.compare(heading, header.size(), header) != 0) return std::nullopt;
  const size_t start = heading + header.size();
  if (bytes.size() - start != length || Checksum(bytes.substr(start)) != sum) return std::nullopt;
  return bytes.substr(start);
}

LeftOver FinishInterruptedUpdate(const std::string& newsName) {
  const std::string journal = JournalName(newsName);
  RemoveStaleTemporaries(journal);
  LeftOver left;
  left.journal = journal;
  struct stat st{};
  if (::lstat(journal.c_str(), &st) != 0) return left;
  // A link there is no update of anybody's: the next journal's rename
  // replaces it, and what it points to is never read.
  if (S_ISLNK(st.st_mode)) return left;
  if (S_ISREG(st.st_mode)) {
    std::string bytes;
    struct stat opened{};
    const int err = ReadJournal(journal, bytes, opened);
    if (err != 0) {
      left.kind = LeftOver::Blocked;
      left.reason = Reason(journal, err);
      return left;
    }
    if (const std::optional<std::string> content = ParseJournal(bytes)) return PutInPlace(*content, journal, newsName);
    if (opened.st_uid == ::geteuid() && (opened.st_mode & 07777) == kOldJournalMode)
      return PutInPlace(bytes, journal, newsName);
    left.damaged = true;
  }
  const int err = SetAsideAt(journal, SetAsidePrefix(newsName), left.keptAs);
  if (err != 0) {
    left.kind = LeftOver::Blocked;
    left.reason = Reason(journal, err);
    return left;
  }
  SyncDirectoryOrStop(journal);
  left.kind = LeftOver::SetAside;
  return left;
}

std::string DamageMark(const std::string& newsName) {
  struct stat news{};
  if (::stat(newsName.c_str(), &news) != 0) return std::string();
  const std::string prefix = SetAsidePrefix(newsName);
  const std::string dir = DirectoryOf(prefix);
  const std::string base = prefix.substr(dir.size());
  DIR* d = ::opendir(DirectoryToOpen(prefix).c_str());
  if (!d) return std::string();
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != base && name.rfind(base + "-", 0) != 0) continue;
    struct stat st{};
    const std::string path = dir + name;
    // Setting aside (a rename) changes the file's ctime; a change of GZT.DAT
    // since then (its mtime) is the Sysop's word that it is whole.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_ctim.tv_sec > news.st_mtim.tv_sec ||
         (st.st_ctim.tv_sec == news.st_mtim.tv_sec && st.st_ctim.tv_nsec > news.st_mtim.tv_nsec))) {
      found = path;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string LeftOverText(const LeftOver& left) {
  switch (left.kind) {
    case LeftOver::None: return std::string();
    case LeftOver::Finished: return "An interrupted update of GZT.DAT was finished from " + left.journal + ".";
    case LeftOver::SetAside:
      if (left.damaged)
        return left.journal + ", not a complete journal, is kept as " + left.keptAs + ": GZT.DAT may be damaged.";
      return "What was in the way at " + left.journal + " is kept as " + left.keptAs + ".";
    case LeftOver::Blocked: return "Open File Error: " + left.reason + ".";
  }
  return std::string();
}

int ReplaceNewsFile(const std::string& newsName, const std::string& bytes) {
  const std::string journal = JournalName(newsName);
  struct stat news{};
  const bool haveNews = ::stat(newsName.c_str(), &news) == 0 && S_ISREG(news.st_mode);
  SessionTemp temp;
  temp.name = journal + kTempSuffixPattern;
  temp.fd = ::mkostemp(temp.name.data(), O_CLOEXEC);
  if (temp.fd < 0) {
    const int err = errno;
    temp.name.clear();
    return err;
  }
  // Whoever may write GZT.DAT may read and finish its journal.
  if (haveNews) {
    struct stat made{};
    if (::fstat(temp.fd, &made) == 0 && made.st_gid != news.st_gid &&
        ::fchown(temp.fd, static_cast<uid_t>(-1), news.st_gid) != 0) {
      // Not a member of that group: the journal keeps ours.
    }
    ::fchmod(temp.fd, news.st_mode & 0666);
  }
  // Until the rename, a failure leaves the old content as it was: the change
  // is refused, and the Sysop stays in the program.
  const std::string journalBytes = JournalBytes(bytes);
  if (const int err = WriteAll(temp.fd, journalBytes); err != 0) return err;
  if (::fsync(temp.fd) != 0 && errno != EINVAL) return errno;
  const int fd = temp.fd;
  temp.fd = -1;
  if (::close(fd) != 0) return errno;
  if (const int err = ReserveRoom(newsName, bytes.size()); err != 0) return err;
  if (::rename(temp.name.c_str(), journal.c_str()) != 0) return errno;
  temp.name.clear();
  SyncDirectoryOrStop(journal);
  const LeftOver left = PutInPlace(bytes, journal, newsName);
  if (left.kind == LeftOver::Blocked) throw ProgramExit{1, {"GZT.DAT was changed, but cannot remove " + left.reason}};
  return 0;
}

}  // namespace gzt
