/*
 * Checks how an output path is cleaned up and validated, against real directories in a temporary
 * working directory, and then drives the setup form with scripted keys. A form test queues its
 * keys with Keys and Type and calls Run. At each key read the terminal hook first records the
 * screen in seen and then hands over the next scripted key. The test then compares the resulting
 * config, the number of beeps and the recorded screens. Both the script and seen carry over
 * between runs in one test, so a loop that runs the form again clears what it relies on.
 */
#include "screens/setup_form.h"
#include "config/output_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <deque>
#include <ostream>
#include <vector>

#include "config/config_file.h"
#include "sys/program_exit.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

// Two blanks stand before "Press": the validation message ends in one and the form's suffix begins
// with another.
const std::string kRejected = std::string("Path does not exist or contains extra \"/\" ") + " Press any key...";

// A working directory with bbs/ and the file bbs/file.txt.
class PathTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    ASSERT_EQ(::mkdir("bbs", 0755), 0);
    test::WriteFile("bbs/file.txt", "x");
  }
};

// When ok is false the result member is not looked at, so those cases leave it empty.
struct CleanCase {
  const char* name;
  std::string text;  // "@" stands for the working directory
  bool ok;
  std::string result;
};

// Failure messages and test lists name the case instead of dumping its bytes.
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class CleanCases : public PathTest, public ::testing::WithParamInterface<CleanCase> {
 protected:
  // Each search starts again from the front of the string, so the loop ends only if dir itself
  // contains no '@'.
  std::string Expand(std::string s) {
    for (size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, dir);
    return s;
  }
};

TEST_P(CleanCases, CleanUp) {
  const CleanCase& c = GetParam();
  const std::optional<std::string> result = CleanOutputPath(Expand(c.text));
  EXPECT_EQ(result.has_value(), c.ok);
  // A refused path yields no value, and "unchanged" then stands on both sides. An unexpected
  // refusal fails here too, because "unchanged" is compared with the expanded result.
  EXPECT_EQ(result.value_or("unchanged"), c.ok ? Expand(c.result) : "unchanged");
}

