/*
 * Checks how the news file is created, indexed and updated, with real files in the test's own
 * directory. Loading turns the file into offsets and sizes, which the tests use to cut the texts
 * out of the same bytes and compare them. Updates take the headline from the table and the text
 * from the edit file, build the new contents in a temporary file and copy them back over the news
 * file. The failure tests block one step of that path at a time and check that the messages and
 * the edited text survive. Fatal errors arrive as a ProgramExit carrying the exit code and lines.
 */
#include "news/news_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "screen/program_exit.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TextFixture;
using test::WriteFile;

// A message begins at a line made of exactly these four bytes. The same bytes with a blank after
// them are ordinary text.
const std::string kMarker = "\xFE\xFD\xFE\xFD";

// Builds one message as the program stores it: the marker, stamp and headline lines, then the
// text, each line ended by CR LF. With no text lines the result is the bare header, and tests also
// use its length to work out where a text begins.
std::string Message(const std::string& stamp, const std::string& headline, const std::vector<std::string>& lines) {
  std::string s = kMarker + "\r\n" + stamp + "\r\n" + headline + "\r\n";
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

class NewsFileTest : public test::KitTest {
 protected:
  // Returns the number of messages indexed. They stand at 1 to that count in both lists; entry 0
  // of the table is not one of them and holds the headline of a message about to be inserted.
  int Load() { return LoadMessageIndex(table, headlines); }
  // The raw bytes the editor reads for message k.
  std::string TextOf(const std::string& file, int k) {
    // TextOffset counts from 0 at the start of the file, so it can be used on the file's bytes
    // directly.
    return file.substr(table[k].TextOffset, table[k].TextSize);
  }
  MessageTable table{};
  HeadlineList headlines{};
};

TEST_F(NewsFileTest, EnsureCreatesTheSamplesOnlyWhenTheFileIsNowhere) {
  EnsureNewsFile(kNewsFileName);
  const std::string sample = ReadFile("GZT.DAT");
  EXPECT_EQ(sample, TextFixture("sample.dat.txt"));
  ASSERT_EQ(Load(), 3);
  EXPECT_EQ(table[1].Stamp, "01/27/92 at 12:00:00 am");
  EXPECT_EQ(table[3].Headline, "Call Corvalis BBS");
  int textLines = 0;
  for (int k = 1; k <= 3; ++k)
    for (char c : TextOf(sample, k)) textLines += c == '\n';
  EXPECT_EQ(textLines, 8);

  // From here on the file exists, and its contents must survive even though they hold no message
  // at all.
  WriteFile("GZT.DAT", "kept");
  EnsureNewsFile(kNewsFileName);
  EXPECT_EQ(ReadFile("GZT.DAT"), "kept");
}

TEST_F(NewsFileTest, EnsureFindsTheFileAlongPath) {
  std::filesystem::create_directory("bin");
  WriteFile("bin/GZT.DAT", Message("s", "on path", {"t"}));
  ::setenv("PATH", (dir + "/bin").c_str(), 1);
  // The file in bin counts as present, so no samples are written to the current directory. Load
  // has to search the same way, or it would find nothing to open.
  EnsureNewsFile(kNewsFileName);
  EXPECT_FALSE(FileExists("GZT.DAT"));
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(headlines[1], "on path");
}

TEST_F(NewsFileTest, EnsureStopsWhenTheFileCannotBeMade) {
  // A directory of that name can neither be opened as the news file nor be replaced by a new one.
  std::filesystem::create_directory("GZT.DAT");
  try {
    EnsureNewsFile(kNewsFileName);
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, std::vector<std::string>{"ExistOnPath but other error"});
  }
}

TEST_F(NewsFileTest, LoadStopsWithTheNameAndErrorWhenTheFileCannotBeOpened) {
  try {
    // Nothing has created the file yet. Unlike EnsureNewsFile, loading makes no samples; it stops
    // and reports the system's error number in the third line.
    Load();
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, (std::vector<std::string>{"ExistOnPath but other error", "DatName=GZT.DAT",
                                                 "IoResult=" + std::to_string(ENOENT)}));
  }
}

