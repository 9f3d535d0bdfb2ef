#include "config/output_path.h"

#include <sys/stat.h>

#include <cerrno>

#include "config/config_checks.h"
#include "config/news_config.h"

namespace gzt {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

std::string CutAfterLastSlash(const std::string& text) {
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

}  // namespace

std::optional<std::string> CleanOutputPath(const std::string& text) {
  const std::string t = Trim(text);
  if (t.find("//") != std::string::npos) return std::nullopt;
  if (t.empty() || t.back() == '/') return t;
  if (PathTooLong(t)) return std::nullopt;
  struct stat st {};
  if (::stat(t.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? t + "/" : CutAfterLastSlash(t);
  // A missing name inside an existing directory is a mistyped name; a
  // missing or unusable parent is cut back to, so the check names the
  // directory that does not exist.
  if ((errno == ENOENT || errno == ENOTDIR) && !IsDirectory(CutAfterLastSlash(t))) return CutAfterLastSlash(t);
  return std::nullopt;
}

bool PathTooLong(const std::string& text) {
  const std::string t = Trim(text);
  return t.size() + (t.empty() || t.back() == '/' ? 0 : 1) > kOutputPathMax;
}

bool ValidateOutputPath(const std::string& text, int& code, std::string& message) {
  if (PathTooLong(text)) {
    code = kPathTooLongCode;
    message = kPathTooLongMessage;
    return false;
  }
  // A result longer than the field would lose its final '/' when stored.
  const std::optional<std::string> result = CleanOutputPath(text);
  if (result && result->size() <= kOutputPathMax && IsDirectory(*result)) return true;
  code = kPathErrorCode;
  message = kPathErrorMessage;
  return false;
}

bool ValidateFileName(const std::string& text, int& code, std::string& message) {
  if (IsPlainFileName(text)) return true;
  code = kFileNameErrorCode;
  message = kFileNameErrorMessage;
  return false;
}

}  // namespace gzt
