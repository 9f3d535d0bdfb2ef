// Keys that arrive together (a paste, fast typing over ssh, a key held down
// on a slow line) are taken together: the screen after them is drawn once,
// and it is the screen the same keys make one at a time.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/pty_harness.h"

namespace gzt::e2e {
namespace {

long long WritesOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string k;
  long long v = 0;
  while (in >> k >> v)
    if (k == "syscw:") return v;
  return -1;
}

class BurstE2E : public ::testing::Test {
 protected:
  // The editor of a new message, settled.
  void OpenEditor(PtySession& pty, TempDir& dir) {
    PtySession::Options o;
    o.workDir = dir.path;
    ASSERT_TRUE(pty.Start(o));
    ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
    pty.Key(VTERM_KEY_DOWN);
    ASSERT_TRUE(pty.WaitForText("View ASCII")) << pty.ScreenText();
    pty.Char('a');
    ASSERT_TRUE(pty.WaitForText("HeadLine")) << pty.ScreenText();
    pty.Text("Burst");
    pty.Enter();
    ASSERT_TRUE(pty.WaitForText("Edit News")) << pty.ScreenText();
    pty.Settle();
  }
};

TEST_F(BurstE2E, TypedAheadCharactersAreDrawnOnceAsTheyWouldBeOneByOne) {
  const std::string text = "the sysop posts news for every caller of the board";
  TempDir oneDir, burstDir;
  PtySession one, burst;
  OpenEditor(one, oneDir);
  OpenEditor(burst, burstDir);

  // One at a time: each character waited for before the next.
  const size_t oneFrom = one.Output().size();
  const int startCol = one.CursorCol();
  for (size_t i = 0; i < text.size(); ++i) {
    one.Char(static_cast<unsigned char>(text[i]));
    ASSERT_TRUE(one.WaitFor([&] { return one.CursorCol() == startCol + static_cast<int>(i) + 1; }))
        << i << "\n" << one.ScreenText();
  }
  one.Settle();
  const size_t oneBytes = one.Output().size() - oneFrom;

  // All at once, in one write.
  const size_t burstFrom = burst.Output().size();
  const long long writesBefore = WritesOf(burst.pid());
  burst.Raw(text);
  ASSERT_TRUE(burst.WaitForText(text)) << burst.ScreenText();
  burst.Settle();
  const long long writes = WritesOf(burst.pid()) - writesBefore;
  const size_t burstBytes = burst.Output().size() - burstFrom;

  EXPECT_EQ(burst.ScreenText(), one.ScreenText());
  EXPECT_EQ(burst.CursorCol(), one.CursorCol());
  EXPECT_EQ(burst.CursorRow(), one.CursorRow());
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(burst.PcAttrAt(col, row), one.PcAttrAt(col, row)) << col << "," << row;
  // One frame, or a few if the line delivered the bytes in parts; never one a key.
  EXPECT_LE(writes, 5) << burstBytes << " bytes";
  EXPECT_LT(burstBytes * 3, oneBytes) << burstBytes << " against " << oneBytes;
}

TEST_F(BurstE2E, ALongBurstStillShowsItsProgress) {
  // Far more keys than one frame may hold back.
  std::string text;
  while (text.size() < 160) text += "news ";
  TempDir dir;
  PtySession pty;
  OpenEditor(pty, dir);
  const long long writesBefore = WritesOf(pty.pid());
  pty.Raw(text);
  ASSERT_TRUE(pty.WaitFor([&] { return pty.ScreenContains("news news news news news news"); })) << pty.ScreenText();
  pty.Settle();
  const long long writes = WritesOf(pty.pid()) - writesBefore;
  EXPECT_GE(writes, 3);
  EXPECT_LT(writes, static_cast<long long>(text.size()) / 2);
}

}  // namespace
}  // namespace gzt::e2e
