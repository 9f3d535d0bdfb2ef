/*
 * Tests the one-line field editor as a plain value, without a terminal. StartFieldEditor builds
 * the state, FieldEditKey applies one key and tells whether it was done, refused or not an editing
 * key, and DrawField paints the state on a Screen. A table of cases covers the text and cursor
 * left after a run of keys; the tests after it cover the result codes, the drawing and texts
 * longer than the visible width. Cursor positions count from 0, screen columns from 1.
 */
#include "kit/field_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace gzt {
namespace {

struct EditCase {
  const char* name;
  std::string start;
  // Also the maximum length here, since these cases pass no separate maximum: "abcdef" in a width
  // of 4 starts as "abcd".
  int width;
  // When true, the first character typed replaces the whole start text. An editing key pressed
  // before it ends this: Right and then x turns "hello" into "hxello".
  bool armed;
  std::vector<KeyWord> keys;
  std::string text;
  // An index into the text, from 0 up to and including its length, where typing appends.
  int cursor;
};

// Failure messages and test lists name the case instead of dumping its bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The cast keeps bytes of 128 and up from turning negative where char is signed.
KeyWord K(char c) { return KeyOfChar(static_cast<uint8_t>(c)); }

class FieldEditCases : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEditCases, KeysGiveTextAndCursor) {
  const EditCase& c = GetParam();
  // The third argument starts the field in insert mode, so cases that overwrite press Ins first.
  FieldEditor ed = StartFieldEditor(c.start, c.width, true, c.armed);
  for (KeyWord k : c.keys) FieldEditKey(ed, k);
  EXPECT_EQ(ed.text, c.text);
  EXPECT_EQ(ed.cursor, c.cursor);
}

