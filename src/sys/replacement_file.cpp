#include "sys/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sys/file_place.h"
#include "sys/program_exit.h"
#include "sys/stale_temporaries.h"

namespace gzt {

namespace {
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The names of temporaries not yet renamed into place, for a signal handler:
// fixed storage, each slot marked in use only once its name is complete.
constexpr int kSlots = 8;
constexpr size_t kNameMax = 4096;
char gTempNames[kSlots][kNameMax];
volatile sig_atomic_t gInUse[kSlots];

int Remember(const std::string& name) {
  if (name.size() >= kNameMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (gInUse[i]) continue;
    std::memcpy(gTempNames[i], name.c_str(), name.size() + 1);
    gInUse[i] = 1;
    return i;
  }
  return -1;
}

void Forget(int slot) {
  if (slot >= 0) gInUse[slot] = 0;
}

extern "C" void RemoveTemporariesAndEnd(int sig) {
  for (int i = 0; i < kSlots; ++i)
    if (gInUse[i]) ::unlink(gTempNames[i]);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}
}  // namespace

void RemoveReplacementsOnSignal() {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction sa{};
    sa.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

ReplacementFile::~ReplacementFile() {
  if (!tempName_.empty()) ::unlink(tempName_.c_str());
  if (holdFd_ >= 0) ::close(holdFd_);
  Forget(slot_);
}

bool ReplacementFile::Create(const std::string& name) {
  name_ = name;
  struct stat old{};
  const bool exists = ::lstat(name.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // Only a plain file there passes on its mode and group.
  const bool regular = exists && S_ISREG(old.st_mode);
  RemoveUnheldTemporaries(name);
  std::string tmpl = name + ".XXXXXX";
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return false;  // errno tells why
  holdFd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  HoldTemporary(fd);
  tempName_ = tmpl;
  slot_ = Remember(tempName_);
  const mode_t mode = regular ? old.st_mode & 0777 : 0666 & ~CurrentUmask();
  struct stat made{};
  ::fstat(fd, &made);
  if (regular && made.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Not a member of that group: the file keeps ours.
  }
  if ((made.st_mode & 07777) != mode) ::fchmod(fd, mode);
  out.Adopt(fd, name);  // errors name the file the Sysop knows
  return true;
}

void ReplacementFile::Close() {
  out.Flush();
  // Without it a power cut after the rename can leave the new name on an
  // empty file (delayed allocation): the old content and the new both lost.
  if (out.IsOpen() && ::fsync(out.fd()) != 0 && errno != EINVAL && errno != EROFS)
    StopOnIoError("flushing", name_, errno);
  out.Close();
}

void ReplacementFile::Rename() {
  if (::rename(tempName_.c_str(), name_.c_str()) != 0) StopOnIoError("renaming", name_, errno);
  tempName_.clear();
  Forget(slot_);
  slot_ = -1;
  if (holdFd_ >= 0) ::close(holdFd_);
  holdFd_ = -1;
}

void ReplacementFile::Commit() { CommitTogether({this}); }

void ReplacementFile::CommitTogether(std::initializer_list<ReplacementFile*> files) {
  for (ReplacementFile* f : files) f->Rename();
  // A power cut may lose a rename the directory's flush has not covered:
  // each file is then its old self, already whole on disk, or its new one.
  std::vector<std::string> synced;
  for (ReplacementFile* f : files) {
    const std::string dir = DirectoryToOpen(f->name_);
    if (std::find(synced.begin(), synced.end(), dir) != synced.end()) continue;
    synced.push_back(dir);
    const int err = SyncDirectoryOf(f->name_);
    if (err != 0) StopOnIoError("flushing the directory of", f->name_, err);
  }
}

}  // namespace gzt