// Offsets and sizes name exactly each message's text, and together with the
// marker, stamp and headline lines they cover the whole file.
TEST_F(NewsFileTest, OffsetsAndSizesNameEachMessagesText) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> texts;  // the text bytes of each message
    std::vector<std::string> heads;
  };
  const std::string longLine(300, 'L');
  // Sizes count raw bytes, not lines as read. "one\rtwo" has no final line end and counts 7 bytes;
  // a 300-character line counts 302 with its CR LF, though the same line as a headline is cut to
  // 40 characters. A marker with nothing after it is still a message, with an empty headline and
  // text. Bytes from 0x1A onward are not looked at, even when a complete message follows.
  const Case cases[] = {
      {"empty", "", {}, {}},
      {"no markers", "just\r\ntext\r\n", {}, {}},
      {"marker last", Message("s", "h", {"a"}) + kMarker + "\r\n", {"a\r\n", ""}, {"h", ""}},
      {"no text lines", Message("s1", "h1", {}) + Message("s2", "h2", {"x", "y"}), {"", "x\r\ny\r\n"}, {"h1", "h2"}},
      {"lines before the first marker", "stray\r\n" + Message("s", "h", {"t"}), {"t\r\n"}, {"h"}},
      {"marker with a trailing blank", Message("s", "h", {kMarker + " ", "b"}), {kMarker + " \r\nb\r\n"}, {"h"}},
      {"300-character lines", Message("s", longLine, {longLine}), {longLine + "\r\n"}, {std::string(40, 'L')}},
      {"10,000-byte lines", Message(std::string(10000, 's'), "h", {std::string(10000, 't')}) + Message("s", "h2", {"u"}),
       {std::string(10000, 't') + "\r\n", "u\r\n"}, {"h", "h2"}},
      {"lone CR and no last line end", Message("s", "h", {}) + "one\rtwo", {"one\rtwo"}, {"h"}},
      {"0x1A ends the file", Message("s", "h", {"t"}) + "\x1a" + Message("s", "gone", {}), {"t\r\n"}, {"h"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("GZT.DAT", c.file);
    const int count = Load();
    ASSERT_EQ(count, static_cast<int>(c.texts.size()));
    for (int k = 1; k <= count; ++k) {
      EXPECT_EQ(TextOf(c.file, k), c.texts[k - 1]);
      EXPECT_EQ(headlines[k], c.heads[k - 1]);
      // The headline is kept in two places, and both must hold the same cut text.
      EXPECT_EQ(table[k].Headline, c.heads[k - 1]);
    }
  }
}

TEST_F(NewsFileTest, SystemWrittenFileSumsToItsSize) {
  std::string file;
  // The five messages have 0 to 4 text lines, so an empty text is covered too.
  for (int m = 0; m < 5; ++m) file += Message("stamp", "head", std::vector<std::string>(static_cast<size_t>(m), "text"));
  WriteFile("GZT.DAT", file);
  ASSERT_EQ(Load(), 5);
  for (int k = 1; k < 5; ++k)
    EXPECT_EQ(file.compare(table[k].TextOffset + table[k].TextSize, 4, kMarker), 0);
  // The last text has no marker after it and must end at the end of the file.
  EXPECT_EQ(table[5].TextOffset + table[5].TextSize, file.size());
}

TEST_F(NewsFileTest, OnlyTheFirst55MessagesAreIndexed) {
  std::string file;
  // Five messages more than the index holds. The 55th must still be complete, its text ending
  // where the marker of the 56th begins.
  for (int m = 1; m <= 60; ++m) file += Message("s", "h" + std::to_string(m), {"text of " + std::to_string(m)});
  WriteFile("GZT.DAT", file);
  ASSERT_EQ(Load(), 55);
  EXPECT_EQ(headlines[55], "h55");
  EXPECT_EQ(TextOf(file, 55), "text of 55\r\n");
}

// The 16-bit TextOffset and TextSize never wrap: a message they cannot reach
// is left out of the index (and stays in the file).
TEST_F(NewsFileTest, MessagesBeyondSixteenBitsAreNotIndexed) {
  std::string file;
  const std::string line(70, 'x');
  // Counts the messages written. Each takes about 2,174 bytes, so 33 are needed to pass 70,000.
  // That is below the limit of 55 messages, so only the 16-bit limit can cut the index short.
  int m = 0;
  while (file.size() < 70000) file += Message("s", "h" + std::to_string(++m), std::vector<std::string>(30, line));
  WriteFile("GZT.DAT", file);
  const int count = Load();
  ASSERT_GT(count, 0);
  ASSERT_LT(count, m);
  // Ten bytes are cut off: the marker and three line ends, as stamp and headline are empty. What
  // is left is the text of 30 lines that every message here shares.
  const std::string text = Message("", "", std::vector<std::string>(30, line)).substr(kMarker.size() + 6);
  for (int k = 1; k <= count; ++k) EXPECT_EQ(TextOf(file, k), text);
  // The first message left out is the first whose text starts beyond 65535.
  size_t marker = 0;
  // Goes from marker to marker, count + 1 times, and stops on that of the first message left out.
  // With these sizes message 31 has its text at 65,225 and is listed; message 32 would have it at
  // 67,399.
  for (int k = 0; k <= count; ++k) marker = file.find(kMarker, k ? marker + 1 : 0);
  const size_t nextText = marker + Message("s", "h" + std::to_string(count + 1), {}).size();
  EXPECT_GT(nextText, 0xFFFFu);

  // One message whose text alone is larger than 65535 bytes is not indexed either.
  WriteFile("GZT.DAT", Message("s", "big", std::vector<std::string>(1000, line)));
  // The offset is small here, but 1,000 lines of 72 bytes make 72,000, which TextSize cannot hold.
  EXPECT_EQ(Load(), 0);
}

TEST_F(NewsFileTest, BinaryGarbageLoadsWithoutHarm) {
  std::string garbage;
  // A fixed start value makes the garbage the same on each run, so a failure can be repeated.
  uint32_t x = 99;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1103515245 + 12345;
    garbage += static_cast<char>((x >> 16) & 0xFF);
    // Real marker lines are mixed in, the first near the start, so that the index has messages to
    // build from the noise.
    if (i % 997 == 0) garbage += "\r\n" + kMarker + "\r\n";
  }
  WriteFile("GZT.DAT", garbage);
  const int count = Load();
  EXPECT_LE(count, 55);
  // An entry reaching past the end of the file would make the editor read bytes that are not
  // there.
  for (int k = 1; k <= count; ++k) EXPECT_LE(table[k].TextOffset + table[k].TextSize, garbage.size());
}