// Clean-up is not a check for existence. "@/nodir/deeper" is cut back to "@/nodir/" although that
// directory is missing, while "@/bbs/missing", whose parent does exist, fails. A text already
// ending in a single slash comes back as it is. The length limit applies to a text without a final
// slash: "/nodir/" is 7 characters, so 247 more make 254, which passes, and 248 make 255, which
// fails.
INSTANTIATE_TEST_SUITE_P(
    Paths, CleanCases,
    ::testing::Values(CleanCase{"ExistingDirectoryGainsSlash", "@/bbs", true, "@/bbs/"},
                      CleanCase{"TrailingSlashKept", "@/bbs/", true, "@/bbs/"},
                      CleanCase{"ControlsAndBlanksTrimmed", "\t \x01@/bbs\r\n ", true, "@/bbs/"},
                      CleanCase{"RelativeDirectory", "bbs", true, "bbs/"},
                      CleanCase{"NoUpperCasing", "@/BBS", false, ""},
                      CleanCase{"ExistingFileCutBack", "@/bbs/file.txt", true, "@/bbs/"},
                      CleanCase{"RelativeFileCutToNothing", "bbs/file.txt", true, "bbs/"},
                      CleanCase{"MissingLastPartFails", "@/bbs/missing", false, ""},
                      CleanCase{"MissingRelativeNameFails", "missing", false, ""},
                      CleanCase{"MissingParentCutBack", "@/nodir/deeper", true, "@/nodir/"},
                      CleanCase{"FileAsParentCutBack", "@/bbs/file.txt/x", true, "@/bbs/file.txt/"},
                      CleanCase{"DoubleSlashFails", "@//bbs", false, ""},
                      CleanCase{"DoubleSlashAtEndFails", "@/bbs//", false, ""},
                      CleanCase{"EmptyIsEmpty", " ", true, ""},
                      CleanCase{"RootStays", "/", true, "/"},
                      CleanCase{"TwoHundredFiftyFourCharactersLookedUp", "/nodir/" + std::string(247, 'a'), true,
                                "/nodir/"},
                      CleanCase{"TwoHundredFiftyFiveCharactersFail", "/nodir/" + std::string(248, 'a'), false, ""},
                      CleanCase{"LongWithSlashNeedsNoLookUp", "/nodir/" + std::string(80, 'a') + "/", true,
                                "/nodir/" + std::string(80, 'a') + "/"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PathTest, ValidateAcceptsExistingDirectoriesOnly) {
  struct Case {
    std::string text;
    bool ok;
  };
  // Validation is stricter than clean-up about what remains. "nodir/deeper" cleans up to "nodir/"
  // but is refused here because that directory is missing, and "file.txt/x" is refused because its
  // parent is a file. "bbs/file.txt" passes, since it is cut back to the existing "bbs/". An empty
  // path is accepted.
  const Case cases[] = {
      {dir + "/bbs", true},        {dir + "/bbs/", true},       {"", true},  {"bbs", true},
      {dir + "/bbs/file.txt", true}, {"/", true},
      {dir + "/bbs/missing", false}, {dir + "/nodir/deeper", false}, {dir + "/nodir/", false},
      {dir + "//bbs", false},      {dir + "/bbs/file.txt/x", false},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a code or message left by an earlier refusal cannot satisfy the
    // checks below.
    int code = 0;
    std::string message;
    EXPECT_EQ(ValidateOutputPath(c.text, code, message), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(code, 10);
      EXPECT_EQ(message, "Path does not exist or contains extra \"/\" ");
    }
  }
}

// A path as long as a BBS's node directories come is taken; one whose '/'
// would not fit the 255 characters is refused as too long, not cut.
TEST_F(PathTest, ValidateRejectsADirectoryWhoseSlashWouldNotFit) {
  std::string fits = dir;
  while (fits.size() < kOutputPathMax - 1) {
    // Each step adds a slash and at most 100 letters, and the last step adds just enough to land
    // on the limit less one. With a dir of 20 characters the length goes 20, 121, 222 and then 222
    // + 1 + 31 = 254. Every level is created at once, because mkdir makes only one level at a
    // time.
    fits += "/" + std::string(std::min<size_t>(100, kOutputPathMax - 2 - fits.size()), 'd');
    ASSERT_EQ(::mkdir(fits.c_str(), 0755), 0) << fits;
  }
  ASSERT_EQ(fits.size(), kOutputPathMax - 1);
  // One character longer, 255, so its slash would be the 256th. The directory really exists, which
  // leaves the length as the only ground for refusing it.
  const std::string tooLong = fits + "e";
  ASSERT_EQ(::mkdir(tooLong.c_str(), 0755), 0);
  // Brings the whole path to one more than a multiple of 43. A dir of 20 characters gets 23
  // letters, and 20 + 1 + 23 = 44.
  const std::string node44 = dir + "/" + std::string(43 - dir.size() % 43, 'n');
  ASSERT_EQ(::mkdir(node44.c_str(), 0755), 0);
  int code = 0;
  std::string message;
  EXPECT_TRUE(ValidateOutputPath(node44, code, message));
  EXPECT_TRUE(ValidateOutputPath(fits, code, message));
  // Exactly 255 characters with the slash already typed: the limit is inclusive, and no second
  // slash is counted.
  EXPECT_TRUE(ValidateOutputPath(fits + "/", code, message));
  EXPECT_FALSE(ValidateOutputPath(tooLong, code, message));
  EXPECT_EQ(code, kPathTooLongCode);
  EXPECT_EQ(message, "Path too long: at most 255 characters with its final \"/\" ");
  // This path is both too long and missing, and the length decides the code. The same missing name
  // under the short dir below gives the ordinary path error.
  EXPECT_FALSE(ValidateOutputPath(fits + "/nothere", code, message));
  EXPECT_EQ(code, kPathTooLongCode);
  EXPECT_FALSE(ValidateOutputPath(dir + "/nothere", code, message));
  EXPECT_EQ(code, kPathErrorCode);
}

// The Setup command's form at (9, 7) on the default configuration.
class SetupTest : public test::KitTest {
 protected:
  void SetUp() override {
    test::KitTest::SetUp();
    ASSERT_EQ(::mkdir("bbs", 0755), 0);
    config = DefaultConfig();
    // An existing directory with its slash, so the clean-up of the path leaves it alone in tests
    // that are about other fields.
    config.outputPath = dir + "/";
    // Each key is typed only when the program waits for one, so keys meant
    // for after a message are not thrown away with the keys typed ahead.
    term.onRead = [this](const Screen& s) {
      // Recorded before the key is handed over: seen[n] shows the effect of the first n keys, not
      // of the key about to be read.
      seen.push_back(s);
      if (!script.empty()) {
        term.Push(script.front());
        script.pop_front();
      }
    };
  }
  // Appends to the script, so calls to Keys and Type play back in the order they are written.
  void Keys(std::initializer_list<KeyWord> ks) { script.insert(script.end(), ks); }
  void Type(const std::string& text) {
    // The cast keeps bytes above 127 from turning negative where char is signed.
    for (char ch : text) script.push_back(KeyOfChar(static_cast<uint8_t>(ch)));
  }
  // The window's corner is column 9, row 7. The tests find 0x13 on the fixed texts and 0x4F on the
  // title.
  void Run() { RunSetupForm(kit, config, {9, 7, 0x13, 0x13, 0x4F}); }
  NewsConfig config;
  std::deque<KeyWord> script;
  std::vector<Screen> seen;
};

KeyWord K(char ch) { return KeyOfChar(static_cast<uint8_t>(ch)); }

TEST_F(SetupTest, WindowPromptsFieldsAndFixedTexts) {
  config.sysopName = std::string("Ann\x07");
  Keys({key::Esc});
  Run();
  // The first read happens with the form fully drawn and the BBS name being edited.
  const Screen& s = seen.at(0);
  // The corners put the window on columns 9-69 and rows 7-21, 61 by 15. The cell just right of the
  // lower corner must still be blank, so nothing is drawn beside the frame there.
  EXPECT_EQ(s.At(9, 7).ch, 0xD5);
  EXPECT_EQ(s.At(69, 21).ch, 0xBE);
  EXPECT_EQ(s.At(70, 21), (Cell{' ', 0x07}));
  EXPECT_EQ(Row(s, 7, 27, 51), " SetUp - <Esc> when done ");
  EXPECT_TRUE(test::AllAttr(s, 27, 7, 51, 7, 0x4F));
  const char* prompts[] = {"       BBS Name:", "     Sysop Name:", "    Output Path:", " ANSI File Name:",
                           "ASCII File Name:", "   Initial Code:", " Control Code 1:", " Control Code 2:",
                           " Control Code 3:"};
  // Visible widths only; a field may hold more text than it shows.
  const int widths[] = {30, 25, 40, 13, 13, 40, 40, 40, 40};
  for (int i = 0; i < 9; ++i) {
    const int row = 9 + i;
    EXPECT_EQ(Row(s, row, 11, 26), prompts[i]);
    EXPECT_TRUE(test::AllAttr(s, 11, row, 26, row, 0x1F)) << i;
    EXPECT_EQ(s.At(27, row).attr, 0x13);
    // Only the field being edited has the 0x74 colour.
    const TextAttr field = i == 0 ? 0x74 : 0x1E;
    for (int col = 28; col < 28 + widths[i]; ++col)
      if (s.At(col, row).ch >= 32) {
        EXPECT_EQ(s.At(col, row).attr, field) << i << " col " << col;
      }
    // The first cell past a field must have the window's colour again, which pins the width: the
    // 30 columns of the BBS name start at 28, so column 58 is checked.
    EXPECT_EQ(s.At(28 + widths[i], row).attr, 0x13) << "field " << i << " is " << widths[i] << " wide";
  }
  EXPECT_EQ(Row(s, 9, 28, 39), "Corvalis BBS");
  // "Ann" takes columns 28-30, so the control character stands in column 31.
  EXPECT_EQ(s.At(31, 10), (Cell{0x07, 0x0E})) << "control characters in their own colour";
  EXPECT_EQ(Row(s, 18, 11, 66), "Refer to your BBS hostware manual for the definition of ");
  EXPECT_EQ(Row(s, 19, 11, 63), "the control codes that will work with your software. ");
  EXPECT_EQ(Row(s, 20, 38, 61), "Current Style = THREEDEE");
  EXPECT_TRUE(test::AllAttr(s, 11, 18, 66, 19, 0x13));
  EXPECT_TRUE(test::AllAttr(s, 38, 20, 61, 20, 0x13));
  EXPECT_EQ(s.cursorCol, 28);
  EXPECT_EQ(s.cursorRow, 9);
}

TEST_F(SetupTest, MonochromeDisplayGetsTheMonochromeFormColours) {
  // The attributes passed to the form stay the same as on a colour display; only the terminal's
  // answer differs. Here the edited field, the other fields and control characters all share 0x70.
  term.colors = false;
  config.sysopName = std::string("Ann\x07");
  Keys({key::Esc});
  Run();
  const Screen& s = seen.at(0);
  EXPECT_TRUE(test::AllAttr(s, 11, 9, 26, 17, 0x0F)) << "prompts";
  EXPECT_EQ(s.At(28, 9).attr, 0x70) << "the field being edited";
  EXPECT_EQ(s.At(28, 10).attr, 0x70) << "a field";
  EXPECT_EQ(s.At(31, 10), (Cell{0x07, 0x70})) << "control characters";
}

TEST_F(SetupTest, HelpPromptOnRowOneForEachField) {
  const char* helps[] = {"Enter the BBS name",
                         "Enter the Sysop name ",
                         "Enter the directory for output files",
                         "Enter the output ANSI filename",
                         "Enter the output ASCII filename",
                         "Enter Control Code to be placed at the beginning of the output files",
                         "Enter first Control Code to be placed between output messages",
                         "Enter second Control Code to be placed between output messages",
                         "Enter third Control Code to be placed between output messages",
                         "Enter the rows your BBS shows between pauses (empty: page-fit off)"};
  // Marks the row so that the checks show the prompt blanking out to column 79, whatever was there
  // before, and leaving column 80 alone.
  kit.screen.Write(1, 1, std::string(80, '#'), 0x07);
  // Ten Enters pass through all ten fields and wrap to the first, so the eleventh screen shows the
  // first prompt again; hence the i % 10 below.
  for (int i = 0; i < 10; ++i) Keys({key::Enter});
  Keys({key::Esc});
  Run();
  ASSERT_EQ(seen.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    const std::string help = helps[i % 10];
    const Screen& s = seen[static_cast<size_t>(i)];
    EXPECT_EQ(Row(s, 1, 1, 79), help + std::string(79 - help.size(), ' ')) << i;
    EXPECT_TRUE(test::AllAttr(s, 1, 1, 79, 1, 0x0E)) << i;
    EXPECT_EQ(s.At(80, 1).ch, '#');
  }
  EXPECT_EQ(Row(kit.screen, 1, 1, 18), "Enter the BBS name") << "the last prompt stays after the form";
}

// The title says "<Esc> when done": Esc keeps the field being typed too.
TEST_F(SetupTest, EscKeepsTheFieldBeingTyped) {
  // The field already holds a name. The first character typed into a field just entered replaces
  // the old text instead of adding to it.
  Type("New BBS");
  Keys({key::Esc});
  Run();
  EXPECT_EQ(config.bbsName, "New BBS");
  EXPECT_EQ(term.beeps, 0);
}

TEST_F(SetupTest, EnterThenEscKeepsTheNewValue) {
  Type("New BBS");
  Keys({key::Enter, key::Esc});
  Run();
  EXPECT_EQ(config.bbsName, "New BBS");
  EXPECT_EQ(config.sysopName, "Ansel Quorry");
}

TEST_F(SetupTest, UpFromTheFirstFieldWrapsToTheLast) {
  // The first Up wraps to the page length, the second reaches the third control code. Two Downs
  // then go back over the page length and wrap to the BBS name, where 'b' replaces the old text.
  Keys({key::Up, key::Up});
  Type("code3");
  Keys({key::Down, key::Down, K('b'), key::Enter, key::Esc});
  Run();
  EXPECT_EQ(config.controlCodes[3], "code3");
  EXPECT_EQ(config.bbsName, "b");
}

// The last field, on the style's row: the rows the BBS shows between pauses.
TEST_F(SetupTest, PageLengthFieldTakesANumberOfRowsOrNothing) {
  Keys({key::Up, key::Esc});
  Run();
  // The second recorded screen, after Up has moved to the page length and before Esc is read.
  const Screen& s = seen.at(1);
  EXPECT_EQ(Row(s, 20, 11, 26), "    Page Length:");
  EXPECT_TRUE(test::AllAttr(s, 28, 20, 30, 20, 0x74)) << "three columns, being edited";
  EXPECT_EQ(s.At(31, 20).attr, 0x13);
  EXPECT_EQ(Row(s, 20, 38, 61), "Current Style = THREEDEE");
  EXPECT_EQ(s.cursorRow, 20);
  EXPECT_EQ(config.pageLength, 0);

  struct Case {
    const char* typed;
    int stored;
    int beeps;
  } cases[] = {{"23", 23, 0}, {"", 0, 0}, {"0", 0, 0}, {"300", 7, 1}, {"2x", 7, 1}, {"255", 255, 0}};
  // In the table, beeps only tells whether the text is refused. A refused one beeps twice, for
  // Enter and for the Esc that checks it again. For "300" the keys are Up, ^Y, the digits, Enter,
  // '!', Esc, '!', Esc.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A value other than 0, so that a refusal, which keeps 7, can be told from an empty field,
    // which stores 0.
    config.pageLength = 7;
    script.clear();
    seen.clear();
    term.beeps = 0;
    // ^Y empties the field. Without it the case that types nothing would simply keep the 7.
    Keys({key::Up, CtrlKey('Y')});
    Type(c.typed);
    Keys({key::Enter});
    if (c.beeps) Keys({KeyOfChar('!')});  // the key after the message
    // Esc checks the field in hand too: a refused number is refused again,
    // and Esc once more leaves the old value.
    if (c.beeps) Keys({key::Esc, KeyOfChar('!')});
    Keys({key::Esc});
    Run();
    EXPECT_EQ(config.pageLength, c.stored);
    EXPECT_EQ(term.beeps, c.beeps ? 2 : 0);
    if (c.beeps) {
      bool told = false;
      for (const Screen& shot : seen)
        told = told || Row(shot, 1).rfind("Page length: a number of rows up to 255, or empty for off  Press any key...", 0) == 0;
      EXPECT_TRUE(told);
    }
  }
  // Shown as stored: empty when off.
  config.pageLength = 24;
  script.clear();
  seen.clear();
  Keys({key::Esc});
  Run();
  EXPECT_EQ(Row(seen.at(0), 20, 28, 30), "24 ");
}

// The names hold their field's width; the output path and the file names
// hold 255 characters in their 40 and 13 columns, scrolling, and refuse the
// next one with a beep.
TEST_F(SetupTest, FieldsHoldTheirMaximumAndTheLongOnesScroll) {
  // Longer than the 40 columns of the path field, so the field has to scroll. The directories are
  // created because the form refuses a path that does not exist.
  std::string node = dir + "/bbs";
  while (node.size() < 44) node += "/n";
  ASSERT_TRUE(std::filesystem::create_directories(node));
  std::string name;
  // The repeating alphabet makes each stretch of the tail recognisable, so a display shifted by
  // one character would be noticed.
  for (int i = 0; i < 255; ++i) name += static_cast<char>('A' + i % 26);
  Keys({key::Enter});
  Type(std::string(30, 's'));
  Keys({key::Enter});
  Type(node);
  Keys({key::Enter});
  Type(name + "Z");
  Keys({key::Enter, key::Esc});
  Run();
  EXPECT_EQ(config.sysopName, std::string(25, 's'));
  EXPECT_EQ(config.outputPath, node + "/");
  EXPECT_EQ(config.ansiFileName, name);
  EXPECT_EQ(term.beeps, 5 + 1) << "the five Sysop characters too many and the 256th of the name";
  // The ANSI field (columns 28-40 of row 12) at its end while it was edited:
  // the tail of the name, the text before it marked.
  const Screen& atEnd = seen.at(seen.size() - 3);
  // This screen was taken as the extra 'Z' was about to be read, followed only by the reads for
  // Enter and Esc. The name is therefore full: 255 - 244 = 11 characters, between the mark and the
  // blank under the cursor, fill the 13 columns.
  EXPECT_EQ(Row(atEnd, 12, 28, 40), "<" + name.substr(244) + " ");
  EXPECT_EQ(atEnd.cursorCol, 40);
  // The path field, left, shows its beginning and marks the rest.
  EXPECT_EQ(Row(atEnd, 11, 28, 67), node.substr(0, 39) + ">");
}

TEST_F(SetupTest, ExistingDirectoryGainsSlash) {
  Keys({key::Enter, key::Enter});
  Type(dir + "/bbs");
  Keys({key::Enter, key::Esc});
  Run();
  EXPECT_EQ(config.outputPath, dir + "/bbs/");
  EXPECT_EQ(term.beeps, 0);
}

TEST_F(SetupTest, PathIsCleanedUpEvenWhenTheFormEndsAtOnce) {
  // Esc is pressed in the BBS name, so the path field is never entered; the clean-up belongs to
  // ending the form, not to leaving the field.
  config.outputPath = "  bbs";
  Keys({key::Esc});
  Run();
  EXPECT_EQ(config.outputPath, "bbs/");
}

TEST_F(SetupTest, StoredPathThatCannotBeCleanedUpStaysAsItWas) {
  // Clean-up fails for this name, but the field is not visited, so nothing is refused and the form
  // still ends.
  config.outputPath = "missing";
  Keys({key::CtrlEnter});
  Run();
  EXPECT_EQ(config.outputPath, "missing");
}

class RejectedPath : public SetupTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RejectedPath, IsReportedAndTheFieldKeepsItsText) {
  // The typed text plus the later 'z' must fit the 40 columns of the field. A longer working
  // directory would make it scroll, and the row comparisons below would not hold.
  const std::string typed = dir + GetParam();
  Keys({key::Enter, key::Enter});
  Type(typed);
  // Esc checks the path too: refused again, and an Esc right after that
  // refusal leaves the form with the path as it was.
  Keys({key::Enter, key::Space, K('z'), key::Esc, key::Space, key::Esc});
  Run();
  EXPECT_EQ(config.outputPath, dir + "/") << "Esc after the rejection stores nothing";
  EXPECT_EQ(term.beeps, 2);
  // Reads: two Enters, the typed text, Enter; then the answer to the message,
  // the 'z' in the field edited again, the Esc, the answer, the last Esc.
  const size_t answer = 2 + typed.size() + 1;
  // Five reads remain from the first message on: its answer, the 'z', the Esc, the second answer
  // and the last Esc.
  ASSERT_EQ(seen.size(), answer + 5);
  const Screen& msg = seen[answer];
  EXPECT_EQ(Row(msg, 1, 1, static_cast<int>(kRejected.size())), kRejected);
  EXPECT_TRUE(test::AllAttr(msg, 1, 1, static_cast<int>(kRejected.size()), 1, 0x0E));
  const Screen& back = seen[answer + 1];
  // The trailing blanks show that the longer message has been wiped, not just overwritten at its
  // start.
  EXPECT_EQ(Row(back, 1, 1, 40), "Enter the directory for output files    ");
  EXPECT_EQ(Row(back, 11, 28, 27 + static_cast<int>(typed.size())), typed);
  EXPECT_EQ(back.cursorRow, 11);
  EXPECT_EQ(Row(seen.back(), 11, 28, 28 + static_cast<int>(typed.size())), typed + "z")
      << "the key after the message is not a first key: it goes on with the text";
}

