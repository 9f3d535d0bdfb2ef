// Blocks, undo and redo, find and replace, as command tables on a small
// text, and what they show.
#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace gzt::test {
namespace {

// Columns:            1234567890123456
const std::string kSample = "one two three\n"
                          "four five six\n"
                          "seven eight nine";

Keys K(char c) { return Ctrl('K') + T(std::string(1, c)); }
Keys R(int n) { return Keys(static_cast<size_t>(n), key::Right); }
const Keys kEnter = {key::Enter};
const Keys kDown = {key::Down}, kUp = {key::Up}, kHome = {key::Home}, kEnd = {key::End};
// The questions offer the last answers: ^Y clears each first.
Keys Find(const std::string& text, const std::string& options) {
  return Ctrl('Q') + T("f") + Ctrl('Y') + T(text) + kEnter + Ctrl('Y') + T(options) + kEnter;
}
// The question at a hit is not answered here: unless the options hold N, the caller appends the Y,
// N, A or Q keys.
Keys Replace(const std::string& text, const std::string& by, const std::string& options) {
  return Ctrl('Q') + T("a") + Ctrl('Y') + T(text) + kEnter + Ctrl('Y') + T(by) + kEnter + Ctrl('Y') + T(options) +
         kEnter;
}
// The text limit is two below the capacity and counts the closing 0x1A: 13 leaves room for ten
// characters, 12 for nine, and a line end costs two.
Options Capacity(int capacity) {
  Options o;
  o.capacity = capacity;
  return o;
}
Options MaxLines(int lines) {
  Options o;
  o.maxLines = lines;
  return o;
}

class BlocksAndFindTest : public CommandTest {};

TEST_F(BlocksAndFindTest, CopyMoveAndDeleteBlocks) {
  // A row holds a name, the starting text, line and column, the keys, the expected text, line and
  // column, then options and expected errors. "abc def" with "abc" added is ten characters, which
  // fits capacity 13 but not 12. The block "ab\n" brings a line end, so its copy makes a third
  // line, which a limit of 2 refuses.
  Check({
      {"copy within a line to its end", kSample, 1, 5, K('b') + R(3) + K('k') + kEnd + K('c'),
       "one two threetwo\nfour five six\nseven eight nine", 1, 14},
      {"copy across lines", kSample, 1, 5, K('b') + kDown + K('k') + kDown + kHome + K('c'),
       "one two three\nfour five six\ntwo three\nfourseven eight nine", 3, 1},
      {"move across lines to the end of the text", kSample, 1, 5, K('b') + kDown + K('k') + Keys{key::CtrlPgDn} + K('v'),
       "one  five six\nseven eight ninetwo three\nfour", 2, 17},
      {"move before the block", kSample, 2, 6, K('b') + R(4) + K('k') + kUp + kHome + K('v'),
       "fiveone two three\nfour  six\nseven eight nine", 1, 1},
      {"move into itself leaves the text", kSample, 1, 5, K('b') + R(3) + K('k') + Keys{key::Left} + K('v'), kSample, 1, 7},
      {"delete across lines", kSample, 1, 5, K('b') + kDown + K('k') + kDown + K('y'), "one  five six\nseven eight nine",
       2, 5},
      {"delete with the cursor inside", kSample, 1, 1, K('b') + kDown + kDown + K('k') + kUp + K('y'), "seven eight nine", 1,
       1},
      {"an empty block is no block", kSample, 1, 5, K('b') + K('k') + K('c'), kSample, 1, 5, {}, {kErrNoBlock}},
      {"nothing marked", kSample, 1, 5, K('y'), kSample, 1, 5, {}, {kErrNoBlock}},
      {"begin after end", kSample, 1, 5, K('b') + Keys{key::Left, key::Left} + K('k') + K('c'), kSample, 1, 3, {},
       {kErrNoBlock}},
      {"a hidden block is no block", kSample, 1, 5, K('b') + R(3) + K('k') + K('h') + kEnd + K('c'), kSample, 1, 14, {},
       {kErrNoBlock}},
      {"shown again it copies", kSample, 1, 5, K('b') + R(3) + K('k') + K('h') + K('h') + kEnd + K('c'),
       "one two threetwo\nfour five six\nseven eight nine", 1, 14},
      {"a copy that just fits the buffer", "abc def", 1, 1, K('b') + R(3) + K('k') + kEnd + K('c'), "abc defabc", 1, 8,
       Capacity(13)},
      {"a copy past the buffer is refused", "abc def", 1, 1, K('b') + R(3) + K('k') + kEnd + K('c'), "abc def", 1, 8,
       Capacity(12), {kErrBufferFull}},
      {"a copy past the line limit is refused", "ab\ncd", 1, 1, K('b') + kDown + K('k') + kEnd + K('c'), "ab\ncd", 2, 3,
       MaxLines(2), {kErrBufferFull}},
      {"within the line limit it copies", "ab\ncd", 1, 1, K('b') + kDown + K('k') + kEnd + K('c'), "ab\ncdab\n", 2, 3,
       MaxLines(3)},
  });
}

// ^U takes back one step of every kind of change, ^^ does it again; a run
// of typing is one step; the cursor goes back to where the step began.
TEST_F(BlocksAndFindTest, UndoAndRedoEveryKindOfChange) {
  const Keys undo = Ctrl('U'), redo = {KeyOfChar(0x1E)};
  // Three of these 30-character lines come to 92 with blanks between, past the margin of 73, so ^B
  // must both join and wrap, and one ^U take back both.
  const std::string fox = "The quick brown fox jumps over";
  Check({
      {"a run of typing is one step", kSample, 1, 4, T("XYZ") + undo, kSample, 1, 4},
      {"typing after a move is another step", kSample, 1, 4, T("XY") + kEnd + T("Z") + undo,
       "oneXY two three\nfour five six\nseven eight nine", 1, 16},
      {"redo types the run again", kSample, 1, 4, T("XYZ") + undo + redo,
       "oneXYZ two three\nfour five six\nseven eight nine", 1, 7},
      {"^Y ^Y, then ^U ^U: both lines come back", kSample, 1, 1, Ctrl('Y') + Ctrl('Y') + undo + undo, kSample, 1, 1},
      {"a deleted block comes back", kSample, 1, 5, K('b') + R(4) + K('k') + K('y') + kDown + undo, kSample, 1, 9},
      {"a moved block goes back", kSample, 2, 6, K('b') + R(4) + K('k') + kUp + kHome + K('v') + undo, kSample, 1, 1},
      {"^T", kSample, 1, 5, Ctrl('T') + undo, kSample, 1, 5},
      {"a join by backspace", kSample, 2, 1, Keys{key::Backspace} + undo, kSample, 2, 1},
      {"Enter", kSample, 1, 4, kEnter + undo, kSample, 1, 4},
      {"replace, all hits in one step", kSample, 1, 1, Replace("e", "EE", "gn") + undo, kSample, 1, 1},
      {"^B in one step", fox + "\n" + fox + "\n" + fox, 1, 1, Ctrl('B') + undo, fox + "\n" + fox + "\n" + fox, 1, 1},
      {"Alt-R in one step", "a\nb\n\nc\nd", 1, 1, Keys{key::AltR} + undo, "a\nb\n\nc\nd", 1, 1},
      {"undo all the way, then redo all the way", kSample, 1, 1,
       Ctrl('Y') + T("new ") + kEnd + kEnter + T("x") + undo + undo + undo + undo + undo + redo + redo + redo + redo +
           redo,
       "new four five six\nx\nseven eight nine", 2, 2},
      {"nothing to undo or redo: nothing changes", kSample, 2, 3, undo + redo, kSample, 2, 3},
      {"a change after undo drops what could be redone", kSample, 1, 4, T("X") + undo + T("Y") + redo,
       "oneY two three\nfour five six\nseven eight nine", 1, 5},
  });
}

TEST_F(BlocksAndFindTest, FindAndRepeat) {
  // Option letters count in either case. A find that fails and one ended by Esc both leave the
  // cursor where it was, but the failed one reports an error. An offered answer is accepted by
  // Enter alone.
  Check({
      {"^L before any find does nothing", kSample, 1, 1, Ctrl('L'), kSample, 1, 1},
      {"forward: the cursor goes after the hit", kSample, 1, 1, Find("five", ""), kSample, 2, 10},
      {"case counts", kSample, 1, 1, Find("FIVE", ""), kSample, 1, 1, {}, {kErrNotFound}},
      {"U ignores case", kSample, 1, 1, Find("FIVE", "u"), kSample, 2, 10},
      {"B searches backwards onto the hit", kSample, 3, 1, Find("o", "B"), kSample, 2, 2},
      {"W takes whole words only", kSample, 1, 1, Find("ve", "w"), kSample, 1, 1, {}, {kErrNotFound}},
      {"a whole word", kSample, 1, 1, Find("six", "W"), kSample, 2, 14},
      {"G searches from the start", kSample, 3, 10, Find("one", "g"), kSample, 1, 4},
      {"without G only after the cursor", kSample, 3, 10, Find("one", ""), kSample, 3, 10, {}, {kErrNotFound}},
      {"^L repeats", kSample, 1, 1, Find("e", "") + Ctrl('L') + Ctrl('L'), kSample, 1, 14},
      {"^L repeats backwards", kSample, 2, 1, Find("t", "b") + Ctrl('L'), kSample, 1, 5},
      {"the last text and options are offered again", kSample, 2, 1,
       Find("e", "b") + Ctrl('Q') + T("f") + kEnter + kEnter, kSample, 1, 12},
      {"a typed character replaces what is offered", kSample, 1, 1,
       Find("four", "") + Ctrl('Q') + T("f") + T("six") + kEnter + kEnter, kSample, 2, 14},
      {"Esc at the text cancels", kSample, 1, 1, Ctrl('Q') + T("f") + T("five") + Keys{key::Esc}, kSample, 1, 1},
      {"Esc at the options cancels", kSample, 1, 1, Ctrl('Q') + T("f") + T("five") + kEnter + Keys{key::Esc}, kSample, 1, 1},
  });
}

// U folds the case of every letter of code page 437 that has both cases
// there, not of ASCII alone.
TEST_F(BlocksAndFindTest, IgnoringCaseFoldsCodePage437Letters) {
  // "Café über alles. ÜBER ÑANDÚ Σσ" in code page 437.
  const std::string text = "Caf\x82 \x81" "ber alles. \x9A" "BER \xA5" "AND\xA3 \xE4\xE5";
  // Columns count bytes, one per letter: ü is at 6 and Ü at 18, so with U the first find from
  // column 6 hits the ü and ^L the Ü, cursor 22. The literals are split after escapes because a
  // following b, B or A would be read as one more hex digit.
  Check({
      {"CAFÉ finds Café", text, 1, 1, Find("CAF\x90", "u"), text, 1, 5},
      {"über finds Über after the cursor", text, 1, 6, Find("\x81" "ber", "u") + Ctrl('L'), text, 1, 22},
      {"ü is not Ü without U", text, 1, 7, Find("\x81" "ber", ""), text, 1, 7, {}, {kErrNotFound}},
      {"ñ finds Ñ", text, 1, 1, Find("\xA4", "u"), text, 1, 24},
      {"σ finds Σ first", text, 1, 1, Find("\xE5", "u"), text, 1, 30},
      {"ú has no capital here: only itself", text, 1, 1, Find("\xA3", "u"), text, 1, 28},
  });
}

// ^K W writes the block to a file the Sysop names; ^K R reads one in at the
// cursor as Import Text reads a file (LF line ends, tabs), up to its 0x1A.
TEST_F(BlocksAndFindTest, BlocksToAndFromFiles) {
  const Keys enter = kEnter;
  Load(L(kSample));
  Run(K('b') + kDown + K('k') + K('w') + T("block.txt") + enter);
  EXPECT_EQ(test::ReadFile("block.txt"), L("one two three\n"));
  // An existing file is replaced only when the Sysop says so.
  const Keys twoLines = Ctrl('Q') + T("r") + K('b') + kDown + kDown + K('k');
  // A run carries on in the text already loaded, wherever the cursor was left, so the keys begin
  // with ^Q R to mark from the start.
  Run(twoLines + K('w') + T("block.txt") + enter + T("n"));
  EXPECT_EQ(test::ReadFile("block.txt"), L("one two three\n"));
  Run(twoLines + K('w') + T("block.txt") + enter + T("y"));
  EXPECT_EQ(test::ReadFile("block.txt"), L("one two three\nfour five six\n"));

  test::WriteFile("in.txt", std::string("new\tline\nsecond\x1A" "dropped", 23));
  Check({
      {"^K R reads the file in at the cursor", kSample, 2, 1, K('r') + T("in.txt") + enter,
       "one two three\nnew     line\nsecondfour five six\nseven eight nine", 2, 1},
      {"a missing file is an error", kSample, 2, 1, K('r') + T("missing.txt") + enter, kSample, 2, 1, {},
       {kErrCannotRead}},
  });
  // Without the explicit length the string would end at the NUL and the file would hold a single
  // letter.
  test::WriteFile("bin.dat", std::string("a\0b", 3));
  Check({{"a file with NUL bytes is not read", kSample, 1, 1, K('r') + T("bin.dat") + enter, kSample, 1, 1, {},
          {kErrNotText}}});
}

// Answers go to the hits in order: Y changes the e of "one", N skips the first e of "three", A
// takes the rest without asking. Q leaves the cursor on the hit it was asked about, and ^L then
// asks about that same hit again.
TEST_F(BlocksAndFindTest, ReplaceAsksAtEachHit) {
  const std::string allE = "onE two thrEE\nfour fivE six\nsEvEn Eight ninE";
  // Replacing stops when the buffer is full and keeps what was done so far. With capacity 12 the
  // text may have nine characters: "a a a" grows from 5 to 7 to 9, and the third "bbb" is refused.
  Check({
      {"Y, N, then A for the rest", kSample, 1, 1, Replace("e", "E", "") + T("YNA"),
       "onE two threE\nfour fivE six\nsEvEn Eight ninE", 3, 17},
      {"Q stops at the hit", kSample, 1, 1, Replace("e", "E", "") + T("yq"), "onE two three\nfour five six\nseven eight nine",
       1, 12},
      {"Esc is Q", kSample, 1, 1, Replace("e", "E", "") + Keys{key::Esc}, kSample, 1, 3},
      {"N replaces without asking", kSample, 1, 1, Replace("e", "E", "n"), allE, 3, 17},
      {"a longer text, whole words, ignoring case", kSample, 1, 1, Replace("SIX", "sixty", "wun"),
       "one two three\nfour five sixty\nseven eight nine", 2, 16},
      {"backwards, all", kSample, 2, 1, Replace("o", "0", "b") + T("a"), "0ne tw0 three\nfour five six\nseven eight nine", 1,
       2},
      {"^L repeats the replace", kSample, 1, 1, Replace("e", "E", "") + T("q") + Ctrl('L') + T("y") + T("q"),
       "onE two three\nfour five six\nseven eight nine", 1, 12},
      {"nothing found", kSample, 1, 1, Replace("zz", "y", ""), kSample, 1, 1, {}, {kErrNotFound}},
      {"longer replacements up to the buffer limit", "a a a", 1, 1, Replace("a", "bbb", "n"), "bbb bbb a", 1, 8,
       Capacity(12), {kErrBufferFull}},
      {"asked, up to the buffer limit", "a a a", 1, 1, Replace("a", "bbb", "") + T("yyy"), "bbb bbb a", 1, 9,
       Capacity(12), {kErrBufferFull}},
      {"an empty replacement deletes", kSample, 1, 1, Replace(" ", "", "n"), "onetwothree\nfourfivesix\nseveneightnine", 3,
       11},
  });
}

TEST_F(BlocksAndFindTest, AFindTextHoldsNoLineEnd) {
  // ^P Enter and ^P ^J at the prompt beep and type nothing: "ee" is found.
  Load(L(kSample));
  // The Enter after ^P belongs to ^P and does not end the question. Of the two at the end, the
  // first accepts the text and the second the options.
  Run(Ctrl('Q') + T("f") + T("e") + Ctrl('P') + Keys{key::Enter} + Ctrl('P') + Ctrl('J') + T("e") + kEnter + kEnter);
  EXPECT_EQ(term.beeps, 2);
  EXPECT_EQ(st.currentLine, 1);
  EXPECT_EQ(int(st.cursorColumn), 14);
  EXPECT_EQ(st.findText, "ee");
}

// The row of the area that shows a line of a text starting at the top.
int RowOf(int line) { return kTop + line - 1; }

TEST_F(BlocksAndFindTest, TheBlockShowsInTheHighlightColour) {
  Load(L(kSample));
  StartAt(1, 5);
  std::vector<Screen> shown;
  // Called at each read, before the key acts, so a screen shows the work of the keys before it.
  // The vector keeps copies, which later drawing leaves alone.
  term.onRead = [&](const Screen& s) { shown.push_back(s); };
  // Eight reads: the seven keys here and the Esc that ends the run. The third from the end is the
  // ^K of ^K H, with the block marked and not yet hidden.
  Run(K('b') + kDown + K('k') + K('h'));
  // At the first key of ^K H the block runs from line 1 column 5 to line 2
  // column 4.
  const Screen& marked = shown.at(shown.size() - 3);
  EXPECT_TRUE(AllAttr(marked, kLeft, RowOf(1), kLeft + 3, RowOf(1), kText));
  EXPECT_TRUE(AllAttr(marked, kLeft + 4, RowOf(1), kLeft + 12, RowOf(1), 0x74));
  EXPECT_TRUE(AllAttr(marked, kLeft + 13, RowOf(1), kRight, RowOf(1), kText));
  EXPECT_TRUE(AllAttr(marked, kLeft, RowOf(2), kLeft + 3, RowOf(2), 0x74));
  EXPECT_TRUE(AllAttr(marked, kLeft + 4, RowOf(2), kRight, RowOf(3), kText));
  // Hidden, at Esc.
  EXPECT_TRUE(AllAttr(shown.back(), kLeft, kTop, kRight, kBottom, kText));
}

TEST_F(BlocksAndFindTest, TheQuestionsOnRowOne) {
  Load(L(kSample));
  std::vector<Screen> shown;
  term.onRead = [&](const Screen& s) { shown.push_back(s); };
  Run(Ctrl('Q') + T("a") + T("five") + kEnter + T("5") + kEnter + kEnter + T("q"));
  // Reads: ^Q, a, the text (4 keys and Enter), the replacement (2), the
  // options (1), the answer.
  ASSERT_EQ(shown.size(), 11u + 1u);
  // Screens 6, 8 and 9 are those before the Enter that ends each answer, so the answer can be read
  // in full.
  const Screen& text = shown[6];
  EXPECT_EQ(Row(text, 1, 1, 10), "Find: five");
  EXPECT_EQ(Row(shown[8], 1, 1, 15), "Replace with: 5");
  EXPECT_EQ(Row(shown[9], 1, 1, 21), "Options (U B W G N): ");
  const Screen& asked = shown[10];
  // The question is 18 characters, blanked out to the full 80. The cursor waits one blank behind
  // it, at column 20.
  EXPECT_EQ(Row(asked, 1), "Replace (Y/N/A/Q)?" + std::string(62, ' '));
  EXPECT_TRUE(AllAttr(asked, 1, 1, 80, 1, 0x0E));
  EXPECT_EQ(asked.cursorCol, 20);
  EXPECT_EQ(asked.cursorRow, 1);
  EXPECT_NE(asked.cursorShape, CursorShape::Hidden);
  // The hit is shown in the highlight colour.
  EXPECT_TRUE(AllAttr(asked, kLeft + 5, RowOf(2), kLeft + 8, RowOf(2), 0x74));
  EXPECT_TRUE(AllAttr(asked, kLeft + 9, RowOf(2), kRight, RowOf(2), kText));
  // After the answer the row is blank and the cursor back on the hit.
  const Screen& after = shown.back();
  EXPECT_EQ(Row(after, 1), std::string(80, ' '));
  EXPECT_EQ(after.cursorRow, RowOf(2));
  EXPECT_EQ(after.cursorCol, kLeft + 5);
  EXPECT_TRUE(AllAttr(after, kLeft, kTop, kRight, kBottom, kText));
}

}  // namespace
}  // namespace gzt::test