TEST_F(NewsFileTest, InsertPutsTheNewMessageFirst) {
  // The stray line belongs to no message and must stay in front; "first" means before the first
  // marker, not at byte 0.
  const std::string old = "stray line\r\n" + Message("old stamp", "Old", {std::string(80, 'o')});
  WriteFile("GZT.DAT", old);
  // The edited text uses two kinds of line end and closes with 0x1A. In the news file each line
  // ends in CR LF and the 0x1A is gone. Lines are cut to 73 characters, and this also happens to
  // old messages as they are copied.
  WriteFile(kEditTempName, "first\r\n" + std::string(80, 'n') + "\rthird\r\n\x1a");
  table[0].Headline = "New";
  // Hour 20 becomes " 8" with "pm". Month and hour are padded with a blank, the other parts with a
  // zero.
  clock.now = {1993, 3, 7, 20, 4, 9};
  InsertMessage(kit, table);
  EXPECT_EQ(ReadFile("GZT.DAT"), "stray line\r\n" +
                                     Message(" 3/07/93 at  8:04:09 pm", "New", {"first", std::string(73, 'n'), "third"}) +
                                     Message("old stamp", "Old", {std::string(73, 'o')}));
  // The edited text is its owner's to remove once it is stored.
  EXPECT_TRUE(FileExists(kEditTempName));
  EXPECT_FALSE(FileExists(kNewsTempName));
  // The box is closed again by the time the call returns, so it is looked for in the last screen
  // presented.
  EXPECT_NE(test::Row(term.lastPresented, 13).find(" Updating "), std::string::npos);
  EXPECT_NE(test::Row(term.lastPresented, 14).find("GZT.DAT"), std::string::npos);
  EXPECT_FALSE(kit.HasWindow());
}