INSTANTIATE_TEST_SUITE_P(Paths, RejectedPath, ::testing::Values("/bbs/missing", "/nodir/deeper"),
                         [](const auto& p) { return std::string(p.param == "/bbs/missing" ? "MissingLastPart"
                                                                                          : "MissingParent"); });

TEST_F(SetupTest, EscOnAnInvalidPathIsRefusedOnceThenLeavesThePathAsItWas) {
  Keys({key::Enter, key::Enter});
  Type("nodir/x");
  // The Space only answers the message. The second Esc counts as coming right after the refusal,
  // so it leaves without another check.
  Keys({key::Esc, key::Space, key::Esc});
  Run();
  EXPECT_EQ(term.beeps, 1);
  EXPECT_EQ(config.outputPath, dir + "/");
}

TEST_F(SetupTest, AKeyBetweenTheRefusalAndEscMakesEscCheckAgain) {
  Keys({key::Enter, key::Enter});
  Type("nodir/x");
  // Backspace turns the text into "nodir/", which is still missing. Because a key came in between,
  // the next Esc is checked and refused again, and only the one after that leaves.
  Keys({key::Esc, key::Space, key::Backspace, key::Esc, key::Space, key::Esc});
  Run();
  EXPECT_EQ(term.beeps, 2);
  EXPECT_EQ(config.outputPath, dir + "/");
}

