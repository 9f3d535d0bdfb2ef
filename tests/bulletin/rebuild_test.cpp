/*
 * Checks the rebuild that turns the news file GZT.DAT into the bulletins GZT.ANS and GZT.ASC. A
 * typical test writes GZT.DAT into the current directory, adjusts a config, calls Rebuild and
 * reads the output back as whole bytes or as CRLF lines. The order matters: output files and the
 * shared template are looked at after the rebuild, while old outputs, permissions and size limits
 * are set up before it. Line indexes in the tests rest on a fixed message layout: eight opening
 * rows with the stamp at index 4 and the headline at index 6, then the text, then the closing.
 * Failure tests also look at what is left in the directory, since a rebuild that fails must keep
 * the previous files and leave no temporary behind.
 */
#include "bulletin/rebuild.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>

#include "store/news_file.h"
#include "sys/program_exit.h"
#include "support/bulletin_checks.h"
#include "support/file_size_limit.h"
#include "support/fixture_config.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;
using test::SplitCrLf;
using test::TextFixture;
using test::FileSizeLimit;
using test::WriteFile;

// Opens a message when it is a whole line by itself. The line after it is the stamp, the next one
// the headline, and the rest is text up to the next marker.
const std::string kMarker = "\xFE\xFD\xFE\xFD";

NewsConfig BaseConfig(uint8_t style) { return test::FixtureConfig("", style); }

// Keeps one template for the whole test, so a test can run several rebuilds in a row, with
// different styles too, and compare rows with the frame strings the template holds after the last
// one.
class RebuildTest : public test::KitTest {
 protected:
  RebuildResult Rebuild(const NewsConfig& c, bool centred) { return RebuildOutputFiles(tpl, c, centred); }
  // Reads the file again at each call, so the lines are those of the latest rebuild. Empty rows
  // stay in the list, which the index checks depend on.
  std::vector<std::string> AsciiLines() { return SplitCrLf(ReadFile("GZT.ASC")); }
  std::vector<std::string> AnsiLines() { return SplitCrLf(ReadFile("GZT.ANS")); }
  StyleTemplate tpl;
};

TEST_F(RebuildTest, WorkedExampleIsByteExact) {
  WriteFile("GZT.DAT", TextFixture("worked_example.dat.txt"));
  Rebuild(BaseConfig(kPrinterPaper), false);
  EXPECT_EQ(ReadFile("GZT.ASC"), TextFixture("worked_example.asc.txt"));
  EXPECT_EQ(ReadFile("GZT.ANS"), TextFixture("worked_example.ans.txt"));
  // The ANSI file has one line more than the ASCII file for the same news, so the two counts are
  // checked apart.
  EXPECT_EQ(AsciiLines().size(), 12u);
  EXPECT_EQ(AnsiLines().size(), 13u);
}

struct StyleCase {
  uint8_t style;
  const char* name;
  bool centred;
};

// Failure messages and test lists name the case instead of dumping its bytes.
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

// Joins the rebuild helpers with a style parameter, so that each style is a test of its own in the
// list and one failing style does not hide the others.
class StyleFixtureTest : public RebuildTest, public ::testing::WithParamInterface<StyleCase> {};