TEST_F(NewsFileTest, InsertIntoAnEmptyFileAndBeyond55Messages) {
  WriteFile("GZT.DAT", "");
  WriteFile(kEditTempName, "x\r\n");
  table[0].Headline = "Only";
  InsertMessage(kit, table);
  ASSERT_EQ(Load(), 1);

  std::string file;
  // The file is exactly at the limit, so the insert makes 56 messages and pushes "h55" out of the
  // index.
  for (int m = 1; m <= 55; ++m) file += Message("s", "h" + std::to_string(m), {"t"});
  WriteFile("GZT.DAT", file);
  WriteFile(kEditTempName, "newest\r\n");
  table[0].Headline = "h0";
  InsertMessage(kit, table);
  ASSERT_EQ(Load(), 55);
  EXPECT_EQ(headlines[1], "h0");
  // The oldest is no longer listed but still in the file.
  EXPECT_NE(ReadFile("GZT.DAT").find(Message("s", "h55", {"t"})), std::string::npos);
}

TEST_F(NewsFileTest, RewriteReplacesOrRemovesOneMessage) {
  const std::string m1 = Message("s1", "One", {"a", "b"}), m3 = Message("s3", "Three", {"e"});
  const std::string file = m1 + Message("s2", "Two", {"c", "d"}) + m3;
  WriteFile("GZT.DAT", file);
  ASSERT_EQ(Load(), 3);
  table[2].Headline = "Two, edited";
  WriteFile(kEditTempName, "new c\r\n\x1a");
  // The stamp stays "s2": a rewrite takes the new headline from the table and the text from the
  // edit file but sets no new time.
  RewriteMessage(kit, table, 2, true);
  EXPECT_EQ(ReadFile("GZT.DAT"), m1 + Message("s2", "Two, edited", {"new c"}) + m3);
  EXPECT_EQ(ReadFile(kEditTempName), "new c\r\n\x1a");
  EXPECT_FALSE(FileExists(kNewsTempName));

  WriteFile(kEditTempName, "left alone");
  // The table was loaded before the rewrite above, so its size for message 2 is out of date.
  // Removal must therefore find the message by its number and not cut by the stored offsets.
  RewriteMessage(kit, table, 2, false);
  EXPECT_EQ(ReadFile("GZT.DAT"), m1 + m3);
  EXPECT_EQ(ReadFile(kEditTempName), "left alone");
  EXPECT_FALSE(kit.HasWindow());
}

TEST_F(NewsFileTest, RewriteKeepsLinesBeforeTheFirstMarkerAndMessagesBeyondTheIndex) {
  std::string file = "stray\r\n";
  for (int m = 1; m <= 58; ++m) file += Message("s", "h" + std::to_string(m), {"t"});
  WriteFile("GZT.DAT", file);
  ASSERT_EQ(Load(), 55);
  // Messages 56 to 58 have no entry in the table, so the copy must run to the end of the file and
  // not to the last indexed message.
  RewriteMessage(kit, table, 1, false);
  EXPECT_EQ(ReadFile("GZT.DAT"), "stray\r\n" + file.substr(7 + Message("s", "h1", {"t"}).size()));
  // An index outside the table changes nothing.
  const std::string now = ReadFile("GZT.DAT");
  // 99 is past the last entry, and 0 is the slot for a new message, which has no counterpart in
  // the file.
  RewriteMessage(kit, table, 99, false);
  WriteFile(kEditTempName, "unused\r\n");
  RewriteMessage(kit, table, 0, true);
  EXPECT_EQ(ReadFile("GZT.DAT"), now);
}

