#include "store/news_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "config/news_config.h"
#include "store/news_journal.h"
#include "store/news_limits.h"
#include "sys/program_exit.h"
#include "support/fixture_text.h"
#include "support/file_size_limit.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::FileExists;
using test::ReadFile;
using test::TextFixture;
using test::WriteFile;

const std::string kMarker = "\xFE\xFD\xFE\xFD";
// The edited text handed to the store, in the editor's save form.
constexpr char kEditTempName[] = "edited.txt";

std::string Message(const std::string& stamp, const std::string& headline, const std::vector<std::string>& lines) {
  std::string s = kMarker + "\r\n" + stamp + "\r\n" + headline + "\r\n";
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

class NewsFileTest : public test::KitTest {
 protected:
  int Load() { return LoadMessageIndex(table, headlines); }
  // The raw bytes the editor reads for message k.
  std::string TextOf(const std::string& file, int k) {
    return file.substr(table[k].TextOffset, table[k].TextSize);
  }
  // The store's calls as the message commands make them (the lock is
  // theirs): message k picked from the file as it is now.
  StoreResult Insert(const std::string& headline, const std::string& stamp = " 3/07/93 at  8:04:09 pm") {
    return InsertMessage(headline, stamp, kEditTempName);
  }
  PickedMessage Pick(int k) {
    ParsedNewsFile file;
    LoadMessageIndex(table, headlines, file);
    return PickOf(file, k);
  }
  StoreResult Rewrite(int k, bool replace, const std::string& headline = "") {
    return RewriteMessage(Pick(k), replace, headline, kEditTempName);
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

  WriteFile("GZT.DAT", "kept");
  EnsureNewsFile(kNewsFileName);
  EXPECT_EQ(ReadFile("GZT.DAT"), "kept");
}

TEST_F(NewsFileTest, EnsureFindsTheFileAlongPath) {
  std::filesystem::create_directory("bin");
  WriteFile("bin/GZT.DAT", Message("s", "on path", {"t"}));
  ::setenv("PATH", (dir + "/bin").c_str(), 1);
  EnsureNewsFile(kNewsFileName);
  EXPECT_FALSE(FileExists("GZT.DAT"));
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(headlines[1], "on path");
}

TEST_F(NewsFileTest, EnsureStopsWhenTheFileCannotBeMade) {
  std::filesystem::create_directory("GZT.DAT");
  try {
    EnsureNewsFile(kNewsFileName);
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, std::vector<std::string>{"ExistOnPath but other error: cannot create " + dir +
                                                "/GZT.DAT: Is a directory"});
  }
}

TEST_F(NewsFileTest, LoadStopsWithTheNameAndErrorWhenTheFileCannotBeOpened) {
  try {
    Load();
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, (std::vector<std::string>{"ExistOnPath but other error", "DatName=GZT.DAT",
                                                 "IoResult=" + std::to_string(ENOENT)}));
  }
}

