#include "screens/viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

const std::string E = "\x1B";
constexpr uint8_t kBlock = 0xDB;

std::string Num(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// n lines "Line 01" ... each with an optional tail, in CR LF form.
std::string Lines(int n, const std::string& tail = "") {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "Line " + Num(i) + tail + "\r\n";
  return out;
}

class ViewerTest : public test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    config.outputPath = dir + "/";
    config.ansiFileName = "GZT.ANS";
    config.asciiFileName = "GZT.ASC";
    term.onRead = [this](const Screen& s) { shots.push_back(s); };
  }
  void View(bool ansi) {
    if (ansi) ViewAnsiFile(kit, config);
    else ViewAsciiFile(kit, config);
  }
  std::string FileOf(bool ansi) const {
    return config.outputPath + (ansi ? config.ansiFileName : config.asciiFileName);
  }
  void ExpectBlankScreen() {
    EXPECT_TRUE(test::AllAttr(kit.screen, 1, 1, 80, 25, kit.startAttr));
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(kit.screen, r), std::string(80, ' ')) << "row " << r;
    EXPECT_EQ(kit.WindowCount(), 0u);
  }

  NewsConfig config;
  std::vector<Screen> shots;  // the screen at every key read
};

// What one key read sees: lines first..last on rows from firstRow on, and a
// prompt alone on its row.
struct Shot {
  int firstRow, first, last;
  std::string prompt;
  int promptRow;
};

void ExpectShot(const Screen& s, const Shot& w, const std::string& what) {
  for (int n = w.first; n <= w.last; ++n)
    EXPECT_EQ(Row(s, w.firstRow + n - w.first, 1, 8), "Line " + Num(n) + " ") << what << " line " << n;
  const std::string bottom = w.prompt + std::string(80 - w.prompt.size(), ' ');
  EXPECT_EQ(Row(s, w.promptRow), bottom) << what;
  for (int r = 1; r <= 25; ++r) {
    const bool used = (r >= w.firstRow && r <= w.firstRow + w.last - w.first) || r == w.promptRow;
    if (!used) {
      EXPECT_EQ(Row(s, r), std::string(80, ' ')) << what << " row " << r;
    }
  }
}

TEST_F(ViewerTest, PagesAfterEvery24CountedLines) {
  struct Case {
    const char* name;
    bool ansi;
    std::string file;
    std::vector<KeyWord> keys;
    std::vector<Shot> shots;
  };
  const KeyWord x = KeyOfChar('x');
  const Case cases[] = {
      {"23 ASCII", false, Lines(23), {x}, {{1, 1, 23, "Hit any key ...", 24}}},
      // The ANSI listing starts one row down.
      {"23 ANSI", true, Lines(23), {x}, {{2, 1, 23, "Hit any key ...", 25}}},
      {"24 ASCII", false, Lines(24), {x, x}, {{1, 1, 24, "-More-", 25}, {1, 1, 24, "Hit any key ...", 25}}},
      {"24 ANSI", true, Lines(24), {x, x}, {{1, 1, 24, "-More-", 25}, {1, 1, 24, "Hit any key ...", 25}}},
      {"25 ASCII", false, Lines(25), {x, x}, {{1, 1, 24, "-More-", 25}, {1, 2, 25, "Hit any key ...", 25}}},
      {"25 ANSI", true, Lines(25), {x, x}, {{1, 1, 24, "-More-", 25}, {1, 2, 25, "Hit any key ...", 25}}},
      {"49 ASCII",
       false,
       Lines(49),
       {x, x, x},
       {{1, 1, 24, "-More-", 25}, {1, 25, 48, "-More-", 25}, {1, 26, 49, "Hit any key ...", 25}}},
      // A marquee continuation line puts its blocks on the row already counted.
      {"continuation lines", false,
       Lines(22) + "Line 23" + E + "[A\r\n" + E + "[7C" + E + "[0m tail\r\n" + "Line 24\r\n",
       {x, x},
       {{1, 1, 24, "-More-", 25}, {1, 1, 24, "Hit any key ...", 25}}},
      // The same with the line ended before the cursor-up, as the rebuild writes it.
      {"continuation lines, line end first", false,
       Lines(22) + "Line 23\r\n" + E + "[A" + E + "[7C" + E + "[0m tail\r\n" + "Line 24\r\n",
       {x, x},
       {{1, 1, 24, "-More-", 25}, {1, 1, 24, "Hit any key ...", 25}}},
      // A text that merely ends in "C" before a colour code is a line of its own.
      {"C before a colour code", false, Lines(24, " ABC" + E + "[0m"), {x, x},
       {{1, 1, 24, "-More-", 25}, {1, 1, 24, "Hit any key ...", 25}}},
  };
  for (const Case& c : cases) {
    shots.clear();
    kit.screen.Fill(1, 1, 80, 25, '?', 0x1E);  // whatever was there before
    test::WriteFile(FileOf(c.ansi), c.file);
    for (KeyWord k : c.keys) term.Push(k);
    View(c.ansi);
    ASSERT_EQ(shots.size(), c.shots.size()) << c.name;
    for (size_t i = 0; i < shots.size(); ++i) ExpectShot(shots[i], c.shots[i], c.name);
    EXPECT_TRUE(term.keys.empty()) << c.name;
    ExpectBlankScreen();
  }
}

