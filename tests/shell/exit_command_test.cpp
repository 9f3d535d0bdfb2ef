// Exit and the menu tell the Sysop when the bulletins no longer show the news file.
#include <fcntl.h>
#include <sys/stat.h>

#include "bulletin/rebuild.h"
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "support/fixture_config.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

const std::string kQuestion = "The bulletins are out of date. Rebuild them now? [Y]  ";

void SetTime(const std::string& name, long t) {
  // Sets the access and modification times to a fixed base plus t seconds, so a larger t means a
  // newer file and the order does not hang on how fast the test runs. A failed ASSERT_EQ leaves
  // only this helper; the calling test goes on.
  const timespec times[2] = {{1000000000 + t, 0}, {1000000000 + t, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

// The screen is recorded at each wait for a key, so the size of shown counts the waits: one after
// Exit means that the question was asked, zero that the command ended by itself.
class ExitCommandTest : public test::KitTest {
 protected:
  void SetUp() override {
    test::KitTest::SetUp();
    app.config = test::FixtureConfig(dir + "/", kPrinterPaper);
    BuildMainMenu(app.menu);
    term.onRead = [this](const Screen& s) { shown.push_back(s); };
  }
  // Bulletins written, then the news file changed after them.
  void MakeStale() {
    test::WriteFile("GZT.DAT", test::TextFixture("worked_example.dat.txt"));
    // A text no rebuild would write, so a test can tell from the contents whether the file was
    // replaced.
    test::WriteFile("GZT.ANS", "old\r\n");
    test::WriteFile("GZT.ASC", "old\r\n");
    // The times come after all the writes, because writing a file stamps it with the present time
    // and would undo them.
    SetTime("GZT.ANS", 10);
    SetTime("GZT.ASC", 10);
    SetTime("GZT.DAT", 20);
  }
  // The indexes follow the order of the menu. RebuildOutputSaysWhenTheBulletinsAreOutOfDate
  // asserts the item's text first, so a moved item shows up there.
  const MenuItem& RebuildItem() const { return app.menu.boxes[1].items[4]; }
  App app{kit};
  std::vector<Screen> shown;
};

TEST_F(ExitCommandTest, OutOfDateBulletinsAreRebuiltOnYOrEnterWithTheLastJustification) {
  for (KeyWord answer : {KeyOfChar('y'), key::Enter}) {
    for (bool centred : {true, false}) {
      // Needed in each of the four rounds, since the rebuild of the round before has made the
      // bulletins current.
      MakeStale();
      shown.clear();
      app.bulletins.centerText = centred;
      // Marks centerText as the justification of a rebuild made in this session. Without the mark
      // the bulletin on disk decides, which the next test checks.
      app.bulletins.rebuiltThisSession = true;
      term.Push(answer);
      EXPECT_EQ(DispatchCommand(app, kCmdExit), CommandOutcome::Exit);
      ASSERT_EQ(shown.size(), 1u);
      // The question is 54 characters long, so the other 26 cells of the row must be blank.
      EXPECT_EQ(test::Row(shown[0], 1), kQuestion + std::string(80 - kQuestion.size(), ' '));
      EXPECT_TRUE(test::AllAttr(shown[0], 1, 1, static_cast<int>(kQuestion.size()), 1, 0x0E));
      const auto lines = test::SplitCrLf(test::ReadFile("GZT.ASC"));
      ASSERT_EQ(lines.size(), 12u);
      // The 73 characters from index 3 include the padding, and only the padding tells a centred
      // line from a left-justified one.
      EXPECT_EQ(lines[8].substr(3, 73), JustifyLine("Welcome back!", centred));
      EXPECT_NE(test::ReadFile("GZT.ANS"), "old\r\n");
      // The question is gone; the rebuild's notice stands in its place.
      EXPECT_EQ(test::Row(kit.screen, 1), " Built GZT.ANS and GZT.ASC: 1 message" + std::string(43, ' '));
    }
  }
}

TEST_F(ExitCommandTest, WithoutARebuildInThisSessionYKeepsTheJustificationTheBulletinShows) {
  for (bool centred : {true, false}) {
    // Built earlier, by another session or a scheduled job; this one has
    // rebuilt nothing and holds the start value of centerText.
    test::WriteFile("GZT.DAT", test::TextFixture("worked_example.dat.txt"));
    RebuildOutputFiles(app.bulletins.styleTemplate, app.config, centred);
    SetTime("GZT.ANS", 10);
    SetTime("GZT.ASC", 10);
    SetTime("GZT.DAT", 20);
    App later{kit};
    later.config = app.config;
    BuildMainMenu(later.menu);
    // With centred true, a rebuild that went by centerText would move the text to the left and
    // fail below, so the right answer can only come from the bulletin.
    ASSERT_FALSE(later.bulletins.centerText);
    term.Push(KeyOfChar('Y'));
    DispatchCommand(later, kCmdExit);
    const auto lines = test::SplitCrLf(test::ReadFile("GZT.ASC"));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[8].substr(3, 73), JustifyLine("Welcome back!", centred)) << centred;
  }
}

TEST_F(ExitCommandTest, NLeavesTheBulletinsAndCurrentBulletinsAskNothing) {
  MakeStale();
  // N declines the rebuild but does not cancel the exit.
  term.Push(KeyOfChar('N'));
  EXPECT_EQ(DispatchCommand(app, kCmdExit), CommandOutcome::Exit);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(test::ReadFile("GZT.ASC"), "old\r\n");
  EXPECT_EQ(test::ReadFile("GZT.ANS"), "old\r\n");

  // At 5 the news file is older than the bulletins at 10, so Exit has nothing to ask.
  SetTime("GZT.DAT", 5);
  shown.clear();
  EXPECT_EQ(DispatchCommand(app, kCmdExit), CommandOutcome::Exit);
  EXPECT_TRUE(shown.empty()) << "no key was waited for";
}

TEST_F(ExitCommandTest, RebuildOutputSaysWhenTheBulletinsAreOutOfDate) {
  ASSERT_EQ(RebuildItem().text, "Rebuild Output");
  const std::string usual = RebuildItem().help;
  EXPECT_EQ(usual, "(Re)Build the ANSI and ASCII Gazetron output files");
  MakeStale();
  // The help line is worked out by PrepareMenu, so it has to be called after each change before
  // the item is looked at.
  PrepareMenu(app);
  EXPECT_EQ(RebuildItem().help, usual + ": they are OUT OF DATE");
  // The usual text has 50 characters and the addition 22, together 72, which fits the 80 columns
  // of the row it is shown in.
  EXPECT_LE(RebuildItem().help.size(), 80u);
  DispatchCommand(app, kCmdLeftJustify);
  PrepareMenu(app);
  EXPECT_EQ(RebuildItem().help, usual);
}

// Another session's Add while this one moves through the menu.
TEST_F(ExitCommandTest, RebuildOutputsHelpLineTurnsOutOfDateWhileTheMenuIsOpen) {
  MakeStale();
  SetTime("GZT.DAT", 5);  // current bulletins
  PrepareMenu(app);
  bool changed = false;
  term.onRead = [&](const Screen& s) {
    shown.push_back(s);
    // The first screen is the closed menu, Enter gives the second and four Downs the sixth,
    // shown[5], on Rebuild Output. The news file changes only after that screen was drawn; Up
    // gives shown[6], and Down returns to the item in shown[7], where the new text must appear.
    if (shown.size() == 6 && !changed) {
      SetTime("GZT.DAT", 30);
      changed = true;
    }
  };
  // News, then down to Rebuild Output, up and down again, Esc twice.
  term.Push({key::Enter, key::Down, key::Down, key::Down, key::Down, key::Up, key::Down, key::Esc, key::Esc});
  MenuChoose(kit, app.menu);
  ASSERT_GE(shown.size(), 8u);
  const std::string usual = "(Re)Build the ANSI and ASCII Gazetron output files";
  // The space after the usual text proves that nothing was added to it yet.
  EXPECT_EQ(test::Row(shown[5], 1).substr(0, usual.size() + 1), usual + " ");
  const std::string stale = usual + ": they are OUT OF DATE";
  EXPECT_EQ(test::Row(shown[7], 1).substr(0, stale.size()), stale);
}

// Whatever changes the bulletins' bytes makes them out of date as a change of
// the news file does, until a rebuild writes them with it; a change taken
// back leaves them current.
TEST_F(ExitCommandTest, ASettingThatChangesTheBulletinsMakesThemOutOfDate) {
  const std::string usual = "(Re)Build the ANSI and ASCII Gazetron output files";
  struct Change {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*apply)(NewsConfig&);
  };
  const Change changes[] = {
      {"style", [](NewsConfig& c) { c.style = kBanner; }},
      {"border colour", [](NewsConfig& c) { c.colors.border = 0x0C; }},
      {"second text colour", [](NewsConfig& c) { c.colors.textLine2 = 0x71; }},
      {"BBS name", [](NewsConfig& c) { c.bbsName = "Other BBS"; }},
      {"Sysop name", [](NewsConfig& c) { c.sysopName = "Someone"; }},
      {"initial code", [](NewsConfig& c) { c.controlCodes[0] = "@CLS@"; }},
      {"control code 3", [](NewsConfig& c) { c.controlCodes[3] = "@PAUSE@"; }},
      {"ANSI file name", [](NewsConfig& c) { c.ansiFileName = "NEWS.ANS"; }},
      {"ASCII file name", [](NewsConfig& c) { c.asciiFileName = "NEWS.ASC"; }},
      {"output path", [](NewsConfig& c) { c.outputPath = ""; }},
      {"page length", [](NewsConfig& c) { c.pageLength = 23; }},
  };
  for (const Change& ch : changes) {
    SCOPED_TRACE(ch.what);
    // A new App for each row keeps one row's settings and rebuild state out of the next. The files
    // stay on disk, but the rebuild below writes them again before the first check.
    App run{kit};
    run.config = test::FixtureConfig(dir + "/", kPrinterPaper);
    BuildMainMenu(run.menu);
    test::WriteFile("GZT.DAT", test::TextFixture("worked_example.dat.txt"));
    // The news file is put far into the past, so from here on only the changed setting can make
    // the bulletins out of date.
    SetTime("GZT.DAT", 5);
    DispatchCommand(run, kCmdCenterText);
    PrepareMenu(run);
    EXPECT_EQ(run.menu.boxes[1].items[4].help, usual) << "written with the settings in use";

    const NewsConfig before = run.config;
    ch.apply(run.config);
    PrepareMenu(run);
    EXPECT_EQ(run.menu.boxes[1].items[4].help, usual + ": they are OUT OF DATE");
    shown.clear();
    // N leaves the files as they are, which the next step relies on when it takes the change back.
    term.Push(KeyOfChar('N'));
    DispatchCommand(run, kCmdExit);
    ASSERT_EQ(shown.size(), 1u) << "Exit asks";
    EXPECT_EQ(test::Row(shown[0], 1).substr(0, kQuestion.size()), kQuestion);

    const NewsConfig changed = run.config;
    // Nothing has been written since the first rebuild, so the state must come from comparing the
    // settings with those of the bulletins; a flag set once by a change would still say out of
    // date.
    run.config = before;
    PrepareMenu(run);
    EXPECT_EQ(run.menu.boxes[1].items[4].help, usual) << "the change taken back";
    run.config = changed;
    DispatchCommand(run, kCmdLeftJustify);
    PrepareMenu(run);
    EXPECT_EQ(run.menu.boxes[1].items[4].help, usual) << "rebuilt with it";
    shown.clear();
    EXPECT_EQ(DispatchCommand(run, kCmdExit), CommandOutcome::Exit);
    EXPECT_TRUE(shown.empty()) << "Exit asks nothing";
  }
  // Where no bulletin was ever written there is nothing out of date.
  ::unlink("GZT.ANS");
  ::unlink("GZT.ASC");
  ::unlink("NEWS.ANS");
  ::unlink("NEWS.ASC");
  {
    App fresh{kit};
    fresh.config = test::FixtureConfig(dir + "/", kThreeDee);
    BuildMainMenu(fresh.menu);
    PrepareMenu(fresh);
    // Changes the style from ThreeDee to Banner, which would count as out of date if a bulletin
    // existed.
    DispatchCommand(fresh, kCmdBanner);
    PrepareMenu(fresh);
    EXPECT_EQ(fresh.menu.boxes[1].items[4].help, usual);
  }
  // The style command itself, as the Sysop picks it from the menu.
  App run{kit};
  run.config = test::FixtureConfig(dir + "/", kThreeDee);
  BuildMainMenu(run.menu);
  DispatchCommand(run, kCmdCenterText);
  PrepareMenu(run);
  EXPECT_EQ(run.menu.boxes[1].items[4].help, usual);
  DispatchCommand(run, kCmdBanner);
  PrepareMenu(run);
  EXPECT_EQ(run.menu.boxes[1].items[4].help, usual + ": they are OUT OF DATE");
  // An empty news file has nothing to publish, whatever the settings.
  test::WriteFile("GZT.DAT", "");
  PrepareMenu(run);
  EXPECT_EQ(run.menu.boxes[1].items[4].help, usual);
}

TEST_F(ExitCommandTest, OutputStyleBoxOpensOnTheConfiguredStyle) {
  const MenuBox& styles = app.menu.boxes[4];
  ASSERT_EQ(styles.items[0].text, "PrinterPaper");
  const char* names[] = {"PrinterPaper", "Marquis", "NewsPaper", "Banner", "DriveIn", "ThreeDee", "Simple"};
  for (int style = 0; style < kStyleCount; ++style) {
    app.config.style = static_cast<uint8_t>(style);

    PrepareMenu(app);
    // The highlight is an index into the items, so this holds the order of the menu to the order
    // of the style codes.
    EXPECT_EQ(styles.items[static_cast<size_t>(styles.highlighted)].text, names[style]);
  }
  // A code no item has leaves the highlight alone.
  app.config.style = 9;
  PrepareMenu(app);
  // The loop's last round left the highlight on Simple, item 6, and the code 9 must not move it.
  EXPECT_EQ(styles.highlighted, 6);
}

}  // namespace
}  // namespace gzt
