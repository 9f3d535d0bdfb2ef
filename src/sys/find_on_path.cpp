/*
 * Finds a file by testing candidate names in a fixed order and stopping at the first that exists.
 * Each candidate goes through the same stat check, which follows links, so a link to a directory
 * counts as a directory and a dangling link as nothing.
 */
#include "sys/find_on_path.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace gzt {

bool IsExistingFile(const std::string& name) {
  struct stat st{};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsExistingDirectory(const std::string& name) {
  struct stat st{};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  return dir;
}

std::string ProgramDirectory() {
  char buf[PATH_MAX];
  // Linux's link to the running executable. readlink adds no terminating zero, so the string is
  // built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  // Keeps the slash, so a file name can be appended directly.
  return slash == std::string::npos ? "" : exe.substr(0, slash + 1);
}
}  // namespace

FoundFile FindOnPath(const std::string& name) {
  // In the order looked at; the current directory first, which holds the
  // file nearly always, so the program's own link is read only when it does not.
  if (IsExistingFile(name)) return {true, name};
  const std::string progDir = ProgramDirectory();
  if (!progDir.empty() && IsExistingFile(progDir + name)) return {true, progDir + name};
  if (const char* path = std::getenv("PATH")) {
    std::string p(path);
    size_t start = 0;
    // The last entry has no colon after it and ends the loop through the break. Empty entries are
    // skipped: "/bin::/opt" tries only "/bin/" and "/opt/".
    while (start <= p.size()) {
      size_t colon = p.find(':', start);
      std::string entry = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      if (!entry.empty() && IsExistingFile(WithSlash(entry) + name)) return {true, WithSlash(entry) + name};
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  return {false, name};
}

}  // namespace gzt
