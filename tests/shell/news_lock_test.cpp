#include "news/news_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "config/config_file.h"
#include "news/news_file.h"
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

TEST_F(NewsLockTest, BusyNewsFileChangeAsksAndGivingUpKeepsEverything) {
  const std::string before = test::ReadFile(kNewsFileName);
  test::WriteFile(kEditTempName, "new text\x1A");
  app.messageTable[0].Headline = "New";
  OtherWriter other(kNewsFileName);
  term.onRead = [&](const Screen&) { term.Push(KeyOfChar('N')); };
  EXPECT_FALSE(InsertMessage(kit, app.messageTable));
  EXPECT_FALSE(RewriteMessage(kit, app.messageTable, 1, false));
  EXPECT_EQ(test::ReadFile(kNewsFileName), before);
  EXPECT_EQ(test::ReadFile(kEditTempName), "new text\x1A");  // the edit is not lost
  other.Release();
  term.onRead = nullptr;
  EXPECT_TRUE(InsertMessage(kit, app.messageTable));
  EXPECT_NE(test::ReadFile(kNewsFileName).find("new text"), std::string::npos);
}

}  // namespace
}  // namespace gzt