TEST_F(NewsFileTest, AMarkerSavedAsTextOpensANewMessageNextTime) {
  WriteFile("GZT.DAT", Message("s", "h", {}));
  // Markers in the edited text are not escaped. On the next load this one insert counts as two
  // messages, which with the old one makes three; "head" is the second headline because it stands
  // two lines below the inner marker.
  WriteFile(kEditTempName, "before\r\n" + kMarker + "\r\nstamp\r\nhead\r\nafter\r\n");
  table[0].Headline = "n";
  InsertMessage(kit, table);
  ASSERT_EQ(Load(), 3);
  EXPECT_EQ(headlines[2], "head");
}

TEST_F(NewsFileTest, OpenFailuresStopBeforeAnythingIsWritten) {
  const std::string file = Message("s", "h", {"t"});
  WriteFile("GZT.DAT", file);
  // Runs an action that must stop with the plain open error, then checks that the news file still
  // has its old bytes.
  auto expectOpenFileError = [&](auto action) {
    try {
      action();
      FAIL() << "no stop";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 1);
      EXPECT_EQ(e.lines, std::vector<std::string>{"Open File Error"});
    }
    EXPECT_EQ(ReadFile("GZT.DAT"), file);
  };
  // No GZT{E}.$$$.
  expectOpenFileError([&] { InsertMessage(kit, table); });
  // Only a replacement needs the edit file; a removal would go ahead without it.
  expectOpenFileError([&] { RewriteMessage(kit, table, 1, true); });
  EXPECT_FALSE(FileExists(kNewsTempName));
  // GZT.$$$ cannot be made.
  WriteFile(kEditTempName, "t\r\n");
  // A directory in the way gives the open error, not the notice about a leftover temporary file.
  std::filesystem::create_directory(kNewsTempName);
  expectOpenFileError([&] { RewriteMessage(kit, table, 1, false); });
  std::filesystem::remove(kNewsTempName);
  // No news file.
  std::filesystem::remove("GZT.DAT");
  try {
    // The last line tells where the text is, because an insert that stops here would otherwise
    // seem to have lost what was typed.
    InsertMessage(kit, table);
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    // The edited text is still there, and the Sysop is told so.
    EXPECT_EQ(e.lines, (std::vector<std::string>{"Open File Error", "The new message text is kept in GZT{E}.$$$"}));
  }
}

TEST_F(NewsFileTest, AFailedWriteStopsWithTheErrorAndLeavesTheNewsFile) {
  // Two messages, so that every update has bytes to write.
  const std::string file = Message("s", "h", {"t"}) + Message("s2", "h2", {"t2"});
  WriteFile("GZT.DAT", file);
  WriteFile(kEditTempName, "t\r\n");
  const std::string full = "I/O error 28 writing GZT.$$$: No space left on device";
  const std::string kept = "The new message text is kept in GZT{E}.$$$";
  struct Case {
    const char* name;
    std::function<void()> update;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"insert", [&] { InsertMessage(kit, table); }, {full, kept}},
      {"replace", [&] { RewriteMessage(kit, table, 1, true); }, {full, kept}},
      {"delete: no edited text involved", [&] { RewriteMessage(kit, table, 1, false); }, {full}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The device behind the link can be opened but refuses data with "no space left", so the
    // failure comes in the middle of the update. A stopped update removes the link, so each case
    // makes its own.
    ASSERT_EQ(::symlink("/dev/full", kNewsTempName), 0);
    try {
      c.update();
      ADD_FAILURE() << "no stop";
    } catch (const ProgramExit& e) {
      // A failed write ends with the system's error number as exit code, where a failed open ends
      // with 1.
      EXPECT_EQ(e.code, ENOSPC);
      EXPECT_EQ(e.lines, c.lines);
    }
    EXPECT_EQ(ReadFile("GZT.DAT"), file);
    EXPECT_EQ(ReadFile(kEditTempName), "t\r\n");
    // What was cut off is gone: a GZT.$$$ left after a stop is always whole.
    EXPECT_FALSE(std::filesystem::is_symlink(kNewsTempName));
  }
}

