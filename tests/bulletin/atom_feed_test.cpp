// The news feed: stamps read as local moments, the document byte for byte,
// ids that follow the message's content.
#include "bulletin/atom_feed.h"

#include <cstdlib>
#include <ctime>

#include "bulletin/feed_time.h"
#include "store/news_parse.h"
#include "support/fixture_config.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::TextFixture;

// Eastern time, its daylight saving rules written out (no zone files).
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    if (hadTz_) oldTz_ = tz;
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadTz_) ::setenv("TZ", oldTz_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool hadTz_ = false;
  std::string oldTz_;
};

TEST(StampParseTest, ReadsTheStampsTheProgramWritesAndNothingElse) {
  struct Case {
    const char* stamp;
    bool ok;
    StampTime t;
  } cases[] = {
      {" 3/07/93 at  8:04:09 pm", true, {1993, 3, 7, 20, 4, 9}},
      {"12/20/91 at 11:22:01 am", true, {1991, 12, 20, 11, 22, 1}},
      {"01/27/92 at 12:00:00 am", true, {1992, 1, 27, 0, 0, 0}},   // midnight, the samples' zero padding
      {" 1/01/26 at 12:30:00 pm", true, {2026, 1, 1, 12, 30, 0}},  // noon; 26 is 2026
      {" 2/29/68 at  1:00:00 AM", true, {2068, 2, 29, 1, 0, 0}},   // below 69: this century
      {" 1/01/69 at  1:00:00 am", true, {1969, 1, 1, 1, 0, 0}},
      {" 2/29/93 at  1:00:00 am", false, {}},  // no such day
      {"13/01/93 at  1:00:00 am", false, {}},
      {" 1/01/93 at  0:00:00 am", false, {}},  // the 12-hour clock has no hour 0
      {" 1/01/93 at  1:60:00 am", false, {}},
      {" 1/01/93 at  1:00:00 xm", false, {}},
      {" 1/01/93 at  1:00:00 am and more", false, {}},
      {" 1/01/93  1:00:00 am", false, {}},
      {"", false, {}},
      {"news", false, {}},
  };
  for (const Case& c : cases) {
    StampTime t;
    ASSERT_EQ(ParseStamp(c.stamp, &t), c.ok) << c.stamp;
    if (!c.ok) continue;
    EXPECT_EQ(t.year, c.t.year) << c.stamp;
    EXPECT_EQ(t.month, c.t.month) << c.stamp;
    EXPECT_EQ(t.day, c.t.day) << c.stamp;
    EXPECT_EQ(t.hour, c.t.hour) << c.stamp;
    EXPECT_EQ(t.minute, c.t.minute) << c.stamp;
    EXPECT_EQ(t.second, c.t.second) << c.stamp;
  }
}

TEST_F(ZoneTest, LocalMomentsCarryTheOffsetOfTheirDate) {
  EXPECT_EQ(Rfc3339Local(StampTime{1991, 12, 20, 11, 22, 1}), "1991-12-20T11:22:01-05:00");
  EXPECT_EQ(Rfc3339Local(StampTime{2026, 7, 4, 20, 4, 9}), "2026-07-04T20:04:09-04:00");
  // The hour after the clocks go forward exists; the one before them too.
  EXPECT_EQ(Rfc3339Local(StampTime{2026, 3, 8, 1, 59, 59}), "2026-03-08T01:59:59-05:00");
  EXPECT_EQ(Rfc3339Local(StampTime{2026, 3, 8, 3, 0, 0}), "2026-03-08T03:00:00-04:00");
  EXPECT_EQ(Rfc3339Local(std::time_t{0}), "1969-12-31T19:00:00-05:00");
}

class AtomFeedTest : public ZoneTest {
 protected:
  FeedSource Source(const ParsedNewsFile& news, const NewsConfig& config) {
    FeedSource s;
    s.news = &news;
    s.config = &config;
    s.fallbackTime = 700000000;  // 1992-03-07T15:26:40-05:00
    s.version = "1.10";
    return s;
  }
};

// The worked example's news file with a hand-made message after it (no
// date in its stamp, so the news file's last change stands for it; markup,
// a tab and control bytes in its text): the document byte for byte.
TEST_F(AtomFeedTest, TheFeedOfTheWorkedExampleIsByteExact) {
  const std::string bytes = TextFixture("worked_example.dat.txt") +
                            "\xFE\xFD\xFE\xFD\r\nsome day\r\nTabs\t& <marks>\r\n\x01\tsmile\x7f\r\n\r\nend\r\n";
  const ParsedNewsFile news = ParseNewsBytes(bytes);
  const NewsConfig config = test::FixtureConfig("", kPrinterPaper);
  std::string error;
  const std::string feed = AtomFeedBytes(Source(news, config), &error);
  ASSERT_FALSE(feed.empty()) << error;
  EXPECT_EQ(feed, test::Fixture("worked_example.atom.xml"));
}

// Without libxml2 there is no feed, and the reason names the package.
TEST_F(AtomFeedTest, AMissingXmlLibraryIsToldNotWritten) {
  const ParsedNewsFile news = ParseNewsBytes(TextFixture("worked_example.dat.txt"));
  const NewsConfig config = test::FixtureConfig("", kPrinterPaper);
  std::string error;
  EXPECT_EQ(AtomFeedBytesWith("libxml2-not-installed.so.2", Source(news, config), &error), "");
  EXPECT_NE(error.find("not installed (Debian package libxml2)"), std::string::npos) << error;
  // A library without the text writer (the C library itself) is refused as such.
  error.clear();
  EXPECT_EQ(AtomFeedBytesWith("libc.so.6", Source(news, config), &error), "");
  EXPECT_NE(error.find("lacks the text writer"), std::string::npos) << error;
}

TEST_F(AtomFeedTest, IdsFollowTheContentNotThePlace) {
  const NewsConfig config = test::FixtureConfig("", kPrinterPaper);
  const ParsedNewsFile news = ParseNewsBytes(TextFixture("styles.dat.txt"));
  ASSERT_GE(news.messages.size(), 2u);
  const FeedSource source = Source(news, config);
  const ParsedMessage& m = news.messages[0];
  const std::string id = EntryId(source, m, 1);
  EXPECT_EQ(id.rfind("tag:corvalis-bbs,1992:news/", 0), 0u) << id;
  EXPECT_EQ(EntryId(source, m, 1), id) << "the same message, the same id";
  EXPECT_NE(EntryId(source, m, 2), id) << "a second message alike has its own";
  for (auto edit : {+[](ParsedMessage& x) { x.headline += "!"; }, +[](ParsedMessage& x) { x.lines.push_back(""); },
                    +[](ParsedMessage& x) { x.stamp[0] = '9'; }, +[](ParsedMessage& x) { x.lines[0] += " "; }}) {
    ParsedMessage changed = m;
    edit(changed);
    EXPECT_NE(EntryId(source, changed, 1), id);
  }
  // Where it stands in the file and what the Sysop and BBS are called
  // elsewhere do not count; the site's address makes the ids its own.
  ParsedMessage moved = m;
  moved.markerOffset += 500;
  moved.textOffset += 500;
  EXPECT_EQ(EntryId(source, moved, 1), id);
  FeedSource site = source;
  site.siteUrl = "https://bbs.example.org/news.html#top";
  EXPECT_EQ(EntryId(site, m, 1), "https://bbs.example.org/news.html#news-" + id.substr(id.rfind('/') + 1));
}

}  // namespace
}  // namespace gzt