TEST_F(SetupTest, CorrectedPathIsStored) {
  Keys({key::Enter, key::Enter});
  Type("bbs/nope");
  // The Esc is used up by the message and does not count as the one that leaves the form, so
  // editing goes on.
  Keys({key::Enter, key::Esc});  // rejected, message answered with Esc
  for (int i = 0; i < 4; ++i) Keys({key::Backspace});
  // PgDn also ends the form, and it checks and stores the field in hand.
  Keys({key::PgDn});
  Run();
  EXPECT_EQ(config.outputPath, "bbs/");
  EXPECT_EQ(term.beeps, 1);
}

// Every field, every byte that gzt.cnf's lines treat specially (or that
// could pass for a line end), typed with ^P between two letters: what the
// form stores comes back whole from the file, and line breakers never reach it.
TEST_F(SetupTest, BytesTypedWithCtrlPSurviveSaveAndLoadInEveryField) {
  const uint8_t bytes[] = {10, 12, 13, 26, 27};
  for (int field = 0; field < 9; ++field) {
    for (uint8_t b : bytes) {
      SCOPED_TRACE("field " + std::to_string(field) + " byte " + std::to_string(b));
      // These three are turned away with a beep and leave "AB"; bytes 12 and 27 are accepted as
      // characters.
      const bool refused = b == 10 || b == 13 || b == 26;
      const std::string typed = std::string("A") + static_cast<char>(b) + "B";
      // The output path must name a directory to be stored.
      if (field == 2) {
        ::mkdir(typed.c_str(), 0755);
        ::mkdir("AB", 0755);
      }
      config = DefaultConfig();
      config.outputPath = dir + "/";
      script.clear();
      term.beeps = 0;
      for (int i = 0; i < field; ++i) Keys({key::Down});
      // 'A' replaces the default text, and ^P makes the field take the next key as a character
      // rather than a command.
      Keys({K('A'), CtrlKey('P'), KeyOfChar(b), K('B'), key::Enter, key::Esc});
      Run();
      const std::string stored = refused ? "AB" : typed;
      const std::string fields[] = {config.bbsName,         config.sysopName,       config.outputPath,
                                    config.ansiFileName,    config.asciiFileName,   config.controlCodes[0],
                                    config.controlCodes[1], config.controlCodes[2], config.controlCodes[3]};
      // Only the output path gains a slash when it is stored.
      EXPECT_EQ(fields[field], field == 2 ? stored + "/" : stored);
      EXPECT_EQ(term.beeps, refused ? 1 : 0);

      SaveConfig(config);
      NewsConfig loaded;
      LoadConfig(loaded);
      // Comparing the whole file image also catches a byte in one field that upsets the reading of
      // another. The control codes are compared once more as values in memory.
      EXPECT_EQ(ConfigFileBytes(loaded), ConfigFileBytes(config));
      EXPECT_EQ(loaded.controlCodes, config.controlCodes);
    }
  }
}

