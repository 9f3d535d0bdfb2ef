// Editing commands as (starting text and cursor, keys, expected text and
// cursor). Texts write line ends as \n; the buffer holds CR LF.
#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace gzt::test {
namespace {

// Typing inserts nothing into a line this long; overwriting still works in it.
const std::string k127 = S(127, 'k');
const std::string line73 = S(69, 'x') + " yyy";  // its last word ends at column 73

TEST_F(CommandTest, Typing) {
  // At column 6 of "abc" an X first needs blanks at 4 and 5, which gives "abc  X". A blank typed
  // there would store nothing but trailing blanks, so it just moves the cursor.
  Check({
      {"insert at the end", "abc", 1, 4, T("de"), "abcde", 1, 6},
      {"insert inside", "abc", 1, 2, T("X"), "aXbc", 1, 3},
      {"insert past the end fills with blanks", "abc", 1, 6, T("X"), "abc  X", 1, 7},
      {"a blank past the end only moves", "abc", 1, 6, T(" "), "abc", 1, 7},
      {"overwrite inside", "abc", 1, 2, T("X"), "aXc", 1, 3, Overwrite()},
      {"overwrite past the end", "abc", 1, 6, T("X"), "abc  X", 1, 7, Overwrite()},
      {"overwrite a blank past the end", "abc", 1, 6, T(" "), "abc", 1, 7, Overwrite()},
      {"insert into 127 characters: nothing", k127, 1, 10, T("X"), k127, 1, 10, NoWrap()},
      {"overwrite in 127 characters", k127, 1, 10, T("X"), S(9, 'k') + "X" + S(117, 'k'), 1, 11, [] {
         Options o = Overwrite();
         o.wordWrap = false;
         return o;
       }()},
      {"right stops at 128, typing there does nothing", "abc", 1, 126, Keys{key::Right, key::Right, key::Right} + T("X"),
       "abc", 1, 128},
      {"^P ^A types character 1", "ab", 1, 3, Ctrl('P') + Ctrl('A'), "ab\x01", 1, 4},
      {"^P ^J types nothing", "ab", 1, 3, Ctrl('P') + Ctrl('J'), "ab", 1, 3},
      {"^P ^Z types nothing", "ab", 1, 3, Ctrl('P') + Ctrl('Z'), "ab", 1, 3},
      // What ^P stores is what shows: a CR would be read back as a line end,
      // and a key without a character has nothing to store.
      {"^P Enter is refused", "ab", 1, 3, Ctrl('P') + Keys{key::Enter}, "ab", 1, 3},
      {"^P F5 is refused", "ab", 1, 3, Ctrl('P') + Keys{key::F5}, "ab", 1, 3},
      {"^Q Z does nothing and types no Z", "ab", 1, 3, Ctrl('Q') + T("Z"), "ab", 1, 3},
  });
}

// The caller names the control characters its text may not hold: ^P with
// one of them is an error and types nothing; any other is typed.
TEST_F(CommandTest, CtrlPRefusesTheControlCharactersTheCallerNames) {
  // The length is given because the list ends in a NUL, where a plain literal would stop.
  settings.refusedControlBytes = std::string("\x1b\x01\r\0", 4);
  Load("ab");
  StartAt(1, 3);
  // A key without a character (F1) would type a NUL.
  Run(Ctrl('P') + Keys{key::Esc} + Ctrl('P') + Ctrl('A') + Ctrl('P') + Keys{key::Enter} + Ctrl('P') + Keys{key::F1} +
      Ctrl('P') + Ctrl('B'));
  EXPECT_EQ(Text(), L("ab\x02"));
  // Esc, ^A, Enter and F1 are the four. ^B is not in the list and is stored.
  EXPECT_EQ(errors, std::vector<int>(4, kErrControlRefused));
}

// In the first row the z would make "yyyz" end at 74, past the margin of 73, so the word moves
// down whole with the cursor behind it. A cursor inside a moved word goes along: Q typed before
// "bc" stays two characters from the end, at column 3 of "aQbc".
TEST_F(CommandTest, WordWrapAtTheMargin) {
  // In the row with forty z the line starts full: 30 + 1 + 30 + 1 + 11 = 73. The first z pushes
  // the c's to a new line. The thirteenth makes 13 + 30 + 1 + 30 = 74 and pushes out the b's,
  // which go in front of the c's, not on a line of their own. The 100 w's fit no line and are cut
  // into 73 and 27.
  Check({
      {"the word at the margin moves with the new letter", line73, 1, 74, T("z"), S(69, 'x') + "\nyyyz", 2, 5},
      {"a blank at 74 moves, the next letter goes alone", line73, 1, 74, T(" z"), line73 + "\nz", 2, 2},
      {"the cursor keeps its distance from the end", line73 + " abc", 1, 76, T("Q"), line73 + "\naQbc", 2, 3},
      // A word longer than the margin is cut at it at once: no line is left
      // over the margin.
      {"leading blanks and a long word leave an empty line, the word cut at the margin", "    " + S(99, 'w'), 1,
       104, T("w"), "\n" + S(73, 'w') + "\n" + S(27, 'w'), 3, 28},
      {"auto-indent indents the rest", "  " + S(67, 'x') + " yyy", 1, 74, T("z"), "  " + S(67, 'x') + "\n  yyyz", 2, 7,
       AutoIndent()},
      {"no wrap when it is off", line73, 1, 74, T("z"), line73 + "z", 1, 75, NoWrap()},
      // Typing inside a line: what passes the margin goes to a new line below.
      {"inside: the end wraps, the cursor stays", S(62, 'x') + " defghiX", 1, 1, T("0123456789"),
       "0123456789" + S(62, 'x') + "\ndefghiX", 1, 11},
      {"inside: what is pushed out joins the line it was pushed into", S(30, 'a') + " " + S(30, 'b') + " " + S(11, 'c'),
       1, 1, T(S(40, 'z')), S(40, 'z') + S(30, 'a') + "\n" + S(30, 'b') + " " + S(11, 'c'), 1, 41},
      {"inside: the cursor goes with the word that moves", S(60, 'x') + " abcdefghijkl", 1, 66, T("Z"),
       S(60, 'x') + "\nabcdZefghijkl", 2, 6},
      {"inside with wrap off: no wrap", S(62, 'x') + " defghiX", 1, 1, T("0123"), "0123" + S(62, 'x') + " defghiX", 1, 5,
       NoWrap()},
      {"overwriting inside a line over the margin wraps it", S(62, 'x') + " defghiX" + S(5, 'y'), 1, 1, T("0123"),
       "0123" + S(58, 'x') + "\ndefghiX" + S(5, 'y'), 1, 5, Overwrite()},
  });
}

TEST_F(CommandTest, NewLine) {
  // Enter leaves no blanks at the end of the old line, neither those before column 7 in "abc
  // def" nor any for the gap up to column 10 behind "abc". Auto-indent gives the new line the two
  // blanks of the old one, so the cursor starts at column 3. In overwrite the text stays and the
  // cursor goes to column 1.
  Check({
      {"splits at the cursor", "abcdef", 1, 4, {key::Enter}, "abc\ndef", 2, 1},
      {"drops the blanks before the cursor", "abc   def", 1, 7, {key::Enter}, "abc\ndef", 2, 1},
      {"past the end", "abc", 1, 10, {key::Enter}, "abc\n", 2, 1},
      {"auto-indent at the end", "  abc", 1, 6, {key::Enter}, "  abc\n", 2, 3, AutoIndent()},
      {"auto-indent inside", "  abcdef", 1, 6, {key::Enter}, "  abc\n  def", 2, 3, AutoIndent()},
      {"overwrite only moves down", "abc\ndef", 1, 2, {key::Enter}, "abc\ndef", 2, 1, Overwrite()},
      {"overwrite on the last line stays", "abc", 1, 2, {key::Enter}, "abc", 1, 1, Overwrite()},
  });
}

// ^Q L puts back the line as it was when the cursor came to it, and the column too: after Down at
// column 3, End and X, the cursor returns to 3, not to 4 where X was typed.
TEST_F(CommandTest, UndoAndLineMovement) {
  // The words of "one two  three" start at 1, 5 and 10, and 15 is just past the end. Word moves
  // stop at these and can cross to a neighbouring line; Left and Right do not.
  Check({
      {"undo restores line and column", "abc", 1, 2, T("XY") + Ctrl('Q') + T("L"), "abc", 1, 2},
      {"undo goes back to the column of arrival", "abc\ndef", 1, 3,
       Keys{key::Down, key::End} + T("X") + Ctrl('Q') + Ctrl('L'), "abc\ndef", 2, 3},
      {"end of line", "abcdef", 1, 2, {key::End}, "abcdef", 1, 7},
      {"^Q d", "abcdef", 1, 2, Ctrl('Q') + T("d"), "abcdef", 1, 7},
      {"^Q ^D", "abcdef", 1, 2, Ctrl('Q') + Ctrl('D'), "abcdef", 1, 7},
      {"^Q S", "abcdef", 1, 5, Ctrl('Q') + T("S"), "abcdef", 1, 1},
      {"left stops at column 1", "ab\ncd", 2, 1, {key::Left}, "ab\ncd", 2, 1},
      {"right never changes line", "ab\ncd", 1, 3, {key::Right, key::Right}, "ab\ncd", 1, 5},
      {"up and down keep the column past the end", "abcdef\nab\nabcdef", 1, 6, {key::Down, key::Down},
       "abcdef\nab\nabcdef", 3, 6},
      {"down on the last line", "ab", 1, 2, {key::Down}, "ab", 1, 2},
      {"word left from past the end", "one two  three", 1, 15, Ctrl('A'), "one two  three", 1, 10},
      {"word left over blanks", "one two  three", 1, 10, Ctrl('A'), "one two  three", 1, 5},
      {"word left to the start", "one two  three", 1, 5, {key::CtrlLeft}, "one two  three", 1, 1},
      {"word left at column 1 of line 1", "one", 1, 1, Ctrl('A'), "one", 1, 1},
      {"word left at column 1 goes to the line before", "abc\ndef", 2, 1, Ctrl('A'), "abc\ndef", 1, 4},
      {"word right", "one two  three", 1, 1, Ctrl('F'), "one two  three", 1, 5},
      {"word right over blanks", "one two  three", 1, 5, Ctrl('F'), "one two  three", 1, 10},
      {"word right to the end", "one two  three", 1, 10, {key::CtrlRight}, "one two  three", 1, 15},
      {"word right past the end goes down", "ab\ncd", 1, 3, Ctrl('F'), "ab\ncd", 2, 1},
      {"word right past the end of the text", "ab", 1, 3, Ctrl('F'), "ab", 1, 3},
  });
}

TEST_F(CommandTest, Deleting) {
  // Behind the end of "abc" the deletes differ: Backspace steps left, ^G joins the next line right
  // after the c and pulls the cursor back to 4, and ^T fills the gap with blanks, so from column 6
  // "def" starts at 6. On a word ^T also takes the blanks behind it; on blanks it stops at the
  // next word.
  Check({
      {"backspace", "abc", 1, 3, {key::Backspace}, "ac", 1, 2},
      {"backspace past the end deletes nothing", "abc", 1, 6, {key::Backspace}, "abc", 1, 5},
      {"Ctrl-Backspace", "abc", 1, 3, {key::CtrlBackspace}, "ac", 1, 2},
      {"backspace at column 1 of line 1", "abc", 1, 1, {key::Backspace}, "abc", 1, 1},
      {"backspace at column 1 joins at the cursor", "abc\ndef", 2, 1, {key::Backspace}, "abcdef", 1, 4},
      {"delete", "abc", 1, 2, {key::Del}, "ac", 1, 2},
      {"^G", "abc", 1, 1, Ctrl('G'), "bc", 1, 1},
      // As in WordStar, Del and ^G at or past the end join the next line.
      {"delete at the end joins the next line", "abc\ndef", 1, 4, {key::Del}, "abcdef", 1, 4},
      {"delete past the end joins it at the end", "abc\ndef", 1, 9, Ctrl('G'), "abcdef", 1, 4},
      {"delete at the end of the last line does nothing", "abc\ndef", 2, 4, {key::Del}, "abc\ndef", 2, 4},
      {"^Q Y", "abcdef", 1, 3, Ctrl('Q') + T("y"), "ab", 1, 3},
      {"^Y", "abc\ndef\nghi", 2, 3, Ctrl('Y'), "abc\nghi", 2, 1},
      {"^Y on the last line empties it", "abc\ndef", 2, 3, Ctrl('Y'), "abc\n", 2, 1},
      {"^T from a word's start", "one two three", 1, 1, Ctrl('T'), "two three", 1, 1},
      {"^T inside", "one two three", 1, 5, Ctrl('T'), "one three", 1, 5},
      {"^T on blanks", "one   two", 1, 4, Ctrl('T'), "onetwo", 1, 4},
      {"^T past the end: the next line starts at the cursor", "abc\ndef", 1, 6, Ctrl('T'), "abc  def", 1, 6},
      {"^T at the end joins", "abc\ndef", 1, 4, Ctrl('T'), "abcdef", 1, 4},
      {"^T past the end of the last line", "abc", 1, 6, Ctrl('T'), "abc", 1, 6},
  });
}

TEST_F(CommandTest, TabsAndToggles) {
  // With the default size Tab goes to column 9, from column 3 by six blanks; with size 4 it goes
  // from 2 to 5. It puts in all its blanks or none: 60 + 8 stays within 73, 70 + 8 does not. Past
  // the end and in overwrite the cursor moves and the text stays.
  Check({
      {"tab inserts blanks", S(60, 'a'), 1, 1, {key::Tab}, S(8, ' ') + S(60, 'a'), 1, 9},
      {"tab not up to the margin", S(70, 'a'), 1, 1, {key::Tab}, S(70, 'a'), 1, 1},
      {"tab in a line past the margin", S(80, 'a'), 1, 1, {key::Tab}, S(80, 'a'), 1, 1},
      {"tab inside a word", "abcdef", 1, 3, {key::Tab}, "ab      cdef", 1, 9},
      {"tab past the end moves", "abc", 1, 5, {key::Tab}, "abc", 1, 9},
      {"tab in overwrite moves", "abcdef", 1, 3, {key::Tab}, "abcdef", 1, 9, Overwrite()},
      {"tab size 4", "abcdef", 1, 2, {key::Tab}, "a   bcdef", 1, 5, [] {
         Options o;
         o.tabSize = 4;
         return o;
       }()},
      {"Ins switches to overwrite", "abc", 1, 1, Keys{key::Ins} + T("X"), "Xbc", 1, 2},
      {"^V switches back", "abc", 1, 1, Ctrl('V') + Ctrl('V') + T("X"), "Xabc", 1, 2},
      {"^O W turns wrap off", line73, 1, 74, Ctrl('O') + T("w") + T("z"), line73 + "z", 1, 75},
      {"^O I turns auto-indent on", "  abc", 1, 6, Ctrl('O') + Ctrl('I') + Keys{key::Enter}, "  abc\n", 2, 3},
  });
}

// The line end goes before each line but the first, so the text has n lines and no empty one after
// them.
std::string Numbered(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) t += (i > 1 ? "\nL" : "L") + std::to_string(i);
  return t;
}

