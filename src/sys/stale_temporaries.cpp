/*
 * Scans the target's directory for names shaped like its temporaries and tries to lock each
 * without waiting. HoldTemporary in a live writer makes that attempt fail, so its file stays; the
 * kernel drops the lock once the writer's descriptors are closed, as when it is killed.
 */
#include "sys/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "sys/file_place.h"

namespace gzt {

namespace {

constexpr size_t kUnique = 6;

// For base "gzt.cnf" the length must be 7 + 1 + 6 = 14, as in "gzt.cnf.a1B2c3".
bool IsTemporaryOf(const std::string& base, const char* name) {
  if (std::strlen(name) != base.size() + 1 + kUnique || std::strncmp(name, base.c_str(), base.size()) != 0 ||
      name[base.size()] != '.')
    return false;
  for (size_t i = base.size() + 1; name[i]; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

void HoldTemporary(int fd) { ::flock(fd, LOCK_EX | LOCK_NB); }

int RemoveUnheldTemporaries(const std::string& base) {
  const std::string dir = DirectoryOf(base);
  const std::string name = base.substr(dir.size());
  DIR* d = ::opendir(DirectoryToOpen(base).c_str());
  if (!d) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    if (!IsTemporaryOf(name, e->d_name)) continue;
    const std::string path = dir + e->d_name;
    // Opened without following a link, without blocking on a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // The lock belongs to the inode, not the name, so the name is looked up again after locking:
    // only while both still agree does unlink remove the file checked.
    struct stat st{}, now{};
    // Held by its writer, or unlinked and made again meanwhile: not ours to take.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino &&
        now.st_dev == st.st_dev && ::unlink(path.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

}  // namespace gzt
