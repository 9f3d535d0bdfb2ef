// The output path's check and clean-up, and the bulletin file names' check:
// the rules the Setup form applies as the Sysop types, and every job applies
// to a hand-edited gzt.cnf.
#pragma once
#include <optional>
#include <string>

namespace gzt {

constexpr int kPathErrorCode = 10;
constexpr const char* kPathErrorMessage = "Path does not exist or contains extra \"/\" ";
constexpr int kPathTooLongCode = 12;
constexpr const char* kPathTooLongMessage = "Path too long: at most 255 characters with its final \"/\" ";
constexpr int kFileNameErrorCode = 11;
constexpr const char* kFileNameErrorMessage = "Not a plain file name (no \"/\", not \".\" or \"..\") ";

// The file name fields' check: true for a plain file name (IsPlainFileName);
// otherwise false with kFileNameErrorCode and kFileNameErrorMessage.
bool ValidateFileName(const std::string& text, int& code, std::string& message);

// Cleans up an output path: trims codes 0-32 at both ends and gives the
// directory the output files go to, ending in '/', or empty for the current
// directory. An existing directory gains '/'; an existing file, or a name
// whose parent directory is missing, is cut back to just after its last '/'.
// Fails on "//", on a text too long for the field once it ends in '/'
// (PathTooLong), and on a missing last part inside an existing directory
// (nothing then). The result is not checked for existence.
std::optional<std::string> CleanOutputPath(const std::string& text);

// True when the text, trimmed and ending in '/', is longer than the output
// path's maximum (kOutputPathMax).
bool PathTooLong(const std::string& text);

// The Output Path field's check: true when the cleaned-up path names an
// existing directory (empty: the current directory) and fits the field;
// otherwise false with kPathTooLongCode and kPathTooLongMessage for a path
// too long, else kPathErrorCode and kPathErrorMessage.
bool ValidateOutputPath(const std::string& text, int& code, std::string& message);

}  // namespace gzt