// Every style against files written out by hand from the frame tables: two
// messages (3 and 2 text lines, one empty), border 0x1E, control codes set.
TEST_P(StyleFixtureTest, BothFilesMatchTheFixtures) {
  const StyleCase& sc = GetParam();
  NewsConfig c = BaseConfig(sc.style);
  c.colors.border = 0x1E;
  // The third code is left empty on purpose: the fixtures then cover codes that are set and one
  // that is not.
  c.controlCodes = {"@CLS@", "@PAUSE@", "", "|03"};
  WriteFile("GZT.DAT", TextFixture("styles.dat.txt"));
  Rebuild(c, sc.centred);
  EXPECT_EQ(ReadFile("GZT.ASC"), TextFixture(std::string(sc.name) + ".asc.txt"));
  EXPECT_EQ(ReadFile("GZT.ANS"), TextFixture(std::string(sc.name) + ".ans.txt"));
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleFixtureTest,
                         ::testing::Values(StyleCase{kPrinterPaper, "printerpaper", true},
                                           StyleCase{kNewsPaper, "newspaper", true},
                                           StyleCase{kBanner, "banner", false},
                                           StyleCase{kDriveIn, "drivein", true},
                                           StyleCase{kThreeDee, "threedee", false},
                                           StyleCase{kSimple, "simple", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Marquis: messages of 3, 0 and 2 text lines in a row, border 0x1E.
TEST_F(RebuildTest, MarquisMatchesTheFixtures) {
  // No control codes are set here, so the fixtures show the marquee rows of neighbouring messages
  // directly after one another.
  NewsConfig c = BaseConfig(kMarquis);
  c.colors.border = 0x1E;
  WriteFile("GZT.DAT", TextFixture("marquis.dat.txt"));
  Rebuild(c, true);
  EXPECT_EQ(ReadFile("GZT.ASC"), TextFixture("marquis.asc.txt"));
  EXPECT_EQ(ReadFile("GZT.ANS"), TextFixture("marquis.ans.txt"));
}

// A continuation begins with cursor up (ESC [A) and the start of a second sequence, the move
// forward. These five bytes tell it from a line that starts a new row.
bool IsContinuation(const std::string& l) { return l.compare(0, 5, "\x1b[A\x1b[") == 0; }

// Splits the ANSI file into marquee rows: a row is a file line of blocks and
// the continuation pieces after it; returns for each row the blocks after
// which it breaks.
std::vector<std::vector<int>> MarqueeBreaks(const std::vector<std::string>& lines) {
  std::vector<std::vector<int>> rows;
  std::vector<int> breaks;
  // A running total over the pieces of one row, so the breaks are positions in the row and not
  // piece widths. Pieces of 1, 16, 16, 16, 16 and 14 blocks give the breaks 1, 17, 33, 49, 65 and
  // end at 79.
  int blocks = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // Text and frame lines hold blanks, so a line with blocks and no blank is taken as part of a
    // marquee row.
    const bool blocksOnly = l.find('\xDB') != std::string::npos && l.find(' ') == std::string::npos;
    if (!blocksOnly) continue;
    EXPECT_LE(std::count(l.begin(), l.end(), '\xDB'), 16) << "a file line of a row";
    if (!IsContinuation(l)) blocks = 0;
    blocks += static_cast<int>(std::count(l.begin(), l.end(), '\xDB'));
    // The row is finished only when the next line does not continue it. The bounds test comes
    // first because the last row of the file has no next line.
    if (i + 1 < lines.size() && IsContinuation(lines[i + 1])) {
      breaks.push_back(blocks);
      continue;
    }
    EXPECT_EQ(blocks, 79);
    rows.push_back(breaks);
    breaks.clear();
  }
  return rows;
}

TEST_F(RebuildTest, MarqueeRowsBreakAfterTheTabledBlocks) {
  NewsConfig c = BaseConfig(kMarquis);
  WriteFile("GZT.DAT", TextFixture("marquis.dat.txt"));
  Rebuild(c, false);
  // The breaks step by 16 from a different first piece: opening1 and final start with 16 blocks,
  // opening2 with 1, closing with 2. The last piece takes what is left of 79, which is 15, 14 or
  // 13 blocks.
  const std::vector<int> opening1{16, 32, 48, 64}, opening2{1, 17, 33, 49, 65}, closing{2, 18, 34, 50, 66},
      final{16, 32, 48, 64};
  // Three messages give ten rows: two opening rows for each, one closing row after the first and
  // after the second, and two final rows at the end.
  const std::vector<std::vector<int>> expected{opening1, opening2, closing, opening1, opening2,
                                               closing,  opening1, opening2, final,   final};
  EXPECT_EQ(MarqueeBreaks(AnsiLines()), expected);
  // A break resets the pen and ends the line; the next piece goes up to the
  // row being drawn and forward to the column after the last block, directly
  // followed by a colour. Every line of a row ends in the reset.
  const auto lines = AnsiLines();
  int pieces = 0, blocksInRow = 0;
  // Stops one line early because each step looks at the line after it.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.find('\xDB') == std::string::npos || l.find(' ') != std::string::npos) continue;
    EXPECT_EQ(l.compare(l.size() - 4, 4, "\x1b[0m"), 0) << "file line " << i + 1;
    if (!IsContinuation(l)) blocksInRow = 0;
    blocksInRow += static_cast<int>(std::count(l.begin(), l.end(), '\xDB'));
    if (!IsContinuation(lines[i + 1])) continue;
    ++pieces;
    // After the line end the cursor is in column 1 of the row below. Going up one and forward by
    // the blocks already drawn, say 17, puts it in column 18, where the next block belongs.
    const std::string forward = "\x1b[A\x1b[" + std::to_string(blocksInRow) + "C\x1b[0;";
    EXPECT_EQ(lines[i + 1].compare(0, forward.size(), forward), 0) << "after file line " << i + 1;
  }
  // 27 breaks in the openings, 10 in the closings and 8 in the final rows make 45. Without this
  // count the loop would also pass if it found no continuation at all.
  EXPECT_EQ(pieces, 3 * (4 + 5) + 2 * 5 + 2 * 4);
}

// Each line of the ANSI file says its own colours: it starts from a reset
// (the reset itself or a colour code, which resets first) and ends in the
// reset, so nothing of the BBS's pen shows in the bulletin and nothing of the
// bulletin's pen shows in a line the BBS writes between its lines (a pause
// prompt, a scrolled-in row). Control code lines are the Sysop's own.
TEST_F(RebuildTest, EveryAnsiLineStartsFromAResetAndEndsInIt) {
  WriteFile("GZT.DAT", TextFixture("marquis.dat.txt"));
  for (uint8_t style = 0; style < kStyleCount; ++style)
    for (const ColorSet& colours : {ColorSet{}, ColorSet{0x8C, 0x9E, 0xB0, 0x1F, 0x84, 0xF9}}) {
      NewsConfig c = BaseConfig(style);
      c.colors = colours;
      // The empty third code must not write a line: an empty line is not skipped below and would
      // fail the check for the closing reset.
      c.controlCodes = {"@CLS@", "@PAUSE@", "", "|03"};
      Rebuild(c, true);
      const auto lines = AnsiLines();
      for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l == "@CLS@" || l == "@PAUSE@" || l == "|03") continue;
        size_t from = 0;
        // A continuation starts with cursor moves, so its colours are looked for behind them. The
        // first C in the line ends the forward move, as only ESC, brackets, the A and digits come
        // before it.
        if (IsContinuation(l)) from = l.find('C') + 1;
        EXPECT_TRUE(l.compare(from, 4, "\x1b[0m") == 0 || l.compare(from, 4, "\x1b[0;") == 0)
            << "style " << int(style) << ", line " << i + 1 << " starts " << l.substr(0, 12);
        EXPECT_TRUE(l.size() >= 4 && l.compare(l.size() - 4, 4, "\x1b[0m") == 0)
            << "style " << int(style) << ", line " << i + 1;
      }
    }
}