// Some cases traced: WordLeftTwice goes from 13 to the start of "three" at 8, then to "two" at 4.
// CtrlAAndCtrlF goes 0, 4, 7 and back to 4. Ctrl-T on a word takes the blank after it too, while
// on blanks it removes just the run of blanks. Ctrl-P claims the next key whatever it is, so in
// CtrlPThenExtendedKeyIgnored Right does not move and x lands at the start. The lambda makes each
// name part of a test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldEditCases,
    ::testing::Values(
        EditCase{"FirstCharReplaces", "hello", 10, true, {K('x'), K('y')}, "xy", 2},
        EditCase{"MoveFirstThenTypeInserts", "hello", 10, true, {key::Right, K('x')}, "hxello", 2},
        EditCase{"DeleteFirstDisarms", "hello", 10, true, {key::Del, K('x')}, "xello", 1},
        EditCase{"UnarmedTypeInsertsAtStart", "hello", 10, false, {K('x')}, "xhello", 1},
        EditCase{"InsertIntoFullFieldRefused", "abc", 3, false, {key::End, K('x')}, "abc", 3},
        EditCase{"OverwriteReplacesUnderCursor", "abc", 3, false, {key::Ins, K('X'), K('Y')}, "XYc", 2},
        EditCase{"OverwriteAtEndAppends", "ab", 3, false, {key::Ins, key::End, K('c'), K('d')}, "abc", 3},
        EditCase{"StartTextCutToWidth", "abcdef", 4, false, {key::End}, "abcd", 4},
        EditCase{"LeftStopsAtStart", "ab", 5, false, {key::Left, key::Left, K('x')}, "xab", 1},
        EditCase{"RightStopsAfterText", "ab", 5, false, {key::Right, key::Right, key::Right, K('x')}, "abx", 3},
        EditCase{"WordStarLeftRight", "abc", 5, false, {CtrlKey('d'), CtrlKey('d'), CtrlKey('s'), K('x')}, "axbc", 2},
        EditCase{"BackspaceAtStartDoesNothing", "ab", 5, false, {key::Backspace}, "ab", 0},
        EditCase{"BackspaceDeletesBefore", "abc", 5, false, {key::End, key::Backspace}, "ab", 2},
        EditCase{"BackspaceOnFullField", "abc", 3, false, {key::End, key::Backspace}, "ab", 2},
        EditCase{"DelAtEndDoesNothing", "abc", 5, false, {key::End, key::Del}, "abc", 3},
        EditCase{"CtrlGDeletesAtCursor", "abc", 5, false, {CtrlKey('g')}, "bc", 0},
        EditCase{"CtrlYClears", "abc", 5, false, {key::End, CtrlKey('y')}, "", 0},
        EditCase{"HomeAfterEnd", "abc", 5, false, {key::End, key::Home, K('x')}, "xabc", 1},
        EditCase{"WordLeftTwice", "one two three", 20, false, {key::End, key::CtrlLeft, key::CtrlLeft}, "one two three", 4},
        EditCase{"WordRightSkipsBlanks", "one  two", 20, false, {key::CtrlRight}, "one  two", 5},
        EditCase{"CtrlAAndCtrlF", "one two", 20, false, {CtrlKey('f'), CtrlKey('f'), CtrlKey('a')}, "one two", 4},
        EditCase{"CtrlTDeletesWord", "one two", 20, false, {CtrlKey('t')}, "two", 0},
        EditCase{"CtrlTOnBlanks", "a  b", 20, false, {key::Right, CtrlKey('t')}, "ab", 1},
        EditCase{"CtrlPTypesControlCharacter", "", 5, false, {CtrlKey('p'), CtrlKey('a'), K('b')}, "\x01" "b", 2},
        EditCase{"CtrlPTypesEsc", "", 5, false, {CtrlKey('p'), key::Esc}, "\x1b", 1},
        EditCase{"CtrlPThenExtendedKeyIgnored", "ab", 5, false, {CtrlKey('p'), key::Right, K('x')}, "xab", 1},
        EditCase{"CodePageCharacterTyped", "", 5, false, {MakeKey(0, 0x82)}, "\x82", 1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FieldEditor, KeysThatAreNotEditingKeysAreLeftToTheCaller) {
  for (KeyWord k : {key::Enter, key::Esc, key::Tab, key::ShiftTab, key::Up, key::Down, key::PgUp, key::PgDn,
                    key::F1, key::CtrlEnter, CtrlKey('k')}) {
    // A new editor for each key, so that one key's effect cannot hide another's.
    FieldEditor ed = StartFieldEditor("abc", 5, true, true);
    EXPECT_EQ(FieldEditKey(ed, k), FieldKeyResult::NotMine) << std::hex << k;
    EXPECT_EQ(ed.text, "abc");
    EXPECT_TRUE(ed.replaceArmed) << "a key the field does not take leaves the first-key rule armed";
  }
}

TEST(FieldEditor, FullFieldRefusesTypingInBothModes) {
  FieldEditor ed = StartFieldEditor("abc", 3, true, false);
  FieldEditKey(ed, key::End);
  EXPECT_EQ(FieldEditKey(ed, K('x')), FieldKeyResult::Refused);
  FieldEditKey(ed, key::Ins);
  // At the end there is no character to overwrite, so typing would lengthen the full text and is
  // refused in this mode too.
  EXPECT_EQ(FieldEditKey(ed, K('x')), FieldKeyResult::Refused);
  FieldEditKey(ed, key::Left);
  // With the cursor on "c" the x replaces it and the length stays 3, so the same key is now
  // accepted.
  EXPECT_EQ(FieldEditKey(ed, K('x')), FieldKeyResult::Done);
  EXPECT_EQ(ed.text, "abx");
}

TEST(FieldEditor, DrawPadsControlCharactersAndCursor) {
  Screen s;
  // The literal is split because "\x01b" would be read as one longer hex escape.
  FieldEditor ed = StartFieldEditor(std::string("a\x01") + "b", 6, true, false);
  FieldEditKey(ed, key::Right);
  // 0x74 colours the text and the padding, 0x0E the control characters.
  DrawField(s, 10, 3, ed, 0x74, 0x0E, true);
  EXPECT_EQ(s.At(10, 3), (Cell{'a', 0x74}));
  EXPECT_EQ(s.At(11, 3), (Cell{0x01, 0x0E}));
  EXPECT_EQ(s.At(12, 3), (Cell{'b', 0x74}));
  for (int col = 13; col <= 15; ++col) EXPECT_EQ(s.At(col, 3), (Cell{' ', 0x74}));
  EXPECT_EQ(s.At(16, 3), (Cell{' ', 0x07})) << "nothing drawn past the width";
  EXPECT_EQ(s.cursorCol, 11);
  EXPECT_EQ(s.cursorRow, 3);
  EXPECT_EQ(s.cursorShape, CursorShape::Normal);

  FieldEditor full = StartFieldEditor("abc", 3, false, false);
  FieldEditKey(full, key::End);
  // Cursor index 3 would fall on column 4, outside the field, so it is drawn on column 3. The
  // block shape comes from starting in overwrite mode, the third argument above.
  DrawField(s, 1, 1, full, 0x1E, 0x0E, true);
  EXPECT_EQ(s.cursorCol, 3) << "the end of a full field is shown on its last cell";
  EXPECT_EQ(s.cursorShape, CursorShape::Block);
}

}  // namespace
}  // namespace gzt