TEST_F(CommandTest, ScrollingAndPaging) {
  const std::string t40 = Numbered(40), t10 = Numbered(10);
  Check({
      {"page down in 10 lines shows line 10 on top", t10, 3, 2, {key::PgDn}, t10, 10, 2},
      {"page down keeps the row", t40, 5, 1, {key::PgDn}, t40, 21, 1},
      {"page up", t40, 21, 1, Keys{key::PgDn} + Keys{key::PgUp}, t40, 21, 1},
      {"page up near the top", t40, 5, 1, Keys{key::PgUp}, t40, 1, 1},
      {"^R", t40, 30, 1, Ctrl('R'), t40, 17, 1},
      {"^Z scrolls and drags the cursor", t40, 1, 1, Ctrl('Z'), t40, 2, 1},
      {"^W at the top does nothing", t40, 1, 1, Ctrl('W'), t40, 1, 1},
      {"^Z past a changed top line writes it back first", "a\nb", 1, 1, T("X") + Ctrl('Z'), "Xa\nb", 2, 2},
      {"^Z keeps a changed line in view open for undo", "a\nb\nc", 2, 1, T("X") + Ctrl('Z') + Ctrl('Q') + T("l"),
       "a\nb\nc", 2, 1},
      {"^W drags the cursor from the bottom row", t40, 18, 1, Ctrl('W'), t40, 17, 1},
      {"top of window", t40, 25, 2, {key::CtrlHome}, t40, 9, 2},
      {"bottom of window", t40, 2, 2, Ctrl('Q') + T("x"), t40, 17, 2},
      {"end of text", t40, 1, 1, {key::CtrlPgDn}, t40, 40, 4},
      {"start of text", t40, 30, 3, Ctrl('Q') + T("r"), t40, 1, 1},
  });
}