TEST_F(RebuildTest, TwoMarquisMessagesGiveThreeRowsBetweenThem) {
  NewsConfig c = BaseConfig(kMarquis);
  // One text line in each message keeps the indexes simple: opening 0 to 7, text 8, closing 9 to
  // 11, and the second opening from 12.
  WriteFile("GZT.DAT", kMarker + "\r\nS1\r\nH1\r\na\r\n" + kMarker + "\r\nS2\r\nH2\r\nb\r\n");
  Rebuild(c, false);
  const auto asc = AsciiLines();
  // opening 8, text 1, closing: 2 block lines + an empty line, opening 8, text 1, final 2.
  ASSERT_EQ(asc.size(), 8u + 1 + 3 + 8 + 1 + 2);
  EXPECT_EQ(asc[9], tpl.Ascii.BottomLine1);
  EXPECT_EQ(asc[10], tpl.Ascii.BottomLine2);
  EXPECT_EQ(asc[11], "");
  EXPECT_EQ(asc[12], tpl.Ascii.TopLine1);
  EXPECT_EQ(asc[13], tpl.Ascii.TopLine2);
}

TEST_F(RebuildTest, TwentySevenLinesForMessagesOfThreeAndFiveLines) {
  WriteFile("GZT.DAT", kMarker + "\r\ns\r\nh\r\n1\r\n2\r\n3\r\n" + kMarker + "\r\ns\r\nh\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
  Rebuild(BaseConfig(kThreeDee), true);
  // Eight of the 27 rows are text and 19 are frame; the ANSI file again has one line more.
  EXPECT_EQ(AsciiLines().size(), 27u);
  EXPECT_EQ(AnsiLines().size(), 28u);
}

TEST_F(RebuildTest, MarkerAsLastLineGivesAnEmptyOpening) {
  WriteFile("GZT.DAT", kMarker + "\r\n");
  Rebuild(BaseConfig(kPrinterPaper), false);
  const auto asc = AsciiLines();
  // The stamp and headline are missing after the marker, yet the opening keeps its eight rows and
  // the final closing its two. The missing parts are laid out as blanks, 73 for the stamp and 41
  // for the headline.
  ASSERT_EQ(asc.size(), 10u);
  EXPECT_EQ(asc[4], "\xB3\xF8|" + std::string(73, ' ') + "|\xF8\xB3");
  EXPECT_EQ(asc[6], tpl.Ascii.HeadLeft + std::string(41, ' ') + tpl.Ascii.HeadRight);
  EXPECT_EQ(asc[8], tpl.Ascii.BottomLine1);
}

TEST_F(RebuildTest, LinesBeforeTheFirstMarkerAreTextWithoutOpening) {
  NewsConfig c = BaseConfig(kPrinterPaper);
  c.controlCodes[0] = "@INIT@";
  WriteFile("GZT.DAT", "stray\r\n" + kMarker + "\r\ns\r\nh\r\nfirst\r\n");
  Rebuild(c, false);
  const auto asc = AsciiLines();
  // The stray text line, the initial code, an opening of eight rows, one text line and the two
  // final rows. The initial code stands before the first opening, not at the top of the file.
  ASSERT_EQ(asc.size(), 1u + 1 + 8 + 1 + 2);
  EXPECT_EQ(asc[0], "\xB3\xF8| stray" + std::string(67, ' ') + "|\xF8\xB3");
  EXPECT_EQ(asc[1], "@INIT@");
  // The first message counts its lines from one: first colour again.
  const auto ans = AnsiLines();
  EXPECT_NE(ans[10].find("\x1b[0;41m\x1b[37m first"), std::string::npos) << ans[10];
}

TEST_F(RebuildTest, FileWithoutMarkersIsTextLinesAndTheFinalClosing) {
  WriteFile("GZT.DAT", "just\r\ntext\r\n");
  Rebuild(BaseConfig(kNewsPaper), false);
  // Two text rows and two closing rows: without a marker no opening is drawn, but the bulletin is
  // still closed.
  EXPECT_EQ(AsciiLines().size(), 4u);
}

TEST_F(RebuildTest, LongLinesAreCutAndATrailingBlankMarkerIsText) {
  const std::string eighty(80, 'x'), long300(300, 'y');
  // Only a line that is exactly the marker starts a message. With a blank or other text behind it,
  // the line counts as text, so there is one message here with four text lines.
  WriteFile("GZT.DAT", kMarker + "\r\ns\r\nh\r\n" + eighty + "\r\n" + long300 + "\r\n" + kMarker + " \r\n" +
                           kMarker + "tail\r\n");
  Rebuild(BaseConfig(kSimple), false);
  const auto asc = AsciiLines();
  ASSERT_EQ(asc.size(), 8u + 4 + 2);
  // A line of 73 characters or more fills the text field without the leading blank that shorter
  // lines get, and what goes beyond 73 is dropped.
  EXPECT_EQ(asc[8], "   " + std::string(73, 'x') + "   ");
  EXPECT_EQ(asc[9], "   " + std::string(73, 'y') + "   ");
  EXPECT_EQ(asc[10], "    " + kMarker + std::string(68, ' ') + "   ");
  EXPECT_EQ(asc[11], "    " + kMarker + "tail" + std::string(64, ' ') + "   ");
}

TEST_F(RebuildTest, WideStampAndHeadlineAreWrittenUncut) {
  const std::string stamp(80, 's'), head(45, 'h');
  WriteFile("GZT.DAT", kMarker + "\r\n" + stamp + "\r\n" + head + "\r\n");
  Rebuild(BaseConfig(kSimple), false);
  const auto asc = AsciiLines();
  // Unlike text, the stamp and headline are not cut to their fields of 73 and 41 columns, so these
  // rows come out wider than the usual 79.
  EXPECT_EQ(asc[4], "   " + stamp + "   ");
  EXPECT_EQ(asc[6], std::string(19, ' ') + head + std::string(19, ' '));
}

TEST_F(RebuildTest, ControlCodesGoBetweenMessagesNeverAfterTheLast) {
  NewsConfig c = BaseConfig(kBanner);
  c.controlCodes = {"I0", "C1", "C2", "C3"};
  WriteFile("GZT.DAT", kMarker + "\r\ns\r\nh\r\n" + kMarker + "\r\ns\r\nh\r\n");
  Rebuild(c, false);
  for (const auto& lines : {AsciiLines(), AnsiLines()}) {
    EXPECT_EQ(lines[0], "I0");
    // Index 0 is the initial code and 1 to 9 are the first message, eight opening rows and one
    // closing row, so the codes between messages start at 10 in both files.
    EXPECT_EQ(lines[10], "C1");
    EXPECT_EQ(lines[11], "C2");
    EXPECT_EQ(lines[12], "C3");
    for (size_t i = 13; i < lines.size(); ++i) EXPECT_NE(lines[i][0], 'C');
  }
}

TEST_F(RebuildTest, EmptyNewsFileIsToldAndKeepsTheOutputFiles) {
  WriteFile("GZT.DAT", "");
  // With only the ANSI file present, one run shows both halves of the rule: an existing output is
  // kept and an absent one is not created.
  WriteFile("GZT.ANS", "old ansi");
  EXPECT_EQ(Rebuild(BaseConfig(kPrinterPaper), false).outcome, RebuildOutcome::EmptyNewsFile);
  EXPECT_EQ(ReadFile("GZT.ANS"), "old ansi");
  EXPECT_FALSE(test::FileExists("GZT.ASC"));
}

TEST_F(RebuildTest, AFileEndingAtOnceWith1AIsEmpty) {
  // The byte 1A ends the text, as in DOS files. The marker behind it must not be read, or an
  // output file would appear.
  WriteFile("GZT.DAT", "\x1a" + kMarker + "\r\n");
  Rebuild(BaseConfig(kPrinterPaper), false);
  EXPECT_FALSE(test::FileExists("GZT.ANS"));
}

TEST_F(RebuildTest, MissingNewsFileStopsWithItsNameAndError) {
  const RebuildResult r = Rebuild(BaseConfig(kPrinterPaper), false);
  EXPECT_EQ(r.outcome, RebuildOutcome::IoFailure);
  EXPECT_EQ(r.file, "GZT.DAT");
  EXPECT_EQ(r.error, ENOENT);
  // The exit code is 1 here, not the system error; that number is passed on in the IoResult line.
  // A failed write, tested further down, stops with the error itself as its code.
  EXPECT_EQ(r.stop.code, 1);
  EXPECT_EQ(r.stop.lines, (std::vector<std::string>{"ExistOnPath but other error", "FullName=GZT.DAT",
                                                    "IoResult=" + std::to_string(ENOENT)}));
}

// An output file that cannot be made: the rebuild says which and why, and
// leaves the previous files as they were.
TEST_F(RebuildTest, UncreatableOutputIsReportedAndLeavesThePreviousFiles) {
  WriteFile("GZT.DAT", TextFixture("worked_example.dat.txt"));
  WriteFile("GZT.ANS", "old ansi");
  NewsConfig c = BaseConfig(kPrinterPaper);
  std::filesystem::create_directory("GZT.ASC");  // the ASCII file cannot be made
  const RebuildResult r = Rebuild(c, false);
  EXPECT_EQ(r.outcome, RebuildOutcome::CannotCreate);
  EXPECT_EQ(r.reason, "ExistOnPath but other error");
  EXPECT_EQ(r.file, "GZT.ASC");
  EXPECT_EQ(r.error, EISDIR);
  // The ANSI file could have been made, but it keeps its old content: neither file may be replaced
  // unless both can be, or the two would show different news.
  EXPECT_EQ(ReadFile("GZT.ANS"), "old ansi");
  // The news file, the old ANSI file and the directory named GZT.ASC. A fourth entry would be a
  // temporary left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3);

  // The same outcome is expected when the output directory itself does not exist.
  c.outputPath = "missing/";
  EXPECT_EQ(Rebuild(c, false).outcome, RebuildOutcome::CannotCreate);
}

TEST_F(RebuildTest, FailedWriteStopsWithTheErrorAndLeavesThePreviousFiles) {
  std::string news;
  // Forty messages make a bulletin larger than the limit below, so the failure comes while writing
  // and not when the file is created.
  for (int m = 0; m < 40; ++m) news += kMarker + "\r\nstamp\r\nheadline\r\nsome text\r\n";
  WriteFile("GZT.DAT", news);
  WriteFile("GZT.ANS", "old ansi");
  WriteFile("GZT.ASC", "old ascii");
  {
    // The limit lives only inside this block, after the input is written and before the old files
    // are compared.
    FileSizeLimit limit(20000);
    const RebuildResult r = Rebuild(BaseConfig(kDriveIn), false);
    EXPECT_EQ(r.outcome, RebuildOutcome::IoFailure);
    EXPECT_EQ(r.stop.code, EFBIG);
  }
  EXPECT_EQ(ReadFile("GZT.ANS"), "old ansi");
  EXPECT_EQ(ReadFile("GZT.ASC"), "old ascii");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3);
}

