// The journal of GZT.DAT: beside the file it belongs to, proven complete by
// its own content, never overwriting what it sets aside.
#include "store/news_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "store/news_file.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::FileExists;
using test::ReadFile;
using test::WriteFile;

const std::string kMarker = "\xFE\xFD\xFE\xFD";

std::string Message(const std::string& stamp, const std::string& headline, const std::string& line) {
  return kMarker + "\r\n" + stamp + "\r\n" + headline + "\r\n" + line + "\r\n";
}

std::vector<std::string> Names(const std::string& at) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(at)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class NewsJournalTest : public test::TempDirTest {
 protected:
  const std::string old = Message("s1", "h1", "t1") + Message("s2", "h2", "t2");
  const std::string newer = Message("s0", "h0", "t0") + old;
};

TEST_F(NewsJournalTest, OnlyAWholeJournalReadsBack) {
  const std::string bytes = JournalBytes(newer);
  EXPECT_EQ(ParseJournal(bytes), std::optional<std::string>(newer));
  EXPECT_EQ(ParseJournal(JournalBytes("")), std::optional<std::string>(""));
  // Every cut-off form, and every single changed byte, is refused.
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ParseJournal(bytes.substr(0, n))) << n;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string bad = bytes;
    bad[i] = static_cast<char>(bad[i] ^ 0x04);
    EXPECT_FALSE(ParseJournal(bad)) << i;
  }
  EXPECT_FALSE(ParseJournal(bytes + "x"));
  EXPECT_FALSE(ParseJournal(newer));  // the bare content of an older journal
}

// GZT.DAT found along PATH keeps its journal in its own directory: a start or
// rebuild from any directory finishes it, and a journal in another
// directory never reaches it.
TEST_F(NewsJournalTest, TheJournalLivesBesideTheNewsFile) {
  std::filesystem::create_directories("board/one");
  std::filesystem::create_directories("here");
  WriteFile("board/one/GZT.DAT", old);
  ::setenv("PATH", (dir + "/board/one").c_str(), 1);
  ASSERT_EQ(::chdir("here"), 0);
  const std::string news = LocateNewsFile();
  ASSERT_EQ(news, dir + "/board/one/GZT.DAT");
  EXPECT_EQ(JournalName(news), dir + "/board/one/GZT.$$$");

  // A change writes nothing in the current directory.
  WriteFile("edited.txt", "t0\r\n");
  ASSERT_EQ(InsertMessage("h0", "s0", "edited.txt").outcome, StoreOutcome::Stored);
  EXPECT_EQ(ReadFile(news), newer);
  EXPECT_EQ(Names("."), std::vector<std::string>{"edited.txt"});
  EXPECT_EQ(Names(dir + "/board/one"), std::vector<std::string>{"GZT.DAT"});

  // Another board's journal, left in the current directory, is not this
  // GZT.DAT's: it stays where it is and nothing of it is put in place.
  WriteFile("GZT.$$$", JournalBytes(Message("other", "board", "x")));
  EXPECT_EQ(FinishInterruptedUpdate(news).kind, LeftOver::None);
  EXPECT_EQ(ReadFile(news), newer);
  EXPECT_TRUE(FileExists("GZT.$$$"));

  // Its own journal, left by a kill during the copy, is finished from here.
  WriteFile(news, newer.substr(0, 17));
  WriteFile(dir + "/board/one/GZT.$$$", JournalBytes(old));
  WriteFile(dir + "/board/one/GZT.$$$.Ab12Cd", "a temporary cut off by a kill");
  const LeftOver left = FinishInterruptedUpdate(news);
  EXPECT_EQ(left.kind, LeftOver::Finished);
  EXPECT_EQ(left.journal, dir + "/board/one/GZT.$$$");
  EXPECT_EQ(ReadFile(news), old);
  EXPECT_EQ(Names(dir + "/board/one"), std::vector<std::string>{"GZT.DAT"});
}

// GZT.DAT reached through a link of the Sysop's own: the journal is the one
// beside the file itself, which a start reaching the file directly finds.
TEST_F(NewsJournalTest, ThroughAnOwnLinkTheJournalIsBesideTheFileItself) {
  std::filesystem::create_directory("board");
  WriteFile("board/GZT.DAT", old);
  ASSERT_EQ(::symlink("board/GZT.DAT", "GZT.DAT"), 0);
  EXPECT_EQ(JournalName("GZT.DAT"), "board/GZT.$$$");
  WriteFile("board/GZT.$$$", JournalBytes(newer));
  EXPECT_EQ(FinishInterruptedUpdate("GZT.DAT").kind, LeftOver::Finished);
  EXPECT_EQ(ReadFile("board/GZT.DAT"), newer);
  EXPECT_TRUE(std::filesystem::is_symlink("GZT.DAT"));
  EXPECT_EQ(Names("board"), std::vector<std::string>{"GZT.DAT"});
}