TEST_F(ViewerTest, OnATerminalOf24RowsPagesAfterEvery23LinesWithTheBottomRowFree) {
  term.rows = 24;
  struct Case {
    const char* name;
    bool ansi;
    int lines;
    int keys;
    std::vector<Shot> shots;
  };
  const Case cases[] = {
      {"22 ASCII", false, 22, 1, {{1, 1, 22, "Hit any key ...", 23}}},
      {"23 ASCII", false, 23, 2, {{1, 1, 23, "-More-", 24}, {1, 1, 23, "Hit any key ...", 24}}},
      {"23 ANSI", true, 23, 2, {{1, 1, 23, "-More-", 24}, {1, 1, 23, "Hit any key ...", 24}}},
      {"47 ASCII", false, 47, 3,
       {{1, 1, 23, "-More-", 24}, {1, 24, 46, "-More-", 24}, {1, 25, 47, "Hit any key ...", 24}}},
  };
  for (const Case& c : cases) {
    shots.clear();
    test::WriteFile(FileOf(c.ansi), Lines(c.lines));
    for (int i = 0; i < c.keys; ++i) term.Push(KeyOfChar('x'));
    View(c.ansi);
    ASSERT_EQ(shots.size(), c.shots.size()) << c.name;
    // ExpectShot also finds row 25 blank: nothing is written below the terminal.
    for (size_t i = 0; i < shots.size(); ++i) ExpectShot(shots[i], c.shots[i], c.name);
    EXPECT_TRUE(term.keys.empty()) << c.name;
  }
}

TEST_F(ViewerTest, EscAtThePauseEndsTheListingReset) {
  for (bool ansi : {true, false}) {
    shots.clear();
    // Lines that leave their colour set, so only the reset can clear it.
    test::WriteFile(FileOf(ansi), Lines(30, E + "[0;41m" + E + "[1;33m"));
    term.Push(key::Esc);
    View(ansi);  // a "Hit any key ..." would read a second key: the script would run out
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(Row(shots[0], 25, 1, 6), "-More-");
    ExpectBlankScreen();
  }
}

TEST_F(ViewerTest, ViewFileResetsTheConsoleColoursOnEsc) {
  test::WriteFile("colours.ans", Lines(30, E + "[0;41m" + E + "[1;33m"));
  Console con(kit);
  term.Push(key::Esc);
  EXPECT_TRUE(ViewFile(kit, "colours.ans", con));
  EXPECT_EQ(int(con.attr()), 0x07);
  EXPECT_EQ(con.col(), 1);
  EXPECT_EQ(con.row(), 1);
  ExpectBlankScreen();

  term.Push(KeyOfChar(' '));
  Console again(kit);
  EXPECT_FALSE(ViewFile(kit, "colours.ans", again)) << "a listing run to its end is not stopped";
  EXPECT_EQ(int(again.attr()), 0x4E);
}