TEST_F(RebuildTest, ReplacedFilesKeepTheirPermissionsAndNoTemporaryStays) {
  WriteFile("GZT.DAT", TextFixture("worked_example.dat.txt"));
  WriteFile("GZT.ANS", "old");
  ::chmod("GZT.ANS", 0640);
  // The mask is set to a known value because the mode expected of a new file depends on it: 0666
  // without 022 is 0644. It belongs to the whole process, so it is put back afterwards.
  const mode_t mask = ::umask(022);
  Rebuild(BaseConfig(kPrinterPaper), false);
  ::umask(mask);
  struct stat st{};
  ASSERT_EQ(::stat("GZT.ANS", &st), 0);
  // The replaced file keeps its own 0640, where the mask alone would have given 0644.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat("GZT.ASC", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3);
}

TEST_F(RebuildTest, OutputPathIsJoinedToTheFileNames) {
  std::filesystem::create_directory("out");
  WriteFile("GZT.DAT", TextFixture("worked_example.dat.txt"));
  NewsConfig c = BaseConfig(kPrinterPaper);
  // Only the outputs go to this path; the news file is still read from the current directory.
  c.outputPath = dir + "/out/";
  Rebuild(c, false);
  EXPECT_EQ(ReadFile("out/GZT.ASC"), TextFixture("worked_example.asc.txt"));
}

