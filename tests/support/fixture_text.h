// Fixtures written as readable text: UTF-8 for the code page 437 characters,
// "ESC" for the escape byte, one line per line. Decoded, they are the exact
// bytes of a file the program writes: cp437, every line ended by CR LF.
#pragma once
#include <string>
#include <vector>

namespace gzt::test {

std::string DecodeTextFixture(const std::string& text);
// The decoded bytes of tests/fixtures/<name>.
std::string TextFixture(const std::string& name);
// A file's bytes split at CR LF (the last line end included in none).
std::vector<std::string> SplitCrLf(const std::string& bytes);
// Lines joined, each followed by CR LF.
std::string JoinCrLf(const std::vector<std::string>& lines);

}  // namespace gzt::test
