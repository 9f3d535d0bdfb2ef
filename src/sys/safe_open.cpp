#include "sys/safe_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace gzt {

namespace {

// As many links as the kernel follows in one name.
constexpr int kMaxLinks = 40;

OpenedFile Fault(OpenFault fault, int err, std::string reason, const std::string& path) {
  OpenedFile f;
  f.fault = fault;
  f.err = err;
  f.reason = std::move(reason);
  f.path = path;
  return f;
}

OpenedFile SystemFault(const std::string& name, int err, const std::string& path) {
  return Fault(OpenFault::System, err, "cannot open " + name + ": " + std::strerror(err), path);
}

// Root could write any file anyway: its links are no trap.
bool MayFollow(const struct stat& link) { return link.st_uid == ::geteuid() || link.st_uid == 0; }

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

OpenedFile NotPlain(const std::string& name, const struct stat& st, const std::string& path) {
  // The numbers an open or a read would give: a socket cannot be opened, a
  // directory not read; a FIFO or device would block or never end.
  const int err = S_ISDIR(st.st_mode) ? EISDIR : S_ISSOCK(st.st_mode) ? ENXIO : EINVAL;
  return Fault(OpenFault::NotPlainFile, err,
               name + " is " + KindOfFile(st.st_mode) + ", not a plain file: not read", path);
}

// Opens the plain file that name leads to with flags added to O_NOFOLLOW,
// O_NONBLOCK and O_CLOEXEC.
OpenedFile OpenPlain(const std::string& name, int flags) {
  OpenedFile where = FollowOwnLinks(name);
  if (where.fault != OpenFault::None) return where;
  struct stat st{};
  // Looked at before the open: opening a device can itself do something (a
  // tape rewinds, a modem line rings).
  if (::lstat(where.path.c_str(), &st) != 0) return SystemFault(name, errno, where.path);
  if (!S_ISREG(st.st_mode)) return NotPlain(name, st, where.path);
  const int fd = ::open(where.path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A link put there since the look: not ours to follow.
    if (errno == ELOOP)
      return Fault(OpenFault::ForeignLink, ELOOP, name + " was replaced by a symbolic link: not followed", where.path);
    return SystemFault(name, errno, where.path);
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    ::close(fd);
    return S_ISREG(st.st_mode) || st.st_mode == 0 ? SystemFault(name, err, where.path) : NotPlain(name, st, where.path);
  }
  // Only the open had to be kept from blocking.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  where.fd = fd;
  return where;
}

}  // namespace

std::string KindOfFile(unsigned mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "a plain file";
}

OpenedFile FollowOwnLinks(const std::string& name) {
  std::string path = name;
  for (int hops = 0;; ++hops) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
      // A missing file (or a missing one a link names) is the caller's to
      // judge; any other failure is reported.
      if (errno == ENOENT) return Fault(OpenFault::None, 0, "", path);
      return SystemFault(name, errno, path);
    }
    if (!S_ISLNK(st.st_mode)) return Fault(OpenFault::None, 0, "", path);
    if (!MayFollow(st))
      return Fault(OpenFault::ForeignLink, ELOOP,
                   (path == name ? name : name + " leads to " + path + ", which") +
                       " is a symbolic link of another user (uid " + std::to_string(st.st_uid) + "): not followed",
                   path);
    if (hops == kMaxLinks) return SystemFault(name, ELOOP, path);
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return SystemFault(name, errno, path);
    // Changed since the lstat: looked at again.
    if (static_cast<size_t>(n) >= target.size()) {
      --hops;
      continue;
    }
    target.resize(static_cast<size_t>(n));
    path = !target.empty() && target[0] == '/' ? target : DirectoryOf(path) + target;
  }
}

OpenedFile OpenForReading(const std::string& name, uint64_t cap) {
  OpenedFile f = OpenPlain(name, O_RDONLY);
  if (!f || cap == kNoSizeCap) return f;
  struct stat st{};
  if (::fstat(f.fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > cap) {
    ::close(f.fd);
    return Fault(OpenFault::TooLarge, EFBIG,
                 name + " holds " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(cap) +
                     " it may have: not read",
                 f.path);
  }
  return f;
}

OpenedFile OpenForWritingInPlace(const std::string& name) { return OpenPlain(name, O_WRONLY); }

bool ReadAllCapped(int fd, uint64_t cap, std::string* bytes, int* err) {
  constexpr size_t kChunk = 64 * 1024;
  std::unique_ptr<char[]> chunk(new char[kChunk]);
  for (;;) {
    const ssize_t n = ::read(fd, chunk.get(), kChunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    if (n == 0) return true;
    // A file that grew past its cap since it was opened is refused too.
    if (static_cast<uint64_t>(n) > cap - std::min<uint64_t>(cap, bytes->size())) {
      *err = EFBIG;
      return false;
    }
    bytes->append(chunk.get(), static_cast<size_t>(n));
  }
}

bool ReadPlainFile(const std::string& name, uint64_t cap, std::string* bytes, OpenedFile* opened) {
  bytes->clear();
  OpenedFile f = OpenForReading(name, cap);
  if (!f) {
    if (opened) *opened = f;
    return false;
  }
  int err = 0;
  const bool ok = ReadAllCapped(f.fd, cap, bytes, &err);
  ::close(f.fd);
  f.fd = -1;
  if (!ok) {
    bytes->clear();
    f = err == EFBIG ? Fault(OpenFault::TooLarge, EFBIG,
                             name + " holds more than the " + std::to_string(cap) + " bytes it may have: not read",
                             f.path)
                     : SystemFault(name, err, f.path);
  }
  if (opened) *opened = f;
  return ok;
}

}  // namespace gzt