TEST_F(NewsFileTest, CopyFileBytesCopiesInPlace) {
  std::string bytes;
  // As 7 is odd, the products run through all 256 byte values, among them CR, LF, 0 and 0x1A. A
  // copy that works by lines or stops at an end mark would fail.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
  WriteFile("src", bytes);
  // The target is longer than the source, so the copy must also cut off the last 4,000 bytes.
  WriteFile("dst", std::string(9000, 'z'));
  ::chmod("dst", 0604);
  struct stat before{}, after{};
  ::stat("dst", &before);
  CopyFileBytes("src", "dst");
  ::stat("dst", &after);
  EXPECT_EQ(ReadFile("dst"), bytes);
  // The same inode and mode show that the bytes were written into the existing file and no new
  // file was put in its place.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
}

TEST_F(NewsFileTest, CopyFileBytesNeverReportsAShortCopyAsDone) {
  WriteFile("src", std::string(5000, 'a'));
  try {
    // Small writes may only fail when buffered data is flushed or the file is closed, so errors
    // there have to be reported too.
    CopyFileBytes("src", "/dev/full");
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, ENOSPC);
  }
  EXPECT_THROW(CopyFileBytes("missing", "dst"), ProgramExit);
}

// A GZT.$$$ left by an update that stopped may be the only complete copy of
// the messages: no update empties it; the Sysop is told and nothing changes.
TEST_F(NewsFileTest, AGztTempLeftFromAStoppedUpdateIsNeverEmptied) {
  const std::string file = Message("s", "h", {"t"}) + Message("s2", "h2", {"t2"});
  const std::string complete = Message("new", "n", {"x"}) + file;
  WriteFile("GZT.DAT", file.substr(0, 10));  // cut off by the failed copy back
  WriteFile(kNewsTempName, complete);
  WriteFile(kEditTempName, "x\x1A");
  // A replacement, a removal and an insert must all refuse in the same way. They report it by
  // returning false, not by ending the program.
  const std::function<bool()> updates[] = {
      [&] { return InsertMessage(kit, table); },
      [&] { return RewriteMessage(kit, table, 1, true); },
      [&] { return RewriteMessage(kit, table, 1, false); },
  };
  for (const auto& update : updates) {
    std::string shown;
    int reads = 0;
    // The notice flushes typed-ahead keys: the answer comes once it shows.
    term.onRead = [&](const Screen& s) {
      shown = test::Row(s, 1);
      // Only one key is supplied, and the count below confirms that the notice waits once and
      // nothing else is asked.
      if (reads++ == 0) term.Push(KeyOfChar(' '));
    };
    EXPECT_FALSE(update());
    EXPECT_EQ(reads, 1);
    // Searching backwards from position 0 can match only at the start, so this checks what the row
    // begins with and ignores the rest.
    EXPECT_EQ(shown.rfind("GZT.$$$ is left from an unfinished update: rescue or delete it first.", 0), 0u) << shown;
    EXPECT_EQ(ReadFile(kNewsTempName), complete);
    EXPECT_EQ(ReadFile("GZT.DAT"), file.substr(0, 10));
    EXPECT_EQ(ReadFile(kEditTempName), "x\x1A");
  }
}

}  // namespace
}  // namespace gzt