TEST_F(CommandTest, ScrollingKeepsTheViewConsistent) {
  Load(L(Numbered(40)));
  StartAt(21, 1);
  Run({key::PgDn});
  EXPECT_EQ(st.topLine, 21);
  Run(Ctrl('W') + Ctrl('W'));
  EXPECT_EQ(st.topLine, 19);
  EXPECT_EQ(st.currentLine, 35);
  Run({key::CtrlPgDn});
  EXPECT_EQ(st.topLine, 24);
  EXPECT_EQ(AreaRow(kBottom).substr(0, 4), "L40 ");
}

const std::string fox = "The quick brown fox jumps over";  // 30 characters

TEST_F(CommandTest, Reformatting) {
  // Two foxes and "The quick" make 30 + 1 + 30 + 1 + 9 = 71; " brown" would make 77, over the
  // margin. The 300 x are handled as 250 and 50, which is reported: the first part wraps as 73,
  // 73, 73 and 31, the other 50 get their own line.
  Check({
      {"three lines join and wrap at the margin", fox + "\n" + fox + "\n" + fox + "\n\nnext", 1, 5, Ctrl('B'),
       fox + " " + fox + " The quick\nbrown fox jumps over\n\nnext", 3, 1},
      {"a paragraph at the end leaves the cursor after it", fox + "\n" + fox + "\n" + fox, 2, 1, Ctrl('B'),
       fox + "\n" + fox + " " + fox, 2, 62},
      {"blanks between the parts become one", "abc   \n   def", 1, 1, Ctrl('B'), "abc def", 1, 8},
      {"^B on an empty line moves down", "\nabc", 1, 1, Ctrl('B'), "\nabc", 2, 1},
      {"a next line too long to join gives up its first part", "abc\n" + S(300, 'x'), 1, 1, Ctrl('B'),
       "abc\n" + S(73, 'x') + "\n" + S(73, 'x') + "\n" + S(73, 'x') + "\n" + S(31, 'x') + "\n" + S(50, 'x'), 6, 51, {},
       {kErrLineSplit}},
      {"Alt-R reformats every paragraph", "a\nb\n\nc\nd", 3, 1, {key::AltR}, "a b\n\nc d", 3, 4},
      {"Alt-R on the empty text", "", 1, 1, {key::AltR}, "", 1, 1},
  });
}