// The bulletins are written under these names inside the output directory:
// a name that would lead out of it, or none, is refused like a bad path.
TEST_F(SetupTest, FileNameFieldsTakeOnlyPlainNames) {
  const std::string kNotPlain = std::string(kFileNameErrorMessage) + " Press any key...";
  for (int field : {3, 4}) {
    for (const std::string bad : {"../x", "/etc/x", "..", "."}) {
      SCOPED_TRACE(std::to_string(field) + " " + bad);
      config = DefaultConfig();
      config.outputPath = dir + "/";
      script.clear();
      seen.clear();
      term.beeps = 0;
      for (int i = 0; i < field; ++i) Keys({key::Down});
      Type(bad);
      Keys({key::Enter, KeyOfChar('!')});  // the key after the message
      // After a refusal the field keeps its text and further typing is added to it, so the bad
      // name has to be cleared before the good one is typed.
      Keys({CtrlKey('Y')});
      Type("NEWS.TXT");
      Keys({key::Enter, key::Esc});
      Run();
      EXPECT_EQ(field == 3 ? config.ansiFileName : config.asciiFileName, "NEWS.TXT");
      EXPECT_EQ(term.beeps, 1);
      bool told = false;
      for (const Screen& s : seen) told = told || Row(s, 1).rfind(kNotPlain, 0) == 0;
      EXPECT_TRUE(told);
    }
  }
  // Esc checks a stored name as well; Esc once more leaves it alone.
  config.ansiFileName = "../old";
  script.clear();
  term.beeps = 0;
  // Three Downs reach the ANSI name. The first Esc is refused with the one beep, Space answers the
  // message, and the second Esc leaves the stored name as it was.
  Keys({key::Down, key::Down, key::Down, key::Esc, key::Space, key::Esc});
  Run();
  EXPECT_EQ(config.ansiFileName, "../old");
  EXPECT_EQ(term.beeps, 1);
}

