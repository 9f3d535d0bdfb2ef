// A full-screen session adding messages while a scheduled rebuild runs in a
// loop in the same directory: no message is lost and no caller ever sees a
// half-written bulletin.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "config/config_file.h"
#include "e2e/pty_harness.h"
#include "store/news_file.h"
#include "support/test_env.h"

namespace gzt::e2e {
namespace {

using test::ReadFile;

const std::string kAnsiEnd = "\x1B[0m\r\n";
// ThreeDee's last ASCII line: 79 dark shades.
const std::string kAsciiEnd = std::string(79, '\xB2') + "\r\n";

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One open and one read, so the bytes are all of one file even while
// rebuilds rename new ones over it; false when the file is not there.
bool ReadIfPresent(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::vector<std::string> Headlines(const std::string& dat) {
  std::vector<std::string> out;
  const std::string marker = std::string(kMessageMarker) + "\r\n";
  for (size_t at = dat.find(marker); at != std::string::npos; at = dat.find(marker, at + 1)) {
    size_t stampEnd = dat.find("\r\n", at + marker.size());
    size_t headEnd = dat.find("\r\n", stampEnd + 2);
    out.push_back(dat.substr(stampEnd + 2, headEnd - stampEnd - 2));
  }
  return out;
}

TEST(ConcurrencyE2E, SessionEditsAndBatchRebuildsTakeTurns) {
  TempDir dir;
  NewsConfig config = DefaultConfig();
  config.outputPath = "";
  test::WriteFile(dir.File("gzt.cnf"), ConfigFileBytes(config));

  PtySession pty;
  PtySession::Options o;
  o.workDir = dir.path;
  ASSERT_TRUE(pty.Start(o));
  ASSERT_TRUE(pty.WaitForText("Gazetron Menu"));
  ASSERT_TRUE(test::FileExists(dir.File("GZT.DAT")));

  std::atomic<bool> stop{false};
  std::atomic<int> rebuilds{0}, busy{0}, failures{0}, incomplete{0}, reads{0};
  const std::string rebuild = "cd '" + dir.path + "' && " + GAZETRON_BINARY + " --rebuild left </dev/null >/dev/null 2>&1";
  std::thread batch([&] {
    while (!stop) {
      int status = std::system(rebuild.c_str());
      int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (code == 0) ++rebuilds;
      else if (code == 75) ++busy;
      else ++failures;
    }
  });
  // What a BBS caller would be shown at any moment. A caller is shown one of
  // the two files, and each is renamed into place on its own, so each is
  // judged on its own: missing is "not built yet" (the first rebuild may have
  // placed GZT.ANS but not yet GZT.ASC); present must mean complete.
  std::thread reader([&] {
    while (!stop) {
      for (const auto& [name, tail] : {std::pair{"GZT.ANS", kAnsiEnd}, std::pair{"GZT.ASC", kAsciiEnd}}) {
        std::string bytes;
        if (!ReadIfPresent(dir.File(name), bytes)) continue;
        ++reads;
        if (!EndsWith(bytes, tail)) ++incomplete;
      }
    }
  });

  // A fixed number of messages, however slow the machine: the rebuilds run
  // beside all of them, and the test waits below for at least one to finish.
  constexpr int kAdds = 6;
  int added = 0;
  pty.Key(VTERM_KEY_DOWN);
  while (added < kAdds) {
    // The help line, or after an add the notice that tells of it.
    ASSERT_TRUE(pty.WaitForText(added == 0 ? "Add a new message" : "Added: Concurrent " + std::to_string(added)))
        << pty.ScreenText();
    pty.Enter();  // "Add New Message" stays highlighted
    ASSERT_TRUE(pty.WaitForText("Enter HeadLine:")) << pty.ScreenText();
    ++added;
    pty.Text("Concurrent " + std::to_string(added));
    pty.Enter();
    ASSERT_TRUE(pty.WaitForText("Edit News")) << pty.ScreenText();
    pty.Text("Text " + std::to_string(added));
    pty.Ctrl('k');
    pty.Char('x');
    ASSERT_TRUE(pty.WaitFor([&] { return !pty.ScreenContains("Edit News"); }, 10000)) << pty.ScreenText();
  }
  ASSERT_TRUE(pty.WaitFor([&] { return rebuilds > 0 && reads > 0; }, 20000)) << rebuilds << " rebuilds";
  stop = true;
  batch.join();
  reader.join();
  // The last message may have been stored after the last rebuild began: once
  // it is in, one more rebuild brings the bulletins up to date, so Exit has
  // nothing to offer whichever came last.
  const std::string last = "Text " + std::to_string(added) + "\r\n";
  ASSERT_TRUE(pty.WaitFor([&] { return ReadFile(dir.File("GZT.DAT")).find(last) != std::string::npos; }));
  ASSERT_EQ(std::system(rebuild.c_str()), 0);
  ASSERT_EQ(ExitFromPullDown(pty), 0);

  std::vector<std::string> expected;
  for (int k = added; k >= 1; --k) expected.push_back("Concurrent " + std::to_string(k));
  for (const char* sample : {"Gazetron Release 1.10 !!", "Gazetron Coming Soon !!", "Call Corvalis BBS"})
    expected.push_back(sample);
  const std::string dat = ReadFile(dir.File("GZT.DAT"));
  EXPECT_EQ(Headlines(dat), expected);
  for (int k = 1; k <= added; ++k) EXPECT_NE(dat.find("Text " + std::to_string(k) + "\r\n"), std::string::npos);
  EXPECT_GT(rebuilds.load(), 0);
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(incomplete.load(), 0) << "of " << reads.load() << " reads";
  EXPECT_FALSE(test::FileExists(dir.File("GZT.$$$")));
  EXPECT_FALSE(test::FileExists(dir.File("GZT{E}.$$$")));
  EXPECT_TRUE(test::SavedTextFiles(dir.path).empty());
}

}  // namespace
}  // namespace gzt::e2e