TEST_F(RebuildTest, HostileNewsFilesNeverBreakTheRebuild) {
  std::string garbage;
  uint32_t x = 12345;
  for (int i = 0; i < 70000; ++i) {
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same bytes in each run,
    // so a failure can be repeated.
    x = x * 1103515245 + 12345;
    garbage += static_cast<char>((x >> 16) & 0xFF);
  }
  std::string many;
  // Each message takes 1221 bytes, so the 70 of them come to 85470, more than 64 KB, as does the
  // garbage.
  for (int m = 0; m < 70; ++m) many += kMarker + "\r\nstamp\r\nhead\r\n" + std::string(1200, 'z') + "\r\n";
  const std::string cases[] = {garbage, std::string(10000, 'q') + "\r\n" + kMarker + "\r\n" + std::string(10000, 'r'),
                               many, "\r\r\r\n\n\n"};
  for (const auto& news : cases) {
    WriteFile("GZT.DAT", news);
    Rebuild(BaseConfig(kMarquis), true);
    // A row may pass 79 columns because stamps are not cut to their field, but not without end:
    // the 10000 characters standing as a stamp in the second case must be shortened to stay within
    // 334.
    for (const auto& l : AsciiLines()) EXPECT_LE(l.size(), 79u + 255u);
  }
}

