// The style, colour and Setup commands as the dispatch table runs them.
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

class ConfigCommandsTest : public test::KitTest {
 protected:
  void SetUp() override {
    test::KitTest::SetUp();
    app.config = DefaultConfig();
  }
  App app{kit};
};

TEST_F(ConfigCommandsTest, StyleCommandsSetTheStyleAndShowItsNameForHalfASecond) {
  struct Case {
    uint32_t key;
    uint8_t style;
    const char* name;
  };
  const Case cases[] = {
      {kCmdPrinterPaper, 0, "PrinterPaper"}, {kCmdMarquis, 1, "Marquis"},   {kCmdNewsPaper, 2, "NewsPaper"},
      {kCmdBanner, 3, "Banner"},             {kCmdDriveIn, 4, "DriveIn"},   {kCmdThreeDee, 5, "ThreeDee"},
      {kCmdSimple, 6, "Simple"},
  };
  const Screen before = kit.screen;
  for (const auto& c : cases) {
    std::string notice;
    // The notice is gone by the time DispatchCommand returns, so it is caught while it is being
    // presented: when row 13 says "Selecting", row 14 holds the name.
    term.onPresent = [&notice](const Screen& s) {
      if (Row(s, 13, 30, 50).find(" Selecting ") != std::string::npos) notice = Row(s, 14, 31, 49);
    };
    clock.delays.clear();
    // Starts from a style other than the expected one, 5 in general and 0 for ThreeDee, so that a
    // command that sets nothing cannot pass.
    app.config.style = c.style == 5 ? 0 : 5;
    NewsConfig expected = app.config;
    expected.style = c.style;
    DispatchCommand(app, c.key);
    // Comparing the bytes of the whole configuration also shows a change to any other setting.
    EXPECT_EQ(ConfigFileBytes(app.config), ConfigFileBytes(expected)) << c.name;
    // Columns 31 to 49 are 19 cells, the width the name is centred in.
    EXPECT_EQ(notice, Centre(c.name, 19));
    EXPECT_EQ(clock.delays, std::deque<int>{500});
    EXPECT_EQ(test::ScreenDiff(kit.screen, before), "");
  }
}

TEST_F(ConfigCommandsTest, ColourCommandsPickForTheirSlotWithTheirTitle) {
  struct Case {
    uint32_t key;
    int slot;
    std::string title;
  };
  const Case cases[] = {
      {kCmdBorderColor, 1, " Select Border Color "},     {kCmdBbsSysopColor, 2, " Select BBS/Sysop Color "},
      {kCmdDateTimeColor, 3, " Select Color for Date/Time "}, {kCmdHeadlineColor, 4, " Select HeadLine Color "},
      {kCmdLine1Color, 5, " Select First Line Color "},  {kCmdLine2Color, 6, " Select Second Line Color "},
  };
  for (const auto& c : cases) {
    app.config = DefaultConfig();
    NewsConfig expected = app.config;
    // One Down in the picker adds 0x10 to the attribute, which is the next background with the
    // same foreground.
    ColorSlot(expected.colors, c.slot) = static_cast<TextAttr>(ColorSlot(expected.colors, c.slot) + 0x10);
    std::string titleRow;
    term.onRead = [&titleRow](const Screen& s) { titleRow = Row(s, 5, 8, 71); };
    term.Push({key::Down, key::Enter});
    DispatchCommand(app, c.key);
    EXPECT_EQ(ConfigFileBytes(app.config), ConfigFileBytes(expected)) << c.title;
    EXPECT_NE(titleRow.find(c.title), std::string::npos) << titleRow;
  }
  EXPECT_EQ(kit.frame.upperLeft, kDoubleFrame.upperLeft);
}

TEST_F(ConfigCommandsTest, SetupOpensTheFormAtNineSeven) {
  app.config.outputPath = "";
  Screen shown;
  // Each read overwrites the copy, so it ends as the form looked while waiting for Esc.
  term.onRead = [&shown](const Screen& s) { shown = s; };
  term.Push({KeyOfChar('Z'), key::Enter, key::Esc});
  DispatchCommand(app, kCmdSetup);
  EXPECT_EQ(Row(shown, 7, 27, 51), " SetUp - <Esc> when done ");
  // The corners at (9,7) and (69,21) make a box of 61 columns by 15 rows; the 25 characters of the
  // title, from column 27 to 51, are centred on its middle column, 39.
  EXPECT_EQ(shown.At(9, 7).ch, kit.frame.upperLeft);
  EXPECT_EQ(shown.At(69, 21).ch, kit.frame.lowerRight);
  EXPECT_EQ(shown.At(8, 7).attr, 0x07);
  EXPECT_EQ(Row(shown, 10, 11, 26), "     Sysop Name:");
  // The form opens on the BBS name, so the typed letter lands there, and leaving with Esc keeps
  // it.
  EXPECT_EQ(app.config.bbsName, "Z");
  EXPECT_EQ(kit.WindowCount(), 0u);
}

}  // namespace
}  // namespace gzt