TEST_F(CommandTest, LineLimits) {
  Options two;
  two.maxLines = 2;
  Check({
      {"new line at the limit", "a\nb", 2, 2, {key::Enter}, "a\nb", 2, 2, two, {kErrLineLimitReached}},
      {"auto-indent at the limit adds no blanks", "    x\nb", 1, 3, {key::Enter}, "    x\nb", 1, 3, [&] {
         Options o = two;
         o.autoIndent = true;
         return o;
       }(), {kErrLineLimitReached}},
      {"wrap at the limit leaves the line whole", "a\n" + line73, 2, 74, T("z"), "a\n" + line73 + "z", 2, 75, two,
       {kErrLineLimitReached}},
  });
}

TEST_F(CommandTest, TooManyLinesAreReportedAtStartAndAfterReformatting) {
  Options two;
  two.maxLines = 2;
  Load(L("a\nb\nc"), two);
  // With no keys given, the error comes from the check at the start: three lines against a limit
  // of 2.
  Run({});
  EXPECT_EQ(errors, (std::vector<int>{kErrLineLimitExceeded}));
  errors.clear();
  two.maxLines = 1;
  Load(L(S(70, 'a') + " " + S(50, 'b')), two);
  Run(Ctrl('B'));
  // ^B wraps the 121 characters in spite of the limit of 1 and reports it afterwards, where Enter
  // at the limit would be refused.
  EXPECT_EQ(Text(), L(S(70, 'a') + "\n" + S(50, 'b')));
  EXPECT_EQ(errors, (std::vector<int>{kErrLineLimitExceeded}));
}

