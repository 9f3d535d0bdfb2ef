#include "sys/file_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace gzt {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DirectoryToOpen(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  return dir.empty() ? std::string(".") : dir;
}

int SyncDirectoryOf(const std::string& path) {
  const int fd = ::open(DirectoryToOpen(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  // A file system that cannot flush a directory (EINVAL) has nothing to flush.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  ::close(fd);
  return err;
}

}  // namespace gzt