// A news file that cannot be read is told by its result: the file, the
// system's error number, and for a refused one the reason naming it.
TEST_F(NewsFileTest, ReadResultNamesTheFileAndTheError) {
  ParsedNewsFile news;
  const NewsReadResult missing = ReadNewsFile("GZT.DAT", news);
  EXPECT_EQ(missing.outcome, NewsReadOutcome::CannotOpen);
  EXPECT_EQ(missing.file, "GZT.DAT");
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(missing.reason, "");

  ASSERT_TRUE(std::filesystem::create_directory("GZT.DAT"));
  const NewsReadResult directory = ReadNewsFile("GZT.DAT", news);
  EXPECT_EQ(directory.outcome, NewsReadOutcome::CannotOpen);
  EXPECT_EQ(directory.file, "GZT.DAT");
  EXPECT_NE(directory.reason.find("GZT.DAT"), std::string::npos) << directory.reason;
  ASSERT_TRUE(std::filesystem::remove("GZT.DAT"));

  test::WriteFile("GZT.DAT", test::TextFixture("worked_example.dat.txt"));
  const NewsReadResult read = ReadNewsFile("GZT.DAT", news);
  EXPECT_EQ(read.outcome, NewsReadOutcome::Read);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(news.messages.size(), 1u);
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
      {"bare LF line ends", kMarker + "\ns\nh\nt\nu\n" + kMarker + "\ns2\nh2\n", {"t\nu\n", ""}, {"h", "h2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("GZT.DAT", c.file);
    const int count = Load();
    ASSERT_EQ(count, static_cast<int>(c.texts.size()));
    for (int k = 1; k <= count; ++k) {
      EXPECT_EQ(TextOf(c.file, k), c.texts[k - 1]);
      EXPECT_EQ(headlines[k], c.heads[k - 1]);
      EXPECT_EQ(table[k].Headline, c.heads[k - 1]);
    }
  }
}

TEST_F(NewsFileTest, SystemWrittenFileSumsToItsSize) {
  std::string file;
  for (int m = 0; m < 5; ++m) file += Message("stamp", "head", std::vector<std::string>(static_cast<size_t>(m), "text"));
  WriteFile("GZT.DAT", file);
  ASSERT_EQ(Load(), 5);
  for (int k = 1; k < 5; ++k)
    EXPECT_EQ(file.compare(table[k].TextOffset + table[k].TextSize, 4, kMarker), 0);
  EXPECT_EQ(table[5].TextOffset + table[5].TextSize, file.size());
}

TEST_F(NewsFileTest, OnlyTheFirst55MessagesAreIndexed) {
  std::string file;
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
  int m = 0;
  while (file.size() < 70000) file += Message("s", "h" + std::to_string(++m), std::vector<std::string>(30, line));
  WriteFile("GZT.DAT", file);
  const int count = Load();
  ASSERT_GT(count, 0);
  ASSERT_LT(count, m);
  const std::string text = Message("", "", std::vector<std::string>(30, line)).substr(kMarker.size() + 6);
  for (int k = 1; k <= count; ++k) EXPECT_EQ(TextOf(file, k), text);
  // The first message left out is the first whose text starts beyond 65535.
  size_t marker = 0;
  for (int k = 0; k <= count; ++k) marker = file.find(kMarker, k ? marker + 1 : 0);
  const size_t nextText = marker + Message("s", "h" + std::to_string(count + 1), {}).size();
  EXPECT_GT(nextText, 0xFFFFu);

  // One message whose text alone is larger than 65535 bytes is not indexed either.
  WriteFile("GZT.DAT", Message("s", "big", std::vector<std::string>(1000, line)));
  EXPECT_EQ(Load(), 0);
}

TEST_F(NewsFileTest, BinaryGarbageLoadsWithoutHarm) {
  std::string garbage;
  uint32_t x = 99;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1103515245 + 12345;
    garbage += static_cast<char>((x >> 16) & 0xFF);
    if (i % 997 == 0) garbage += "\r\n" + kMarker + "\r\n";
  }
  WriteFile("GZT.DAT", garbage);
  const int count = Load();
  EXPECT_LE(count, 55);
  for (int k = 1; k <= count; ++k) EXPECT_LE(table[k].TextOffset + table[k].TextSize, garbage.size());
}

TEST_F(NewsFileTest, InsertPutsTheNewMessageFirst) {
  const std::string old = "stray line\r\n" + Message("old stamp", "Old", {std::string(80, 'o')});
  WriteFile("GZT.DAT", old);
  WriteFile(kEditTempName, "first\r\n" + std::string(80, 'n') + "\rthird\r\n\x1a");
  EXPECT_EQ(Insert("New").outcome, StoreOutcome::Stored);
  EXPECT_EQ(ReadFile("GZT.DAT"), "stray line\r\n" +
                                     Message(" 3/07/93 at  8:04:09 pm", "New", {"first", std::string(73, 'n'), "third"}) +
                                     Message("old stamp", "Old", {std::string(73, 'o')}));
  // The edited text is the caller's to delete once stored.
  EXPECT_TRUE(FileExists(kEditTempName));
  EXPECT_FALSE(FileExists(kNewsTempName));
}

TEST_F(NewsFileTest, InsertIntoAnEmptyFileAndRefusedAt55Messages) {
  WriteFile("GZT.DAT", "");
  WriteFile(kEditTempName, "x\r\n");
  Insert("Only");
  ASSERT_EQ(Load(), 1);

  std::string file;
  for (int m = 1; m <= 55; ++m) file += Message("s", "h" + std::to_string(m), {"t"});
  WriteFile("GZT.DAT", file);
  WriteFile(kEditTempName, "newest\r\n");
  EXPECT_EQ(Insert("h0").outcome, StoreOutcome::TooMany);
  EXPECT_EQ(ReadFile("GZT.DAT"), file);
  EXPECT_EQ(ReadFile(kEditTempName), "newest\r\n");
}

