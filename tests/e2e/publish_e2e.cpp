// The publishing jobs as cron runs them: the UTF-8 copies, the web page and
// the feed, all in one run with the rebuild, each failure with its own exit
// code, every file replaced whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "config/config_file.h"
#include "shell/command_line.h"
#include "store/news_file.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::FileExists;
using test::ReadFile;
using test::WriteFile;

class PublishE2E : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    config = DefaultConfig();
    SaveConfig(config);
    EnsureNewsFile(kNewsFileName);
  }
  int Run(const std::string& args) {
    const std::string cmd = "cd '" + dir + "' && /usr/bin/env -i " + GAZETRON_BINARY + " " + args +
                            " </dev/null >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Err() { return ReadFile(dir + "/err.txt"); }
  // Temporaries left beside the published files (their name, a dot, six
  // characters).
  int Temporaries() {
    static const std::regex temporary(R"((GZT\.AN|GZT\.AS|news|page|feed|a\.|b\.).*\.[A-Za-z0-9]{6})");
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (std::regex_match(e.path().filename().string(), temporary)) ++n;
    return n;
  }
  NewsConfig config;
};

TEST_F(PublishE2E, EverythingInOneRunWithTheRebuild) {
  ASSERT_EQ(Run("--rebuild center --utf8 --html news.html --atom news.xml"), 0) << Err();
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(ReadFile("out.txt"), "");
  for (const char* name : {"GZT.ANS", "GZT.ASC", "GZT.ANS.utf8", "GZT.ASC.utf8", "news.html", "news.xml"})
    EXPECT_TRUE(FileExists(name)) << name;
  EXPECT_NE(ReadFile("news.html").find("<title>Corvalis BBS News</title>"), std::string::npos);
  EXPECT_NE(ReadFile("news.xml").find("<title type=\"text\">Gazetron Coming Soon !!</title>"), std::string::npos);
  EXPECT_EQ(Temporaries(), 0);
  // Named copies, and the page and feed alone from what stands.
  ASSERT_EQ(Run("-rl --utf8-ansi a.txt --utf8-ascii b.txt"), 0) << Err();
  EXPECT_TRUE(FileExists("a.txt"));
  EXPECT_TRUE(FileExists("b.txt"));
  ::unlink("news.html");
  ::unlink("news.xml");
  ASSERT_EQ(Run("--html news.html --atom news.xml"), 0) << Err();
  EXPECT_TRUE(FileExists("news.html"));
  EXPECT_TRUE(FileExists("news.xml"));
}

// Each file that cannot be written has its exit code; the others asked for
// are made all the same, and the first failure gives the status.
TEST_F(PublishE2E, EachFailureHasItsOwnCodeAndTheOthersAreStillMade) {
  ASSERT_EQ(::mkdir("page", 0755), 0);
  ASSERT_EQ(::mkdir("feed", 0755), 0);
  ASSERT_EQ(::mkdir("GZT.ASC.utf8", 0755), 0);

  EXPECT_EQ(Run("--html page --atom news.xml"), kExitNoInput) << "no bulletin to make the page from yet";
  EXPECT_NE(Err().find("GZT.ANS"), std::string::npos) << Err();
  EXPECT_TRUE(FileExists("news.xml")) << "the feed needs no bulletin";

  WriteFile("GZT.ANS.utf8", "old copy");
  EXPECT_EQ(Run("--rebuild left --utf8 --html news.html"), kExitUtf8Copies);
  EXPECT_NE(Err().find("GZT.ASC.utf8"), std::string::npos) << Err();
  EXPECT_NE(Err().find("the bulletin files are written"), std::string::npos) << Err();
  EXPECT_TRUE(FileExists("GZT.ANS"));
  EXPECT_EQ(ReadFile("GZT.ANS.utf8"), "old copy");
  EXPECT_TRUE(FileExists("news.html")) << "the page follows a rebuild whose copies failed";

  EXPECT_EQ(Run("--html page --atom news2.xml"), kExitWebPage);
  EXPECT_NE(Err().find("cannot write page"), std::string::npos) << Err();
  EXPECT_TRUE(FileExists("news2.xml"));

  EXPECT_EQ(Run("--atom feed --html news2.html"), kExitFeed);
  EXPECT_NE(Err().find("cannot write feed"), std::string::npos) << Err();
  EXPECT_TRUE(FileExists("news2.html"));

  EXPECT_EQ(Run("--atom feed --html page"), kExitWebPage) << "the page is made first";
  EXPECT_EQ(Temporaries(), 0);
}

// A link at a published file's name, left by another user, is replaced: what
// it points to is neither read nor written.
TEST_F(PublishE2E, LinksAtTheNamesAreReplacedNeverFollowed) {
  WriteFile("victim", "not yours");
  for (const char* name : {"news.html", "news.xml", "GZT.ANS.utf8", "GZT.ASC.utf8"})
    ASSERT_EQ(::symlink("victim", name), 0) << name;
  ASSERT_EQ(Run("--rebuild left --utf8 --html news.html --atom news.xml"), 0) << Err();
  EXPECT_EQ(ReadFile("victim"), "not yours");
  for (const char* name : {"news.html", "news.xml", "GZT.ANS.utf8", "GZT.ASC.utf8"}) {
    struct stat st{};
    ASSERT_EQ(::lstat(name, &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
  }
}

// A feed of an empty news file is still a feed: no entries, and the news
// file's last change as its time.
TEST_F(PublishE2E, AnEmptyNewsFileGivesAFeedWithoutEntries) {
  WriteFile("GZT.DAT", "");
  ASSERT_EQ(Run("--atom news.xml"), 0) << Err();
  const std::string feed = ReadFile("news.xml");
  EXPECT_NE(feed.find("<feed xmlns=\"http://www.w3.org/2005/Atom\">"), std::string::npos);
  EXPECT_EQ(feed.find("<entry>"), std::string::npos);
}

}  // namespace
}  // namespace gzt