TEST_F(ViewerTest, AMissingFileShowsTheNotFoundBox) {
  ASSERT_EQ(::mkdir("out", 0755), 0);
  test::WriteFile("out/GZT.ANS", Lines(3));
  ASSERT_EQ(::mkdir("GZT.ANS", 0755), 0);
  ASSERT_EQ(::mkdir("dev", 0755), 0);
  ASSERT_EQ(::symlink("/dev/null", "dev/GZT.ANS"), 0);
  struct Case {
    const char* name;
    std::string outputPath;
  };
  const Case cases[] = {
      {"nothing there", dir + "/nowhere/"},
      {"a directory of that name", dir + "/"},
      {"path and name joined without a separator", "out"},
      {"a link to a device (/dev/zero would be read for good)", dir + "/dev/"},
  };
  for (const Case& c : cases) {
    config.outputPath = c.outputPath;
    clock.delays.clear();
    View(true);
    EXPECT_TRUE(shots.empty()) << c.name << ": no key is waited for";
    ASSERT_EQ(clock.delays, std::deque<int>{2000}) << c.name;
    // The box as presented for the delay.
    const Screen& s = term.lastPresented;
    EXPECT_EQ(Row(s, 13, 20, 60), "\xD5" + std::string(11, '\xCD') + " File Not Found " + std::string(12, '\xCD') + "\xB8")
        << c.name;
    EXPECT_EQ(Row(s, 14, 21, 59), Centre(c.outputPath + "GZT.ANS", 39).substr(0, 39)) << c.name;
    EXPECT_EQ(Row(s, 15, 21, 59), Centre("Please use ReBuild", 39)) << c.name;
    EXPECT_TRUE(test::AllAttr(s, 21, 14, 59, 15, 0x74)) << c.name;
    ExpectBlankScreen();
  }
}

TEST_F(ViewerTest, BinaryAndMalformedFilesAreShownWithoutHarm) {
  std::mt19937 rng(1992);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string binary;
  for (int i = 0; i < 65536; ++i) {
    int b = byte(rng);
    binary += static_cast<char>(b == 0x1A ? 0x1B : b);  // 0x1A would end the file early
  }
  const std::string endless = E + "[" + std::string(100000, '7');
  const std::string malformed = Lines(3) + E + "x" + E + "[" + E + "[;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;31m\r\n" +
                                E + "[99999999999;99999999999H" + E + "[9999999A" + E + "[=7l" + E + "[?25l\r\n" +
                                E + "[3" + "\r\n" + "1mtail\r\n" + E;
  for (const std::string& file : {binary, endless, malformed}) {
    shots.clear();
    test::WriteFile(FileOf(true), file);
    for (int i = 0; i < 200; ++i) term.Push(KeyOfChar(' '));
    View(true);
    EXPECT_GT(term.keys.size(), 0u) << "the listing came to its end";
    ASSERT_FALSE(shots.empty());
    const Screen& last = shots.back();
    bool prompt = false;
    for (int r = 1; r <= 25; ++r) prompt |= Row(last, r).find("Hit any key ...") != std::string::npos;
    EXPECT_TRUE(prompt);
    ExpectBlankScreen();
    term.keys.clear();
  }
}

// One row of 79 blocks, alternating between two attributes from column 1.
void ExpectMarqueeRow(const Screen& s, int row, TextAttr odd, TextAttr even, const std::string& what) {
  for (int c = 1; c <= 79; ++c) {
    EXPECT_EQ(s.At(c, row), (Cell{kBlock, c % 2 ? odd : even})) << what << " column " << c;
  }
  EXPECT_EQ(s.At(80, row).ch, ' ') << what;
}

