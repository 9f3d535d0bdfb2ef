#include "store/news_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "store/news_file.h"
#include "sys/file_writer.h"
#include "sys/program_exit.h"
#include "sys/safe_open.h"

namespace gzt {

namespace {

constexpr char kSessionTempPattern[] = "GZT.$$$.XXXXXX";
constexpr size_t kSessionTempSuffix = 6;

// The rename of the journal, and its removal, reach the disk before the next
// step relies on them.
void SyncDirectory() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void SyncOrStop(int fd, const std::string& name) {
  // Devices and some special files cannot be flushed; that is no failure.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) StopOnIoError("flushing", name, errno);
}

bool IsSessionTemp(const char* name) {
  const size_t prefix = std::strlen(kSessionTempPattern) - kSessionTempSuffix;
  return std::strncmp(name, kSessionTempPattern, prefix) == 0 && std::strlen(name) == prefix + kSessionTempSuffix;
}

// Only this process's own temporaries are ever created, under the lock; any
// other found under the lock was left by a process that was killed.
void RemoveStaleTemporaries() {
  DIR* dir = ::opendir(".");
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    struct stat st{};
    if (IsSessionTemp(e->d_name) && ::lstat(e->d_name, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(e->d_name);
  }
  ::closedir(dir);
}

constexpr mode_t kJournalMode = 0400;

enum class AtTemp { Nothing, Journal, OtherFile };

// The journal counts only as a plain file of ours with the journal's mark. A
// link there is no update of ours (the next journal's rename replaces it).
AtTemp WhatIsAtTemp() {
  struct stat st{};
  if (::lstat(kNewsTempName, &st) != 0 || !S_ISREG(st.st_mode)) return AtTemp::Nothing;
  if (st.st_uid == ::geteuid() && (st.st_mode & 07777) == kJournalMode) return AtTemp::Journal;
  return AtTemp::OtherFile;
}

void PutJournalInPlace(const std::string& newsName) {
  try {
    CopyFileBytes(kNewsTempName, newsName);
  } catch (ProgramExit& e) {
    e.lines.push_back(std::string("The complete news file is kept in ") + kNewsTempName +
                      "; the next start puts it in place");
    throw;
  }
  if (::unlink(kNewsTempName) != 0) StopOnIoError("deleting", kNewsTempName, errno);
  SyncDirectory();
}

// The room a longer news file needs is taken before the journal exists and
// any old byte is overwritten: a full disk (or a file size limit) then
// refuses the update with the old content whole.
// A news file that cannot be written at all is found out here as well.
void ReserveRoom(const std::string& newsName, size_t size) {
  const OpenedFile target = OpenForWritingInPlace(newsName);
  const int fd = target.fd;
  if (fd < 0 && target.fault == OpenFault::System && target.err == ENOENT) return;  // the copy makes it again
  if (fd < 0) throw ProgramExit{1, {"Open File Error", target.reason}};
  struct stat st{};
  int err = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<off_t>(size) > st.st_size &&
      ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP &&
      errno != ENOSYS)
    err = errno;
  ::close(fd);
  if (err != 0) StopOnIoError("writing", newsName, err);
}

// The session's own temporary, removed unless it became the journal.
struct SessionTemp {
  std::string name = kSessionTempPattern;
  int fd = -1;
  ~SessionTemp() {
    if (fd >= 0) ::close(fd);
    if (!name.empty()) ::unlink(name.c_str());
  }
};

}  // namespace

LeftOver FinishInterruptedUpdate(const std::string& newsName) {
  RemoveStaleTemporaries();
  switch (WhatIsAtTemp()) {
    case AtTemp::Nothing: return LeftOver::None;
    case AtTemp::Journal: PutJournalInPlace(newsName); return LeftOver::Finished;
    case AtTemp::OtherFile: break;
  }
  if (::rename(kNewsTempName, kSetAsideName) != 0) StopOnIoError("renaming", kNewsTempName, errno);
  SyncDirectory();
  return LeftOver::SetAside;
}

void ReplaceNewsFile(const std::string& newsName, const std::string& bytes) {
  SessionTemp temp;
  temp.fd = ::mkostemp(temp.name.data(), O_CLOEXEC);
  if (temp.fd < 0) {
    temp.name.clear();
    throw ProgramExit{1, {"Open File Error"}};
  }
  WriteAllOrStop(temp.fd, bytes.data(), bytes.size(), kNewsTempName);
  if (::fchmod(temp.fd, kJournalMode) != 0) StopOnIoError("writing", kNewsTempName, errno);
  SyncOrStop(temp.fd, kNewsTempName);
  const int fd = temp.fd;
  temp.fd = -1;
  if (::close(fd) != 0) StopOnIoError("closing", kNewsTempName, errno);
  ReserveRoom(newsName, bytes.size());
  if (::rename(temp.name.c_str(), kNewsTempName) != 0) StopOnIoError("renaming", kNewsTempName, errno);
  temp.name.clear();
  SyncDirectory();
  PutJournalInPlace(newsName);
}

}  // namespace gzt