TEST_F(NewsFileTest, RewriteReplacesOrRemovesOneMessage) {
  const std::string m1 = Message("s1", "One", {"a", "b"}), m3 = Message("s3", "Three", {"e"});
  const std::string file = m1 + Message("s2", "Two", {"c", "d"}) + m3;
  WriteFile("GZT.DAT", file);
  WriteFile(kEditTempName, "new c\r\n\x1a");
  EXPECT_EQ(Rewrite(2, true, "Two, edited").outcome, StoreOutcome::Stored);
  EXPECT_EQ(ReadFile("GZT.DAT"), m1 + Message("s2", "Two, edited", {"new c"}) + m3);
  EXPECT_EQ(ReadFile(kEditTempName), "new c\r\n\x1a");
  EXPECT_FALSE(FileExists(kNewsTempName));

  WriteFile(kEditTempName, "left alone");
  EXPECT_EQ(Rewrite(2, false).outcome, StoreOutcome::Stored);
  EXPECT_EQ(ReadFile("GZT.DAT"), m1 + m3);
  EXPECT_EQ(ReadFile(kEditTempName), "left alone");
}

TEST_F(NewsFileTest, RewriteKeepsLinesBeforeTheFirstMarkerAndMessagesBeyondTheIndex) {
  std::string file = "stray\r\n";
  for (int m = 1; m <= 58; ++m) file += Message("s", "h" + std::to_string(m), {"t"});
  WriteFile("GZT.DAT", file);
  ASSERT_EQ(Load(), 55);
  Rewrite(1, false);
  EXPECT_EQ(ReadFile("GZT.DAT"), "stray\r\n" + file.substr(7 + Message("s", "h1", {"t"}).size()));
  // A message number outside the file picks nothing and changes nothing.
  const std::string now = ReadFile("GZT.DAT");
  EXPECT_EQ(Rewrite(99, false).outcome, StoreOutcome::MessageGone);
  WriteFile(kEditTempName, "unused\r\n");
  EXPECT_EQ(Rewrite(0, true).outcome, StoreOutcome::MessageGone);
  EXPECT_EQ(ReadFile("GZT.DAT"), now);
}

// Whatever a text holds (typed, imported, a copy of GZT.DAT itself), it
// reads back as the one message it was: a line that is the marker gets a
// blank after it, and a bare LF in a line (typed with ^P ^J) ends a line
// there, as every reader of the file takes it.
TEST_F(NewsFileTest, NoTextLineEverReadsBackAsAMarker) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {"a marker line", "before\r\n" + kMarker + "\r\nstamp\r\nhead\r\nafter\r\n",
       {"before", kMarker + " ", "stamp", "head", "after"}},
      {"a marker after a bare LF", "x\n" + kMarker + "\r\n", {"x", kMarker + " "}},
      {"a whole news file", Message("s1", "h1", {"t1"}) + Message("s2", "h2", {}),
       {kMarker + " ", "s1", "h1", "t1", kMarker + " ", "s2", "h2"}},
      {"a marker with a blank already", kMarker + " \r\n", {kMarker + " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = Message("s", "h", {});
    WriteFile("GZT.DAT", old);
    WriteFile(kEditTempName, c.text);
    ASSERT_EQ(Insert("n").outcome, StoreOutcome::Stored);
    EXPECT_EQ(ReadFile("GZT.DAT"), Message(" 3/07/93 at  8:04:09 pm", "n", c.stored) + old);
    ASSERT_EQ(Load(), 2);
    EXPECT_EQ(headlines[2], "h");
  }
}

