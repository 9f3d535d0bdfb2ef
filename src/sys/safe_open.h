// Opening a file that another user may have put a name in the way of: the
// program may run as root, or as the Sysop, in a directory the BBS's user can
// write. So a symbolic link is followed only when it belongs to the user
// running the program (or to root): one planted by anyone else could make the
// program publish, or overwrite, a file that user cannot read. Only a plain
// file is ever read or written in place: a FIFO would block the program for
// good, a device (/dev/zero) feed it without end. Each read has a cap fitting
// the file, so no input costs more than a known amount of memory.
#pragma once
#include <cstdint>
#include <string>

namespace gzt {

// No cap on the size (the caller reads by lines or checks the size itself).
constexpr uint64_t kNoSizeCap = UINT64_MAX;

enum class OpenFault {
  None,
  System,        // open or stat failed: err says why (ENOENT, EACCES, ...)
  ForeignLink,   // a symbolic link of another user on the way: not followed
  NotPlainFile,  // a directory, FIFO, device or socket
  TooLarge,      // more bytes than the cap
};

struct OpenedFile {
  int fd = -1;
  OpenFault fault = OpenFault::None;
  // The errno value, or the one standing for the fault (ELOOP for a foreign
  // link, EISDIR or EINVAL for what is not a plain file, EFBIG for a file too
  // large) where a caller reports only a number.
  int err = 0;
  // One sentence naming the file and what is wrong with it, for a message
  // ("cannot open NAME: <strerror>" for a system error).
  std::string reason;
  // The file opened: the name after the links followed.
  std::string path;
  explicit operator bool() const { return fd >= 0; }
};

// Where name leads through the links that may be followed, up to the first
// name that is not a link; on a refusal or failure fault and reason say why
// (the final name need not exist: fault None and the path of the missing file).
OpenedFile FollowOwnLinks(const std::string& name);

// Opens name for reading: the links of its last part followed when they are
// this user's or root's, the file a plain one of at most cap bytes. Never
// blocks (O_NONBLOCK), never follows a link swapped in after the check
// (O_NOFOLLOW on the name reached). The caller closes fd.
OpenedFile OpenForReading(const std::string& name, uint64_t cap);

// Opens an existing plain file for writing in place (O_WRONLY, no create,
// no truncation), under the same rule for links.
OpenedFile OpenForWritingInPlace(const std::string& name);

// Reads a whole plain file of at most cap bytes; false with opened's fault
// and reason when it cannot be opened or read, or holds more than cap bytes.
bool ReadPlainFile(const std::string& name, uint64_t cap, std::string* bytes, OpenedFile* opened);

// Reads everything left at fd, at most cap bytes: false with errno in *err
// (EFBIG when there is more than cap).
bool ReadAllCapped(int fd, uint64_t cap, std::string* bytes, int* err);

// "a FIFO", "a directory", "a character device", ... for a file's st_mode.
std::string KindOfFile(unsigned mode);

}  // namespace gzt
