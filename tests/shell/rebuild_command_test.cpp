#include "store/news_file.h"
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"
#include "support/fixture_config.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

class RebuildCommandTest : public test::KitTest {
 protected:
  void SetUp() override {
    test::KitTest::SetUp();
    app.config = test::FixtureConfig(dir + "/", kPrinterPaper);
  }
  App app{kit};
};

TEST_F(RebuildCommandTest, StartUpCreatesTheNewsFile) {
  PrepareNewsStore(app);
  EXPECT_EQ(test::ReadFile("GZT.DAT"), test::TextFixture("sample.dat.txt"));
}

TEST_F(RebuildCommandTest, KeysSetTheJustificationAndRebuildUnderTheBox) {
  test::WriteFile("GZT.DAT", test::TextFixture("worked_example.dat.txt"));
  DispatchCommand(app, kCmdLeftJustify);
  EXPECT_FALSE(app.bulletins.centerText);
  EXPECT_EQ(test::ReadFile("GZT.ASC"), test::TextFixture("worked_example.asc.txt"));
  const Screen& shown = term.lastPresented;
  EXPECT_NE(test::Row(shown, 13).find(" Rebuilding "), std::string::npos);
  EXPECT_NE(test::Row(shown, 14).find(dir + "/GZT.ANS"), std::string::npos);
  EXPECT_NE(test::Row(shown, 15).find(dir + "/GZT.ASC"), std::string::npos);
  EXPECT_FALSE(kit.HasWindow());

  DispatchCommand(app, kCmdCenterText);
  EXPECT_TRUE(app.bulletins.centerText);
  const auto lines = test::SplitCrLf(test::ReadFile("GZT.ASC"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[8].substr(3, 73), std::string(30, ' ') + "Welcome back!" + std::string(30, ' '));
  // Row 1 tells what was built, until the next key.
  EXPECT_EQ(test::Row(kit.screen, 1), " Built GZT.ANS and GZT.ASC: 1 message" + std::string(43, ' '));
  EXPECT_TRUE(kit.NoticeUp());
}

TEST_F(RebuildCommandTest, TheNoticeCountsTheMessagesPublished) {
  PrepareNewsStore(app);  // the three samples
  DispatchCommand(app, kCmdCenterText);
  EXPECT_EQ(test::Row(kit.screen, 1, 1, 40), " Built GZT.ANS and GZT.ASC: 3 messages  ");
}

}  // namespace
}  // namespace gzt