// A headline is one line of GZT.DAT, whichever way it came (a kept text's
// file is not typed): a line end in it would forge a message, a 0x1A end the
// file, a NUL make it no text file.
TEST_F(NewsFileTest, HeadlinesThatWouldBreakTheFileAreRefusedAtTheStore) {
  const std::string old = Message("s", "h", {"t"});
  const std::string forged = "x\r\n" + kMarker + "\r\n01/01/99 at 12:00:00 am";
  for (const std::string& headline : {forged, std::string("a\nb"), std::string("a\x1A" "b"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(headline);
    WriteFile("GZT.DAT", old);
    WriteFile(kEditTempName, "text\r\n");
    const StoreResult added = Insert(headline);
    EXPECT_EQ(added.outcome, StoreOutcome::Refused);
    EXPECT_NE(added.reason.find("the headline holds"), std::string::npos) << added.reason;
    EXPECT_EQ(Rewrite(1, true, headline).outcome, StoreOutcome::Refused);
    EXPECT_EQ(ReadFile("GZT.DAT"), old);
  }
  // Delete takes no headline.
  EXPECT_EQ(Rewrite(1, false).outcome, StoreOutcome::Stored);
}

// The message is found again by what was picked, not by its number: when
// another session moved, changed or removed it, nothing of theirs is lost.
TEST_F(NewsFileTest, ChangesFindThePickedMessageByItsContent) {
  const std::string a = Message("sa", "A", {"a"}), b = Message("sb", "B", {"b"}), c = Message("sc", "C", {"c"});
  const std::string other = Message("so", "Other", {"o"});
  struct Case {
    const char* name;
    int picked;
    bool replace;
    std::string meanwhile;  // GZT.DAT as another session left it
    StoreOutcome outcome;
    std::string after;
  };
  const Case cases[] = {
      {"moved down by an add: replace", 1, true, other + a + b + c, StoreOutcome::Stored,
       other + Message("sa", "A2", {"new"}) + b + c},
      {"moved up by a delete: remove", 3, false, b + c, StoreOutcome::Stored, b},
      {"changed: replace refused", 2, true, a + Message("sb", "B", {"theirs"}) + c, StoreOutcome::MessageGone,
       a + Message("sb", "B", {"theirs"}) + c},
      {"removed: remove refused", 1, false, b + c, StoreOutcome::MessageGone, b + c},
      {"one of two identical copies: the one nearest its place", 3, true, a + b + b + c + b,
       StoreOutcome::Stored, a + b + Message("sb", "A2", {"new"}) + c + b},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteFile("GZT.DAT", k.picked == 3 && k.replace ? a + b + b + c + b : a + b + c);
    const PickedMessage picked = Pick(k.picked);
    WriteFile("GZT.DAT", k.meanwhile);
    WriteFile(kEditTempName, "new\r\n\x1a");
    EXPECT_EQ(RewriteMessage(picked, k.replace, "A2", kEditTempName).outcome, k.outcome);
    EXPECT_EQ(ReadFile("GZT.DAT"), k.after);
    EXPECT_EQ(ReadFile(kEditTempName), "new\r\n\x1a");
  }
}

// A stamp or headline made of the marker bytes is still the stamp or the
// headline: every reader agrees on which message is which.
TEST_F(NewsFileTest, MarkerShapedStampsAndHeadlinesNeverShiftMessages) {
  const std::string m = kMarker;
  for (int place = 0; place < 3; ++place) {
    std::vector<std::string> msgs = {Message("s1", "One", {"1"}), Message("s2", "Two", {"2"}),
                                     Message("s3", "Three", {"3"})};
    msgs[static_cast<size_t>(place)] = Message(m, m, {"odd " + std::to_string(place)});
    const std::string file = msgs[0] + msgs[1] + msgs[2];
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE("odd message at " + std::to_string(place + 1) + ", chosen " + std::to_string(k));
      WriteFile("GZT.DAT", file);
      ASSERT_EQ(Load(), 3);
      EXPECT_EQ(ReadNewsFileFacts().messages, 3);
      EXPECT_EQ(headlines[place + 1], m);
      Rewrite(k, false);
      std::vector<std::string> left = msgs;
      left.erase(left.begin() + (k - 1));
      EXPECT_EQ(ReadFile("GZT.DAT"), left[0] + left[1]);

      WriteFile("GZT.DAT", file);
      WriteFile(kEditTempName, "edited\r\n");
      const PickedMessage picked = Pick(k);
      RewriteMessage(picked, true, "New", kEditTempName);
      std::vector<std::string> edited = msgs;
      edited[static_cast<size_t>(k) - 1] = Message(CutTo(picked.stamp, kStampMax), "New", {"edited"});
      EXPECT_EQ(ReadFile("GZT.DAT"), edited[0] + edited[1] + edited[2]);
    }
  }
}

// A news file edited on the host ends its lines in LF alone, or in CR alone:
// every message stays, and the file is written back in CR LF.
TEST_F(NewsFileTest, BareLfAndLoneCrFilesKeepEveryMessage) {
  std::string crlf;
  for (int k = 1; k <= 5; ++k) crlf += Message("s" + std::to_string(k), "h" + std::to_string(k), {"t", "u"});
  for (const char* end : {"\n", "\r"}) {
    SCOPED_TRACE(end[0] == '\n' ? "LF" : "CR");
    std::string host = crlf;
    for (size_t at = host.find("\r\n"); at != std::string::npos; at = host.find("\r\n", at + 1))
      host.replace(at, 2, end);
    WriteFile("GZT.DAT", host);
    ASSERT_EQ(Load(), 5);
    EXPECT_EQ(headlines[5], "h5");
    WriteFile(kEditTempName, "x\r\n");
    Insert("New");
    EXPECT_EQ(ReadFile("GZT.DAT"), Message(" 3/07/93 at  8:04:09 pm", "New", {"x"}) + crlf);
  }
}

// Reading stops at a 0x1A byte; what follows it (a hand-made file, a headline
// typed with ^P ^Z by an older version) is no message to list, but a change
// writes it back rather than dropping it. A DOS end-of-file mark goes.
TEST_F(NewsFileTest, BytesPastAnEndOfFileByteSurviveEveryChange) {
  const std::string m1 = Message("s1", "One", {"a"}), m3 = Message("s3", "Three", {"e"});
  const std::string before = m1 + kMarker + "\r\ns2\r\nTwo\r\nText ";
  const std::string after = std::string("\x1A of two\r\n") + m3;
  WriteFile(kEditTempName, "x\r\n");
  const std::string added = Message(" 3/07/93 at  8:04:09 pm", "New", {"x"});
  struct Case {
    const char* what;
    std::function<StoreResult()> change;
    std::string expected;
  } cases[] = {
      {"add", [&] { return Insert("New"); }, added + before + "\r\n" + after},
      {"edit", [&] { return Rewrite(1, true, "Uno"); }, Message("s1", "Uno", {"x"}) + before.substr(m1.size()) +
                                                          "\r\n" + after},
      {"delete", [&] { return Rewrite(2, false); }, m1 + after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("GZT.DAT", before + after);
    ASSERT_EQ(Load(), 2);
    EXPECT_EQ(c.change().outcome, StoreOutcome::Stored);
    EXPECT_EQ(ReadFile("GZT.DAT"), c.expected);
  }
  WriteFile("GZT.DAT", m1 + "\x1A\x1A");
  Insert("New");
  EXPECT_EQ(ReadFile("GZT.DAT"), added + m1);
}

TEST_F(NewsFileTest, OpenFailuresChangeNothing) {
  const std::string file = Message("s", "h", {"t"});
  WriteFile("GZT.DAT", file);
  // No edited text: nothing stored, and the store says why.
  EXPECT_EQ(Insert("h").outcome, StoreOutcome::TextMissing);
  EXPECT_EQ(Rewrite(1, true).outcome, StoreOutcome::TextMissing);
  EXPECT_EQ(ReadFile("GZT.DAT"), file);
  WriteFile(kEditTempName, "t\r\n");
  // No news file.
  std::filesystem::remove("GZT.DAT");
  try {
    Insert("h");
    FAIL() << "no stop";
  } catch (const ProgramExit& e) {
    // The edited text is still there, and the Sysop is told so.
    EXPECT_EQ(e.lines, (std::vector<std::string>{"ExistOnPath but other error", "DatName=GZT.DAT",
                                                 "IoResult=" + std::to_string(ENOENT),
                                                 "The new message text is kept in edited.txt"}));
  }
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().rfind("GZT.$$$", 0), std::string::npos) << entry.path();
}

// A link planted at GZT.$$$ is replaced by the journal, never written
// through: its target stays as it was.
TEST_F(NewsFileTest, ALinkAtGztTempIsNeverFollowed) {
  const std::string file = Message("s", "h", {"t"}) + Message("s2", "h2", {"t2"});
  WriteFile("GZT.DAT", file);
  WriteFile("victim", "victim's bytes");
  WriteFile(kEditTempName, "t\r\n");
  ASSERT_EQ(::symlink("victim", kNewsTempName), 0);
  EXPECT_EQ(Rewrite(1, false).outcome, StoreOutcome::Stored);
  EXPECT_EQ(ReadFile("GZT.DAT"), Message("s2", "h2", {"t2"}));
  EXPECT_EQ(ReadFile("victim"), "victim's bytes");
  EXPECT_FALSE(FileExists(kNewsTempName));
}

TEST_F(NewsFileTest, CopyFileBytesCopiesInPlace) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
  WriteFile("src", bytes);
  WriteFile("dst", std::string(9000, 'z'));
  ::chmod("dst", 0604);
  struct stat before{}, after{};
  ::stat("dst", &before);
  CopyFileBytes("src", "dst");
  ::stat("dst", &after);
  EXPECT_EQ(ReadFile("dst"), bytes);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
}

