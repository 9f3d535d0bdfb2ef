/*
 * Writes a file's new contents under a temporary name beside it; Commit then renames that over the
 * old file. Create comes first. Destruction without a Commit deletes the temporary file and leaves
 * the old one alone.
 */
#include "screen/replacement_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "screen/program_exit.h"

namespace gzt {

namespace {
mode_t CurrentUmask() {
  // The mask can be read only by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}
}  // namespace

ReplacementFile::~ReplacementFile() {
  if (!tempName_.empty()) ::unlink(tempName_.c_str());
}

bool ReplacementFile::Create(const std::string& name) {
  name_ = name;
  struct stat old{};
  const bool exists = ::stat(name.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return false;
  std::string tmpl = name + ".XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  tempName_ = tmpl;
  // mkstemp gives owner-only access; a new file gets 0644 under umask 022.
  const mode_t mode = exists ? old.st_mode & 07777 : 0666 & ~CurrentUmask();
  struct stat made{};
  ::fstat(fd, &made);
  if (exists && made.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // Not a member of that group: the file keeps ours.
  }
  if ((made.st_mode & 07777) != mode) ::fchmod(fd, mode);
  out.Adopt(fd, name);  // errors name the file the Sysop knows
  return true;
}

void ReplacementFile::Commit() {
  if (::rename(tempName_.c_str(), name_.c_str()) != 0) StopOnIoError("renaming", name_, errno);
  tempName_.clear();
}

}  // namespace gzt
