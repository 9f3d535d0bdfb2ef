/*
 * Checks what can be told about the built bulletins from the files on disk: whether the news file
 * has changed since, and whether the text was laid out centred or left. The fixture points both
 * outputs into out/. The first tests set modification times by hand, so their results do not hang
 * on how fast the files are written; the last one runs the real rebuild and then changes the news
 * file behind the bulletin's back.
 */
#include "bulletin/bulletin_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bulletin/rebuild.h"
#include "term/test_terminal.h"
#include "support/test_env.h"

namespace gzt {
namespace {

// Sets a file's modification time to t seconds (plus ns) after an epoch of its own.
void SetTime(const std::string& name, long t, long ns = 0) {
  const timespec times[2] = {{1000000000 + t, ns}, {1000000000 + t, ns}};
  // A failed ASSERT leaves only this helper; the test that called it runs on.
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

class BulletinStateTest : public test::TempDirTest {
 protected:
  TestTerminal term;
  TestClock clock;
  NewsConfig config;
  void SetUp() override {
    TempDirTest::SetUp();
    config.outputPath = "out/";
    config.ansiFileName = "NEWS.ANS";
    config.asciiFileName = "NEWS.ASC";
    ::mkdir("out", 0755);
  }
};

// A bulletin counts against the news only if it exists and is strictly older. An ANSI file at 9
// without an ASCII file is out of date against news at 10, an ASCII file at 11 without an ANSI
// file is not, and equal times pass.
TEST_F(BulletinStateTest, OutOfDateWhenTheNewsFileIsNewerThanEitherBulletin) {
  struct Case {
    const char* what;
    bool news, ansi, ascii;  // which files exist
    long newsTime, ansiTime, asciiTime;
    bool outOfDate;
  } cases[] = {
      {"both written after the news", true, true, true, 10, 11, 11, false},
      {"written in the same instant", true, true, true, 10, 10, 10, false},
      {"ANSI file older", true, true, true, 10, 9, 11, true},
      {"ASCII file older", true, true, true, 10, 11, 9, true},
      {"both older", true, true, true, 10, 9, 9, true},
      {"only an older ANSI file", true, true, false, 10, 9, 0, true},
      {"only a newer ASCII file", true, false, true, 10, 0, 11, false},
      {"never built", true, false, false, 10, 0, 0, false},
      {"no news file", false, true, true, 0, 9, 9, false},
  };
  for (const Case& c : cases) {
    // Clears what the case before left behind; a file that is not there makes unlink fail, which
    // does no harm here.
    for (const char* f : {"GZT.DAT", "out/NEWS.ANS", "out/NEWS.ASC"}) ::unlink(f);
    if (c.news) test::WriteFile("GZT.DAT", "\xFE\xFD\xFE\xFD\r\n");
    if (c.ansi) test::WriteFile("out/NEWS.ANS", "a");
    if (c.ascii) test::WriteFile("out/NEWS.ASC", "a");
    // The times are set after the writing, because writing a file stamps it with the current time.
    if (c.news) SetTime("GZT.DAT", c.newsTime);
    if (c.ansi) SetTime("out/NEWS.ANS", c.ansiTime);
    if (c.ascii) SetTime("out/NEWS.ASC", c.asciiTime);
    EXPECT_EQ(BulletinsOutOfDate(config), c.outOfDate) << c.what;
  }
}

TEST_F(BulletinStateTest, NanosecondsCountAndAnEmptyNewsFileHasNothingToRebuild) {
  test::WriteFile("GZT.DAT", "x\r\n");
  test::WriteFile("out/NEWS.ANS", "a");
  test::WriteFile("out/NEWS.ASC", "a");
  SetTime("GZT.DAT", 10, 500);
  // One nanosecond older than the news within the same second: comparing whole seconds would find
  // the two equal.
  SetTime("out/NEWS.ANS", 10, 499);
  SetTime("out/NEWS.ASC", 10, 600);
  EXPECT_TRUE(BulletinsOutOfDate(config));
  test::WriteFile("GZT.DAT", "");
  // Newer than both bulletins, so only the empty content can make the answer false.
  SetTime("GZT.DAT", 20);
  EXPECT_FALSE(BulletinsOutOfDate(config)) << "the rebuild would only say the file is empty";
}

TEST_F(BulletinStateTest, TheNewsFileIsTheOneTheRebuildFinds) {
  // Only along PATH, as the rebuild looks for it.
  ::mkdir("elsewhere", 0755);
  test::WriteFile("elsewhere/GZT.DAT", "x\r\n");
  test::WriteFile("out/NEWS.ANS", "a");
  test::WriteFile("out/NEWS.ASC", "a");
  SetTime("elsewhere/GZT.DAT", 10);
  SetTime("out/NEWS.ANS", 9);
  SetTime("out/NEWS.ASC", 9);
  ::setenv("PATH", (dir + "/elsewhere").c_str(), 1);
  // No news file at all would give false, as in the table above, so true shows that the copy in
  // elsewhere was found.
  EXPECT_TRUE(BulletinsOutOfDate(config));
}

// The justification a bulletin shows, read back through the news file.
TEST_F(BulletinStateTest, JustificationIsReadBackFromTheAsciiBulletin) {
  Kit kit{term, clock};
  StyleTemplate tpl;
  config.bbsName = "Corvalis BBS";
  config.sysopName = "Ansel Quorry";
  const std::string marker = "\xFE\xFD\xFE\xFD\r\n";
  // A message is the marker line, a stamp line, a headline line and then the text lines, which are
  // what the justification is read from.
  const std::string news = marker + "12/20/91 at 11:22:01 am\r\nHeadline\r\nWelcome back!\r\nEnjoy.\r\n";
  for (int style = 0; style < kStyleCount; ++style)
    for (bool centred : {true, false}) {
      config.style = static_cast<uint8_t>(style);
      test::WriteFile("GZT.DAT", news);
      RebuildOutputFiles(tpl, config, centred);
      // Compared as an optional, so that a left layout, which holds false, is not mistaken for
      // nullopt, which means no answer.
      EXPECT_EQ(BulletinJustification(config), std::optional<bool>(centred)) << StyleName(style) << centred;
      // A change since: the lines still there tell it all the same.
      test::WriteFile("GZT.DAT", news + "\tA line added\r\n");
      EXPECT_EQ(BulletinJustification(config), std::optional<bool>(centred)) << StyleName(style) << centred;
    }
  // Lines laid out alike either way (empty, or of 73 characters) tell nothing.
  test::WriteFile("GZT.DAT", marker + "s\r\nh\r\n\r\n" + std::string(73, 'x') + "\r\n");
  // Built centred on purpose: a definite answer here could only be a guess, as 73 characters and
  // an empty line come out the same both ways.
  RebuildOutputFiles(tpl, config, true);
  EXPECT_EQ(BulletinJustification(config), std::nullopt);
  // Nor does a bulletin that shows none of the text lines any more.
  test::WriteFile("GZT.DAT", marker + "s\r\nh\r\nsomething else\r\n");
  // There was no rebuild after this change, so the bulletin still shows the previous text and no
  // line matches.
  EXPECT_EQ(BulletinJustification(config), std::nullopt);
  ::unlink("out/NEWS.ASC");
  // A missing bulletin is answered like an undecided one.
  EXPECT_EQ(BulletinJustification(config), std::nullopt);
}

}  // namespace
}  // namespace gzt