namespace gzt {
namespace {

// A field holding more than it shows: what its 8 cells show and where the
// cursor stands after the keys, "<" and ">" marking text out of view.
TEST(FieldEditor, ALongTextScrollsToKeepTheCursorInView) {
  struct Case {
    const char* name;
    std::string start;
    std::vector<KeyWord> keys;
    std::string shown;  // the 8 cells
    int cursorCell;     // 0-based
  };
  const std::string abc = "abcdefghijklmnopqrstuvwxyz";  // 26 characters, 30 at most
  // A mark covers the character in its cell. After seven Rights the cursor is at 7, where ">"
  // stands, so the view moves on by one: "<" hides b, and h is shown in cell 6. At the end the
  // cursor needs a blank cell after z, so the view starts at 26 - 7 = 19 and "<" hides t.
  const Case cases[] = {
      {"StartShowsTheBeginning", abc, {}, "abcdefg>", 0},
      {"RightToTheLastFreeCellBeforeTheMark", abc, std::vector<KeyWord>(6, key::Right), "abcdefg>", 6},
      {"OneMoreScrollsByOne", abc, std::vector<KeyWord>(7, key::Right), "<cdefgh>", 6},
      {"EndShowsTheTail", abc, {key::End}, "<uvwxyz ", 7},
      {"EndThenHomeShowsTheBeginning", abc, {key::End, key::Home}, "abcdefg>", 0},
      {"EndThenLeftKeepsTheView", abc, {key::End, key::Left, key::Left}, "<uvwxyz ", 5},
      {"LeftPastTheMarkScrollsBack", abc, {key::End, key::CtrlLeft}, "abcdefg>", 0},
      {"TypingAtTheEndFollows", "", {K('1'), K('2'), K('3'), K('4'), K('5'), K('6'), K('7'), K('8'), K('9')},
       "<456789 ", 7},
      {"ClearShowsTheEmptyField", abc, {key::End, KeyOfChar(0x19)}, "        ", 0},
      {"BackspaceFromTheEndShowsMore", abc, {key::End, key::Backspace, key::Backspace}, "<stuvwx ", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The width is 8 and the last argument, 30, is the maximum length.
    FieldEditor ed = StartFieldEditor(c.start, 8, true, false, "", 30);
    for (KeyWord k : c.keys) FieldEditKey(ed, k);
    Screen screen;
    DrawField(screen, 11, 5, ed, 0x1E, 0x0E, true);
    std::string shown;
    for (int col = 11; col < 19; ++col) shown += static_cast<char>(screen.At(col, 5).ch);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(screen.cursorCol - 11, c.cursorCell);
    // first is the index of the character belonging to the leftmost cell, even when "<" covers it.
    EXPECT_EQ(screen.cursorCol - 11, ed.cursor - ed.first) << "the cursor is on its character";
  }
}

// It takes up to its maximum, not its width, and refuses the next character.
TEST(FieldEditor, ALongFieldHoldsItsMaximum) {
  FieldEditor ed = StartFieldEditor(std::string(40, 'p'), 8, true, false, "", 30);
  EXPECT_EQ(ed.text, std::string(30, 'p')) << "a longer start is cut to the maximum";
  FieldEditor typed = StartFieldEditor("", 8, true, false, "", 30);
  // Accepted well past the 8 visible cells: only the maximum limits the length.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(FieldEditKey(typed, K('x')), FieldKeyResult::Done);
  EXPECT_EQ(FieldEditKey(typed, K('y')), FieldKeyResult::Refused);
  EXPECT_EQ(typed.text, std::string(30, 'x'));
}

}  // namespace
}  // namespace gzt
