// Shared test helpers: a private working directory per test, file access,
// and a kit on the test backend.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "term/test_terminal.h"

namespace gzt::test {

// Each test runs in a fresh temporary directory with PATH pointing nowhere
// useful, so no file of the machine is found by the search along PATH.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir;  // the working directory, without a trailing '/'

 private:
  std::string oldCwd_;
  std::string oldPath_;
  bool hadPath_ = false;
};

// A kit on the test backend, in its own temporary directory.
class KitTest : public TempDirTest {
 protected:
  TestTerminal term;
  TestClock clock;
  Kit kit{term, clock};
};

// A kit test that keeps every screen the program waits on in `shown` and
// types keys in stages: a row-1 message flushes the keyboard before it
// waits, so keys meant for it and after it come in a later stage, typed once
// the program waits with nothing queued.
class StagedKitTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    term.onRead = [this](const Screen& s) {
      shown.push_back(s);
      if (term.keys.empty() && !stages.empty()) {
        term.keys.assign(stages.front().begin(), stages.front().end());
        stages.erase(stages.begin());
      }
    };
  }
  std::vector<Screen> shown;
  std::vector<std::vector<KeyWord>> stages;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// Names of the files of edited text (GZT{E}. and six letters) in a directory.
std::vector<std::string> SavedTextFiles(const std::string& dir = ".");
// The bytes of a file under tests/fixtures.
std::string Fixture(const std::string& name);

// The characters of a screen row between two columns.
std::string Row(const Screen& s, int row, int fromCol = 1, int toCol = kScreenWidth);
// True when every cell of the rectangle has the attribute.
bool AllAttr(const Screen& s, int left, int top, int right, int bottom, TextAttr attr);
// Cells that differ between two screens, described for a failure message.
std::string ScreenDiff(const Screen& a, const Screen& b);

}  // namespace gzt::test