TEST_F(ViewerTest, MarquisRowsShowAsUnbrokenScreenRows) {
  // Two Marquis messages in the default colours: border 0x04, whose blinking
  // inverse is 0xC0. Marquee rows are split into file lines of at most 16
  // blocks, joined again on screen by cursor movements; only the first piece
  // of a row counts towards the page.
  const TextAttr N = 0x04, I = 0xC0;
  test::WriteFile(FileOf(true), test::Fixture("marquis.ans"));
  term.Push({KeyOfChar('x'), KeyOfChar('x')});
  View(true);
  ASSERT_EQ(shots.size(), 2u);

  // The pause comes after the first piece of the 24th row, whose line end
  // scrolls the empty first line away: 23 whole rows, the piece, "-More-".
  const Screen& page = shots[0];
  ExpectMarqueeRow(page, 1, I, N, "opening row 1");
  ExpectMarqueeRow(page, 2, N, I, "opening row 2");
  ExpectMarqueeRow(page, 12, N, I, "closing row");
  ExpectMarqueeRow(page, 13, I, N, "second opening row 1");
  ExpectMarqueeRow(page, 14, N, I, "second opening row 2");
  for (int c = 1; c <= 16; ++c) EXPECT_EQ(page.At(c, 24), (Cell{kBlock, c % 2 ? N : I})) << "piece column " << c;
  EXPECT_EQ(Row(page, 24, 17, 80), std::string(64, ' '));
  EXPECT_EQ(Row(page, 25), "-More-" + std::string(74, ' '));
  // Side lines keep their edges and colours.
  struct Line {
    int row;
    std::string text;  // columns 4-76
    TextAttr attr;
    bool sideA;
  };
  const Line lines[] = {
      {3, std::string(73, ' '), 0x1E, true},
      {4, Centre("Corvalis BBS - Ansel Quorry", 73), 0x1E, false},
      {5, Centre("12/20/91 at 11:22:01 am", 73), 0x30, true},
      {9, " Welcome back!" + std::string(59, ' '), 0x47, true},
      {10, " Enjoy." + std::string(66, ' '), 0x70, false},
      {11, std::string(73, ' '), 0x47, true},
      {21, " Line one" + std::string(64, ' '), 0x47, true},
      {22, " Line two" + std::string(64, ' '), 0x70, false},
      {23, " Line three" + std::string(62, ' '), 0x47, true},
  };
  for (const Line& l : lines) {
    const std::string what = "row " + std::to_string(l.row);
    EXPECT_EQ(Row(page, l.row, 4, 76), l.text) << what;
    EXPECT_TRUE(test::AllAttr(page, 4, l.row, 76, l.row, l.attr)) << what;
    const TextAttr outer = l.sideA ? I : N, inner = l.sideA ? N : I;
    for (int c : {1, 77}) {
      // The inverse code's "5;" sets blink without a reset, so on a console the
      // intensity of a bright text carries into the block right after it.
      const TextAttr first = c == 77 && (l.attr & 0x08) && l.sideA ? outer | 0x08 : outer;
      EXPECT_EQ(page.At(c, l.row), (Cell{kBlock, first})) << what;
      EXPECT_EQ(page.At(c + 1, l.row), (Cell{kBlock, inner})) << what;
      EXPECT_EQ(page.At(c + 2, l.row), (Cell{kBlock, outer})) << what;
    }
    EXPECT_EQ(page.At(80, l.row).ch, ' ') << what;
  }
  EXPECT_EQ(Row(page, 7, 1, 79),
            "\xDB\xDB\xDB        \xBA       " + Centre("New Files Online", 41) + "       \xBA        \xDB\xDB\xDB");
  EXPECT_TRUE(test::AllAttr(page, 4, 7, 76, 7, 0x1F));
  EXPECT_EQ(int(page.At(77, 7).attr), I | 0x08);

  // After the key the 24th row is completed in place, then the last row,
  // the reset line and the prompt follow, three rows of scrolling.
  const Screen& end = shots[1];
  ExpectMarqueeRow(end, 10, N, I, "closing row");
  ExpectMarqueeRow(end, 11, I, N, "second opening row 1");
  ExpectMarqueeRow(end, 12, N, I, "second opening row 2");
  ExpectMarqueeRow(end, 22, N, I, "final row 1");
  ExpectMarqueeRow(end, 23, I, N, "final row 2");
  EXPECT_EQ(Row(end, 24), std::string(80, ' '));
  EXPECT_EQ(Row(end, 25), "Hit any key ..." + std::string(65, ' '));
  EXPECT_TRUE(test::AllAttr(end, 1, 25, 15, 25, 0x07));
}

TEST(ContinuationLine, IsACursorForwardDirectlyFollowedByAnEscape) {
  struct Case {
    std::string line;
    bool continues;
  };
  const Case cases[] = {
      {E + "[16C" + E + "[0;40m" + E + "[31m\xDB", true},
      {E + "[A" + E + "[16C" + E + "[0;40m" + E + "[31m\xDB", true},
      {E + "[0;40m" + E + "[31m\xDB\xDB", false},
      {E + "[5;41m\xDB" + E + "[A", false},
      {E + "[C" + E + "[m", true},
      {"\xDB\xDB" + E + "[7C" + E + "[0m", true},
      {E + "[16C", false},
      {E + "[16Cx" + E + "[0m", false},
      {"TEXT ENDING IN C" + E + "[0;40m", false},
      {"C" + E, false},
      {"", false},
      {"C", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsContinuationLine(c.line), c.continues) << c.line.substr(1);
}

}  // namespace
}  // namespace gzt