TEST_F(NewsFileTest, CopyFileBytesNeverReportsAShortCopyAsDone) {
  WriteFile("src", std::string(5000, 'a'));
  WriteFile("dst", "old");
  // A file size limit fails the copy's writes part way, as a full disk does.
  int code = 0;
  {
    test::FileSizeLimit limit(1024);
    try {
      CopyFileBytes("src", "dst");
    } catch (const ProgramExit& e) {
      code = e.code;
    }
  }
  EXPECT_EQ(code, EFBIG) << "a short copy stops the program";
  // A device is no news file: nothing is written into it in place.
  EXPECT_THROW(CopyFileBytes("src", "/dev/full"), ProgramExit);
  EXPECT_THROW(CopyFileBytes("missing", "dst"), ProgramExit);
}

// A GZT.$$$ is only ever the complete new content (it gets that name once
// flushed whole): the next update, or start-up, puts it in place first.
TEST_F(NewsFileTest, AJournalLeftByAKilledUpdateIsFinishedFirst) {
  const std::string file = Message("s", "h", {"t"}) + Message("s2", "h2", {"t2"});
  const std::string complete = Message("new", "n", {"x"}) + file;
  WriteFile(kEditTempName, "x\x1A");
  struct Case {
    const char* name;
    std::function<StoreResult()> update;
    std::string after;
  };
  const Case cases[] = {
      {"insert", [&] { return InsertMessage("i", "st", kEditTempName); }, Message("st", "i", {"x"}) + complete},
      {"replace", [&] { return RewriteMessage(PickOf(ParseNewsBytes(complete), 1), true, "r", kEditTempName); },
       Message("new", "r", {"x"}) + file},
      {"delete", [&] { return RewriteMessage(PickOf(ParseNewsBytes(complete), 2), false, "", ""); },
       Message("new", "n", {"x"}) + Message("s2", "h2", {"t2"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("GZT.DAT", file.substr(0, 10));  // cut off by the kill during the copy back
    WriteFile(kNewsTempName, complete);
    ::chmod(kNewsTempName, 0400);  // the journal's mark
    WriteFile("GZT.$$$.a1b2c3", "a temporary cut off by a kill");
    const StoreResult r = c.update();
    EXPECT_EQ(r.leftOver.kind, LeftOver::Finished);
    EXPECT_EQ(r.outcome, StoreOutcome::Stored);
    EXPECT_EQ(ReadFile("GZT.DAT"), c.after);
    EXPECT_FALSE(FileExists(kNewsTempName));
    EXPECT_FALSE(FileExists("GZT.$$$.a1b2c3"));
  }
  EXPECT_EQ(FinishInterruptedUpdate("GZT.DAT").kind, LeftOver::None);
}

// A GZT.$$$ without the journal's mark (an older Gazetron's, which a kill may
// have cut off) is neither put in place nor lost: it is set aside, and the
// update goes on from GZT.DAT as it is.
TEST_F(NewsFileTest, AnUnmarkedGztTempIsSetAsideNotTakenForAJournal) {
  const std::string file = Message("s", "h", {"t"});
  WriteFile("GZT.DAT", file);
  const std::string cut = Message("new", "n", {"x"}).substr(0, 9);
  WriteFile(kNewsTempName, cut);
  WriteFile(kEditTempName, "x\x1A");
  const StoreResult r = InsertMessage("i", "st", kEditTempName);
  EXPECT_EQ(r.leftOver.kind, LeftOver::SetAside);
  EXPECT_EQ(ReadFile("GZT.DAT"), Message("st", "i", {"x"}) + file);
  EXPECT_TRUE(r.leftOver.damaged);
  EXPECT_EQ(ReadFile("GZT.$$$.old"), cut);
  EXPECT_FALSE(FileExists(kNewsTempName));
}

}  // namespace
}  // namespace gzt