struct JustifyCase {
  std::string line;
  bool centred;
  std::string expected;
};

TEST(JustifyLineTest, LaysLinesOutIn73Columns) {
  // Left-aligned lines under 73 characters get one leading blank and are then filled up, as 1 + 6
  // + 66 for "Enjoy.". Centring ten characters leaves 63 blanks, and the odd one goes to the
  // right: 31 before, 32 after.
  const JustifyCase cases[] = {
      {std::string(72, 'a'), false, " " + std::string(72, 'a')},
      {std::string(73, 'a'), false, std::string(73, 'a')},
      {std::string(80, 'a'), false, std::string(73, 'a')},
      {"", false, std::string(73, ' ')},
      {"", true, std::string(73, ' ')},
      {"0123456789", true, std::string(31, ' ') + "0123456789" + std::string(32, ' ')},
      {"Enjoy.", false, " Enjoy." + std::string(66, ' ')},
      {std::string(73, 'b'), true, std::string(73, 'b')},
  };
  for (const auto& c : cases) EXPECT_EQ(JustifyLine(c.line, c.centred), c.expected) << c.line;
}

// A tab in the news file is laid out as blanks to the next multiple of 8
// columns before the 73-column cut, in the text, the headline and the stamp.
TEST_F(RebuildTest, StoredTabsBecomeBlanksInEveryStyle) {
  WriteFile("GZT.DAT", TextFixture("tabs.dat.txt"));
  for (int style = 0; style < kStyleCount; ++style)
    for (bool centred : {true, false}) {
      Rebuild(BaseConfig(static_cast<uint8_t>(style)), centred);
      const std::string what = StyleName(style) + (centred ? " centred" : " left");
      // The loop checks columns only, for all styles in both alignments; the exact text is
      // compared below for one style.
      test::ExpectBulletinColumns(ReadFile("GZT.ANS"), what + " GZT.ANS");
      test::ExpectBulletinColumns(ReadFile("GZT.ASC"), what + " GZT.ASC");
    }
  // Needed again because the loop leaves the files and template of its last style.
  Rebuild(BaseConfig(kPrinterPaper), false);
  const auto asc = AsciiLines();
  ASSERT_GE(asc.size(), 13u);
  const std::string left = "\xB3\xF8|", right = "|\xF8\xB3";
  EXPECT_EQ(asc[6], tpl.Ascii.HeadLeft + Centre("Tab     Headline", 41) + tpl.Ascii.HeadRight);
  EXPECT_EQ(asc[8], left + JustifyLine("        Indented by one tab.", false) + right);
  EXPECT_EQ(asc[9], left + JustifyLine("Name:   Value   More", false) + right);
  // The F stands in column 73, the last that is kept. The line fills the field, so it gets no
  // leading blank, which would have pushed the F out.
  EXPECT_EQ(asc[10], left + std::string(72, ' ') + "F" + right);
  EXPECT_EQ(asc[11], left + JustifyLine("1234567 8       end", false) + right);
}

}  // namespace
}  // namespace gzt