// Completeness is the journal's content, not its mode or owner: a journal
// readable by the group (GZT.DAT's bits in a shared directory) is finished.
TEST_F(NewsJournalTest, AWholeJournalIsFinishedWhateverItsMode) {
  for (mode_t mode : {0664, 0644, 0600, 0400}) {
    SCOPED_TRACE(mode);
    WriteFile("GZT.DAT", old.substr(0, 5));
    WriteFile("GZT.$$$", JournalBytes(newer));
    ::chmod("GZT.$$$", mode);
    EXPECT_EQ(FinishInterruptedUpdate("GZT.DAT").kind, LeftOver::Finished);
    EXPECT_EQ(ReadFile("GZT.DAT"), newer);
    EXPECT_FALSE(FileExists("GZT.$$$"));
  }
}

// What cannot be proven a journal is set aside, each time under a new name,
// and said to leave GZT.DAT maybe damaged; a directory or a FIFO in the way
// is moved too, and the change goes through.
TEST_F(NewsJournalTest, WhatIsNoJournalIsSetAsideNeverOverwritten) {
  WriteFile("GZT.DAT", old);
  WriteFile("edited.txt", "t0\r\n");
  const std::string first = "cut off", second = JournalBytes(newer).substr(0, 40);
  WriteFile("GZT.$$$", first);
  LeftOver left = FinishInterruptedUpdate("GZT.DAT");
  EXPECT_EQ(left.kind, LeftOver::SetAside);
  EXPECT_TRUE(left.damaged);
  EXPECT_EQ(left.keptAs, "GZT.$$$.old");
  EXPECT_NE(LeftOverText(left).find("GZT.DAT may be damaged"), std::string::npos);
  WriteFile("GZT.$$$", second);
  left = FinishInterruptedUpdate("GZT.DAT");
  EXPECT_EQ(left.keptAs, "GZT.$$$.old-2");
  EXPECT_EQ(ReadFile("GZT.$$$.old"), first);
  EXPECT_EQ(ReadFile("GZT.$$$.old-2"), second);
  EXPECT_EQ(ReadFile("GZT.DAT"), old);

  std::filesystem::create_directory("GZT.$$$");
  StoreResult r = InsertMessage("h0", "s0", "edited.txt");
  EXPECT_EQ(r.outcome, StoreOutcome::Stored);
  EXPECT_EQ(r.leftOver.kind, LeftOver::SetAside);
  EXPECT_FALSE(r.leftOver.damaged);
  EXPECT_TRUE(std::filesystem::is_directory("GZT.$$$.old-3"));
  EXPECT_EQ(ReadFile("GZT.DAT"), newer);

  ASSERT_EQ(::mkfifo("GZT.$$$", 0600), 0);
  r = RewriteMessage(PickOf(ParseNewsBytes(newer), 1), false, "", "");
  EXPECT_EQ(r.outcome, StoreOutcome::Stored);
  EXPECT_EQ(r.leftOver.keptAs, "GZT.$$$.old-4");
  EXPECT_EQ(ReadFile("GZT.DAT"), old);
  // The set-aside names are never taken for stale temporaries.
  EXPECT_EQ(Names("."), (std::vector<std::string>{"GZT.$$$.old", "GZT.$$$.old-2", "GZT.$$$.old-3",
                                                   "GZT.$$$.old-4", "GZT.DAT", "edited.txt"}));
}

// A journal that cannot be read (another user's, before journals took
// GZT.DAT's mode) is neither skipped nor set aside: no change goes on over
// it, and the change says which file and why.
TEST_F(NewsJournalTest, AJournalThatCannotBeReadBlocksEveryChange) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  WriteFile("GZT.DAT", old);
  WriteFile("GZT.$$$", JournalBytes(newer));
  ::chmod("GZT.$$$", 0);
  WriteFile("edited.txt", "t0\r\n");
  const StoreResult r = InsertMessage("h0", "s0", "edited.txt");
  EXPECT_EQ(r.outcome, StoreOutcome::CannotWrite);
  EXPECT_EQ(r.reason, "GZT.$$$: Permission denied");
  EXPECT_EQ(r.file, "GZT.$$$");
  EXPECT_EQ(ReadFile("GZT.DAT"), old);
  ::chmod("GZT.$$$", 0600);
  EXPECT_EQ(FinishInterruptedUpdate("GZT.DAT").kind, LeftOver::Finished);
  EXPECT_EQ(ReadFile("GZT.DAT"), newer);
}

// A directory where the journal would go that cannot be written refuses the
// change, naming the journal and the reason; nothing is lost.
TEST_F(NewsJournalTest, AnUnwritableDirectoryRefusesTheChangeWithItsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes every directory";
  std::filesystem::create_directory("ro");
  WriteFile("ro/GZT.DAT", old);
  ::chmod("ro", 0555);
  WriteFile("edited.txt", "t0\r\n");
  ::setenv("PATH", (dir + "/ro").c_str(), 1);
  const StoreResult r = InsertMessage("h0", "s0", "edited.txt");
  ::chmod("ro", 0755);
  EXPECT_EQ(r.outcome, StoreOutcome::CannotWrite);
  EXPECT_EQ(r.reason, dir + "/ro/GZT.$$$: Permission denied");
  EXPECT_EQ(r.file, dir + "/ro/GZT.$$$");
  EXPECT_EQ(r.error, EACCES);
  EXPECT_EQ(ReadFile("ro/GZT.DAT"), old);
}

}  // namespace
}  // namespace gzt
