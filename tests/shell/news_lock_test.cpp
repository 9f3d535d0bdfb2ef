#include "screens/lock_question.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "config/config_file.h"
#include "store/edit_file.h"
#include "store/news_file.h"
#include "term/keys.h"
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "support/test_env.h"

namespace gzt {
namespace {

// Another process's lock on the news file, played by a second open file
// description in this process (flock locks belong to those).
class OtherWriter {
 public:
  explicit OtherWriter(const char* path) : fd_(::open(path, O_RDONLY)) { ::flock(fd_, LOCK_EX); }
  ~OtherWriter() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class NewsLockTest : public test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    EnsureNewsFile(kNewsFileName);
    app.config = DefaultConfig();
    app.config.outputPath = "";
  }
  App app{kit};
};

TEST_F(NewsLockTest, BusyRebuildAsksAndGivingUpWritesNothing) {
  OtherWriter other(kNewsFileName);
  std::string question;
  term.onRead = [&](const Screen& s) {
    question = test::Row(s, 1);
    term.Push(KeyOfChar('n'));
  };
  DispatchCommand(app, kCmdCenterText);
  EXPECT_EQ(question.find("GZT.DAT is in use by another Gazetron. Try again? [Y]"), 0u) << question;
  EXPECT_FALSE(test::FileExists("GZT.ANS"));
  EXPECT_FALSE(test::FileExists("GZT.ASC"));
  EXPECT_FALSE(clock.delays.empty());  // it waited on the clock before asking
  EXPECT_EQ(kit.WindowCount(), 0u);
}

TEST_F(NewsLockTest, RetryAfterTheOtherWriterFinishedRebuilds) {
  OtherWriter other(kNewsFileName);
  term.onRead = [&](const Screen&) {
    other.Release();
    term.Push(key::Enter);  // the default answer: try again
  };
  DispatchCommand(app, kCmdLeftJustify);
  EXPECT_TRUE(test::FileExists("GZT.ANS"));
  EXPECT_TRUE(test::FileExists("GZT.ASC"));
  // The lock is let go afterwards: another writer gets it at once.
  FileLock again;
  EXPECT_TRUE(again.Acquire(kNewsFileName, 0, clock));
}

}  // namespace
}  // namespace gzt

namespace gzt {
namespace {

// The lock is taken for the store's read-compare-write only, after the
// Sysop has typed: giving up there keeps the edited text.
TEST_F(NewsLockTest, BusyNewsFileChangeAsksAndGivingUpKeepsEverything) {
  const std::string before = test::ReadFile(kNewsFileName);
  auto add = [&](char answer) {
    std::vector<KeyWord> keys = {KeyOfChar('N'), KeyOfChar('e'), KeyOfChar('w'), key::Enter, KeyOfChar('t'),
                                 CtrlKey('K'), KeyOfChar('X')};
    term.keys.assign(keys.begin(), keys.end());
    term.onRead = [&, answer](const Screen& s) {
      if (!term.keys.empty()) return;
      const std::string row = test::Row(s, 1);
      if (row.find("Try again?") != std::string::npos) term.Push(KeyOfChar(answer));
      if (row.find("Not stored: the text is kept in GZT{E}.") != std::string::npos) term.Push(key::Space);
    };
    DispatchCommand(app, kCmdAddMessage);
  };
  {
    OtherWriter other(kNewsFileName);
    add('N');
  }
  EXPECT_EQ(test::ReadFile(kNewsFileName), before);
  // The edit is not lost: its file stays for the next start to offer.
  const std::vector<std::string> kept = test::SavedTextFiles(".");
  ASSERT_EQ(kept.size(), 1u);
  SavedText text;
  ASSERT_TRUE(ParseSavedText(test::ReadFile(kept[0]), text));
  EXPECT_EQ(text.headline, "New");
  EXPECT_EQ(text.text, "t");
  std::filesystem::remove(kept[0]);
  add('Y');
  EXPECT_NE(test::ReadFile(kNewsFileName).find("\r\nNew\r\nt\r\n"), std::string::npos);
  EXPECT_TRUE(test::SavedTextFiles(".").empty());
}

}  // namespace
}  // namespace gzt
