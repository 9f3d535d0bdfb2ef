#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys/find_on_path.h"
#include "screens/front_end.h"
#include "editor/host_text.h"
#include "store/control_bytes.h"
#include "sys/safe_open.h"

namespace gzt {

namespace {

constexpr uint8_t kEndOfText = 0x1A;

// DOS told "path not found" apart from "file not found"; here ENOENT covers
// both, so a missing directory part is what makes a name invalid.
bool PathMissing(const std::string& name, int err) {
  if (err == ENOTDIR) return true;
  if (err != ENOENT) return false;
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return false;
  return !IsExistingDirectory(slash == 0 ? "/" : name.substr(0, slash));
}

// Reads exactly n bytes; false when fewer arrive.
bool ReadAll(int fd, uint8_t* to, size_t n) {
  while (n > 0) {
    const ssize_t got = ::read(fd, to, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// True when the first n bytes of the file (or as many as it has) hold a NUL.
bool PrefixHoldsNul(int fd, uint8_t* scratch, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, scratch + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return std::memchr(scratch, 0, got) != nullptr;
}

}  // namespace

int LoadMessageText(uint8_t* buffer, uint16_t capacity, const std::string& name, const MessageTable& table,
                    int entry, uint32_t& size, std::string* refusal, size_t* leftOut) {
  size = 0;
  if (leftOut) *leftOut = 0;
  int fd = -1;
  if (!name.empty()) {
    const std::string found = FindOnPath(name).fullName;
    // Only a plain file, through links of the Sysop's own: a FIFO would stop
    // the program for good, a link of another user import what it names.
    const OpenedFile opened = OpenForReading(found, kNoSizeCap);
    fd = opened.fd;
    if (fd < 0 && opened.fault == OpenFault::System && PathMissing(found, opened.err)) return kLoadBadPath;
    if (fd < 0 && opened.fault != OpenFault::System) {
      if (refusal) *refusal = opened.reason;
      return kLoadRefused;
    }
  }
  if (fd < 0) {
    buffer[0] = kEndOfText;
    return kLoadEmpty;
  }
  const bool import = entry == kImportEntry || entry == kSavedTextEntry;
  if (import) {
    struct stat st{};
    size = ::fstat(fd, &st) == 0 ? static_cast<uint32_t>(std::min<off_t>(st.st_size, UINT32_MAX)) : 0;
  } else {
    size = table[static_cast<size_t>(entry)].TextSize;
  }
  const uint32_t room = capacity >= 3 ? capacity - 3u : 0u;
  // A saved text carries its description after the text's 0x1A: only the
  // text has to fit, and its 0x1A may stand just past the room.
  const bool savedText = entry == kSavedTextEntry;
  if (savedText && size > room) size = room + 1;
  if (size > room + (savedText ? 1u : 0u)) {
    // A binary file is refused as one whatever its size, not as too large.
    const bool binary = entry == kImportEntry && PrefixHoldsNul(fd, buffer, room);
    ::close(fd);
    return binary ? kLoadBinary : kLoadTooLarge;
  }
  if (!import && ::lseek(fd, table[static_cast<size_t>(entry)].TextOffset, SEEK_SET) < 0) {
    ::close(fd);
    return kLoadReadError;
  }
  if (!ReadAll(fd, buffer, size)) {
    ::close(fd);
    return kLoadReadError;
  }
  if (::close(fd) != 0) return kLoadCloseError;
  size_t length = size;
  if (import) {
    // A saved text is the editor's own, whatever bytes ^P put in it.
    if (!savedText && std::memchr(buffer, 0, size)) return kLoadBinary;
    // A host file: only the text before its first 0x1A, in the editor's form.
    const void* eot = std::memchr(buffer, kEndOfText, size);
    const size_t raw = eot ? static_cast<size_t>(static_cast<const uint8_t*>(eot) - buffer) : size;
    if (!eot && savedText && size > room) return kLoadTooLarge;
    // A saved text is in the editor's form already.
    std::string rawText(reinterpret_cast<const char*>(buffer), raw);
    // What would reach the callers' terminals as commands stays out, before
    // tabs are laid out.
    const size_t stripped = StripNonTextControlBytes(rawText);
    if (leftOut) *leftOut = stripped;
    const std::string text = savedText ? rawText : HostTextToEditorText(rawText);
    if (text.size() > room) return kLoadTooLarge;
    std::memcpy(buffer, text.data(), text.size());
    length = text.size();
  }
  buffer[length] = kEndOfText;
  return kLoadOk;
}

}  // namespace gzt
