/*
 * Moves each test into a new directory under /tmp and takes it out again afterwards, so tests can
 * use relative file names. The free functions read and write whole files, list saved texts and
 * compare screens cell by cell.
 */
#include "support/test_env.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gzt::test {

void TempDirTest::SetUp() {
  char cwd[PATH_MAX];
  oldCwd_ = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
  // mkdtemp writes the name over the X's, so this must be a writable array and not a pointer to a
  // literal.
  char tmpl[] = "/tmp/gzt-test-XXXXXX";
  char* made = ::mkdtemp(tmpl);
  ASSERT_NE(made, nullptr);
  dir = made;
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  if (const char* p = std::getenv("PATH")) {
    hadPath_ = true;
    // Copied into a string, because the setenv that follows may invalidate the pointer from
    // getenv.
    oldPath_ = p;
  }
  ::setenv("PATH", (dir + "/nowhere").c_str(), 1);
}

void TempDirTest::TearDown() {
  if (hadPath_) ::setenv("PATH", oldPath_.c_str(), 1);
  // The process leaves dir before dir is deleted.
  if (::chdir(oldCwd_.c_str()) != 0) {
  }
  std::error_code ec;
  // With ec given, a failed removal is reported there and not thrown.
  std::filesystem::remove_all(dir, ec);
}

// A file that cannot be opened reads as an empty string, just like an empty file; use FileExists
// to tell them apart.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Directories count too, and a link counts only if its target exists.
bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> SavedTextFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (name.rfind("GZT{E}.", 0) == 0 && name != "GZT{E}.$$$") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Fixture(const std::string& name) { return ReadFile(std::string(GZT_FIXTURES_DIR) + "/" + name); }

std::string Row(const Screen& s, int row, int fromCol, int toCol) { return s.RowText(row, fromCol, toCol); }

bool AllAttr(const Screen& s, int left, int top, int right, int bottom, TextAttr attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      if (s.At(c, r).attr != attr) return false;
  return true;
}

// Characters are shown in decimal and attributes in hex, for the first ten differing cells at
// most; equal screens give an empty string.
std::string ScreenDiff(const Screen& a, const Screen& b) {
  std::ostringstream out;
  int shown = 0;
  for (int r = 1; r <= kScreenHeight; ++r)
    for (int c = 1; c <= kScreenWidth; ++c)
      if (a.At(c, r) != b.At(c, r) && shown++ < 10)
        out << "(" << c << "," << r << "): " << int(a.At(c, r).ch) << "/" << std::hex << int(a.At(c, r).attr)
            << " vs " << std::dec << int(b.At(c, r).ch) << "/" << std::hex << int(b.At(c, r).attr) << std::dec
            << "\n";
  return out.str();
}

}  // namespace gzt::test