TEST_F(CommandTest, AFullBufferRefusesGrowth) {
  // Text length 11 with the 0x1A: the limit for capacity 13.
  Options small;
  small.capacity = 13;
  // Enter costs two bytes, CR and LF, but in "abc  fghij" it drops two blanks and so just fits.
  // One Del makes room for X and not for Y. Overwriting at column 13 would need two blanks and the
  // X: it is refused, yet the cursor moves on.
  Check({
      {"typing", "abcdefghij", 1, 3, T("X"), "abcdefghij", 1, 3, small, {kErrBufferFull}},
      {"overwrite past the end moves only", "abcdefghij", 1, 13, T("X"), "abcdefghij", 1, 14, [&] {
         Options o = small;
         o.insert = false;
         return o;
       }(), {kErrBufferFull}},
      {"new line", "abcdefghij", 1, 3, {key::Enter}, "abcdefghij", 1, 3, small, {kErrBufferFull}},
      {"new line in place of two blanks", "abc  fghij", 1, 6, {key::Enter}, "abc\nfghij", 2, 1, small},
      {"deleting makes room", "abcdefghij", 1, 3, Keys{key::Del} + T("XY"), "abXdefghij", 1, 4, small,
       {kErrBufferFull}},
  });
}

TEST_F(CommandTest, WrapInAFullBufferNeverOutgrowsIt) {
  // A long line in a full buffer: the typed letter finds no room, and the
  // wrap that follows must not push the text past its limit either.
  std::string text = S(80, 'q');
  Options o;
  // 80 characters and the 0x1A make 81, the limit for capacity 83, so not one byte is free.
  o.capacity = static_cast<int>(text.size()) + 3;
  o.autoIndent = true;
  Load(L(text), o);
  StartAt(1, 81);
  Run(T("x"));
  EXPECT_EQ(Text(), text);
  EXPECT_LE(st.textLength, o.capacity - 2);
  EXPECT_EQ(errors, (std::vector<int>{kErrBufferFull}));
}

}  // namespace
}  // namespace gzt::test