TEST_F(SetupTest, StyleAndColoursAreNotTouchedAndTheScreenIsRestored) {
  config.style = kBanner;
  config.colors.border = 0x5A;
  // Row 12 lies under the window, so these characters come back only if the form restores what it
  // covered.
  kit.screen.Write(1, 12, std::string(80, 'q'), 0x21);
  const Screen before = kit.screen;
  Keys({key::Esc});
  Run();
  EXPECT_EQ(Row(seen.at(0), 20, 38, 59), "Current Style = BANNER");
  EXPECT_EQ(config.style, kBanner);
  EXPECT_EQ(config.colors.border, 0x5A);
  // Starts at row 2 because row 1 keeps the last help prompt after the form. Row compares
  // characters only, not colours.
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(Row(kit.screen, row), Row(before, row)) << row;
  EXPECT_FALSE(kit.HasWindow());
}

TEST_F(SetupTest, WindowThatDoesNotFitEndsTheProgramSayingSo) {
  const NewsConfig before = config;
  try {
    // From column 30 the 61 columns of the window would reach column 90 of an 80-column screen.
    RunSetupForm(kit, config, {30, 7, 0x13, 0x13, 0x4F});
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, std::vector<std::string>{"The Setup window does not fit on the screen."});
  }
  // The form gives up before it changes the configuration or waits for a key.
  EXPECT_EQ(ConfigFileBytes(config), ConfigFileBytes(before));
  EXPECT_EQ(term.reads, 0);
}

}  // namespace
}  // namespace gzt
