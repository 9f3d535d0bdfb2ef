// Setting a text up, writing it, drawing it, the error display, and the
// splitting of over-long lines.
#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace gzt::test {
namespace {

// Hides the fixture header's function of the same name: lookup from inside this unnamed namespace
// stops here, so the calls below are not ambiguous. n must not be negative, since the cast would
// turn it into a huge length.
std::string S(int n, char c) { return std::string(static_cast<size_t>(n), c); }

class EngineTest : public EditorTest {};

// The text with its 0x1A may take at most capacity - 2 bytes. With a capacity of 20, 17 characters
// and the 0x1A make 18 and are accepted; one character more puts the 0x1A out of reach and the
// text counts as empty. Each CR added to a lone LF uses up the same room: in the last case 8 bytes
// grow to 10 of 12 after two line ends, so the third LF turns into a blank.
TEST_F(EngineTest, SetUpFindsTheTextAndCountsItsLines) {
  struct Case {
    const char* name;
    std::string bytes;  // buffer content, the rest filled with 0xEE
    int capacity;
    std::string text;  // the text set up, without the 0x1A
    int lines;
  } cases[] = {
      {"first byte 0x1A", "\x1A" "abc", 20, "", 1},
      {"no 0x1A within the capacity", S(20, 'a'), 20, "", 1},
      {"0x1A beyond the text limit", S(18, 'a') + "\x1A", 20, "", 1},
      {"0x1A at the text limit", S(17, 'a') + "\x1A", 20, S(17, 'a'), 1},
      {"a line end at the end", "abc\r\n\x1A", 20, "abc\r\n", 2},
      {"the first 0x1A ends it", "ab\r\nc\x1A" "de\x1A", 20, "ab\r\nc", 2},
      {"a lone CR is a character", "a\rb\x1A", 20, "a\rb", 1},
      {"lone LFs become line ends", "a\nb\r\nc\n\x1A", 20, "a\r\nb\r\nc\r\n", 4},
      {"once room runs out a lone LF becomes a blank", "a\nb\nc\nd\x1A", 12, "a\r\nb\r\nc d", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is filled by hand because Load would put a 0x1A after the text, and some cases
    // depend on there being none within reach.
    buffer.assign(static_cast<size_t>(c.capacity), 0xEE);
    std::copy(c.bytes.begin(), c.bytes.begin() + std::min<size_t>(c.bytes.size(), buffer.size()), buffer.begin());
    SetUpEditor(settings, st, Layout(kControl), c.capacity, buffer.data());
    EXPECT_EQ(Text(), c.text);
    // textLength counts the end byte, so an empty text has length 1.
    EXPECT_EQ(buffer[st.textLength - 1], 0x1A);
    EXPECT_EQ(st.lineCount, c.lines);
  }
}

// Zero asks for a default: the margin becomes the area's width, 75 - 6 + 1 = 70, and the line
// limit 32767. Values too large are cut to 127 and 32767, and a tab size of 0 is raised to 1.
TEST_F(EngineTest, SetUpLimitsMarginAndLines) {
  Options o;
  o.margin = 0;
  o.maxLines = 0;
  Load("", o);
  EXPECT_EQ(st.margin, kRight - kLeft + 1);
  EXPECT_EQ(st.maxLines, 32767);
  o.margin = 200;
  o.maxLines = 40000;
  o.tabSize = 0;
  Load("", o);
  EXPECT_EQ(st.margin, 127);
  EXPECT_EQ(st.maxLines, 32767);
  EXPECT_EQ(st.tabSize, 1);
  EXPECT_FALSE(st.modified);
  EXPECT_EQ(st.currentLine, 1);
  EXPECT_EQ(st.cursorColumn, 1);
}

TEST_F(EngineTest, WriteTextFileWritesTheTextWithItsEndByte) {
  Load(L("ab\nc"));
  st.modified = true;
  EXPECT_EQ(WriteTextFile(st, "out.txt"), 0);
  EXPECT_EQ(ReadFile("out.txt"), std::string("ab\r\nc\x1A", 6));
  EXPECT_FALSE(st.modified);
  Load("");
  EXPECT_EQ(WriteTextFile(st, "out.txt"), 0);
  EXPECT_EQ(ReadFile("out.txt"), "\x1A");
  // Set by hand to show that a failed write leaves the mark standing, while the successful ones
  // clear it.
  st.modified = true;
  EXPECT_EQ(WriteTextFile(st, "no/such/dir/out.txt"), 6);
  EXPECT_TRUE(st.modified);
  // This device opens normally but refuses the data for want of space, so it reaches the write
  // error, 7, rather than the 6 of a path that cannot be opened.
  EXPECT_EQ(WriteTextFile(st, "/dev/full"), 7);
}

TEST_F(EngineTest, EditsArriveInTheBufferAndRunsContinue) {
  Load(L("abc\ndef"));
  ASSERT_TRUE(BindKey(settings.keyTable, EditCommand(35), 1, key::F2));
  // The keys are pushed directly because Run would add an Esc. F2 itself ends this run, and
  // RunEditor returns the command bound to it.
  for (KeyWord k : Keys{key::Down, key::End} + T("X") + Keys{key::F2}) term.Push(k);
  EXPECT_EQ(RunEditor(kit, settings, st), EditCommand(35));
  EXPECT_EQ(Text(), L("abc\ndefX"));
  EXPECT_TRUE(st.modified);
  EXPECT_EQ(WriteTextFile(st, "t"), 0);
  // The next run goes on at the same place, with nothing changed yet.
  Run(T("Y"));
  EXPECT_EQ(Text(), L("abc\ndefXY"));
  EXPECT_TRUE(st.modified);
  // A run that changes nothing must not clear the mark left by the run before; only a write does.
  Run({});
  EXPECT_TRUE(st.modified) << "stays changed since the last write";
}

// Typing goes into a pending line that reaches the buffer later, so a change taken back before
// that leaves the text unmodified. Enter behind the last character leaves the line's own
// characters alike but adds a CR LF, which has to count as a change.
TEST_F(EngineTest, ModifiedFollowsTheText) {
  Load("abc");
  Run(T("x") + Keys{key::Backspace});
  EXPECT_FALSE(st.modified) << "typed and deleted again before being stored";
  Load("abc");
  StartAt(1, 4);
  Run({key::Enter});
  EXPECT_EQ(Text(), L("abc\n"));
  EXPECT_TRUE(st.modified) << "a new line at the end of an unchanged line";
}

TEST_F(EngineTest, TheStatusHookSeesThePendingChange) {
  std::vector<int> lengths;
  settings.statusHook = [&](Kit&, const EditorState& s) { lengths.push_back(s.textLength); };
  Load("");
  Run(T("ab"));
  // The hook runs before each of the three keys, a, b and Esc. The first length is the 0x1A alone;
  // the others already include typed characters that are still pending.
  EXPECT_EQ(lengths, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(st.textLength, 3);
}

TEST_F(EngineTest, ControlCharactersShowAsLettersInTheirColour) {
  // The literal is in two parts because a b directly after \x01 would be read as another hex
  // digit. Controls are drawn as their code plus 0x40: 0x01 gives A and 0x1F gives an underscore.
  Load("a\x01" "b\x1F");
  Run({});
  EXPECT_EQ(kit.screen.At(kLeft, kTop), (Cell{'a', kText}));
  EXPECT_EQ(kit.screen.At(kLeft + 1, kTop), (Cell{'A', kControl}));
  EXPECT_EQ(kit.screen.At(kLeft + 2, kTop), (Cell{'b', kText}));
  EXPECT_EQ(kit.screen.At(kLeft + 3, kTop), (Cell{'_', kControl}));
  EXPECT_EQ(kit.screen.At(kLeft + 4, kTop), (Cell{' ', kText}));
  EXPECT_TRUE(AllAttr(kit.screen, kLeft, kTop + 1, kRight, kBottom, kText));
  EXPECT_EQ(Row(kit.screen, kTop + 1, kLeft, kRight), S(70, ' '));
}

TEST_F(EngineTest, WithOneColourControlsShowAsThemselvesAndCtrlPIsRefused) {
  buffer.assign(100, 0);
  buffer[0] = 0x01;
  buffer[1] = 'b';
  buffer[2] = 0x1A;
  // Load always passes a separate control colour, so the engine is set up directly here with both
  // colours equal.
  SetUpEditor(settings, st, Layout(kText), 100, buffer.data());
  StartAt(1, 3);
  // Had ^P been accepted, ^A would have entered a 0x01 byte. Refused, it leaves ^A to move from
  // column 3 to 1 with the text unchanged.
  Run(Ctrl('P') + Ctrl('A'));  // ^A is then word left
  EXPECT_EQ(Text(), "\x01" "b");
  EXPECT_EQ(st.cursorColumn, 1);
  EXPECT_EQ(kit.screen.At(kLeft, kTop), (Cell{0x01, kText}));
}

TEST_F(EngineTest, HorizontalScrolling) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
  Load(text + "\r\nshort");
  int cursorCol = 0;
  // The cursor is noted at each key read, the last being the one for Esc, because RunEditor puts
  // the caller's cursor back when it returns.
  term.onRead = [&](const Screen& shown) { cursorCol = shown.cursorCol; };
  Run({key::End});
  // Cursor at 101 with 70 columns: 31 columns scrolled out.
  EXPECT_EQ(st.columnOffset, 31);
  // From offset 31, 69 of the 100 characters remain, and the blank under the cursor fills the 70th
  // column.
  EXPECT_EQ(AreaRow(kTop), text.substr(31) + " ");
  EXPECT_EQ(AreaRow(kTop + 1), S(70, ' ')) << "the other lines scroll too";
  EXPECT_EQ(cursorCol, kRight);
  Run({key::Home});
  EXPECT_EQ(st.columnOffset, 0);
  EXPECT_EQ(AreaRow(kTop + 1), "short" + S(65, ' '));
  EXPECT_EQ(cursorCol, kLeft);
}

TEST_F(EngineTest, AKeystrokeOnOneLineRedrawsOnlyThatRow) {
  Load(L("abc\ndef\nghi"));
  StartAt(2, 1);
  int reads = 0;
  std::vector<std::string> rows;
  term.onRead = [&](const Screen& shown) {
    // The mark goes straight onto the screen at the first read, after the initial drawing.
    // Redrawing row three would bring back its text, so ZZZ surviving to the second read proves
    // the row was not touched.
    if (reads++ == 0) kit.screen.Write(kLeft, kTop + 2, "ZZZ", 0x07);  // marks a row left alone
    else rows.push_back(Row(shown, kTop, kLeft, kLeft + 3) + "|" + Row(shown, kTop + 1, kLeft, kLeft + 3) + "|" +
                        Row(shown, kTop + 2, kLeft, kLeft + 3));
  };
  Run(T("x"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], "abc |xdef|ZZZ ");
}

TEST_F(EngineTest, ScrollingOneLineMovesTheScreen) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += (i > 1 ? "\r\nL" : "L") + std::to_string(i);
  Load(text);
  StartAt(17, 1);
  int reads = 0;
  Screen after;
  term.onRead = [&](const Screen& shown) {
    // The mark stands in the last column, which the short lines leave blank. It can turn up one
    // row higher only if the screen contents were moved; a full redraw would wipe it out.
    if (reads++ == 0) kit.screen.Write(kRight, kTop + 5, "#", 0x07);
    else after = shown;
  };
  Run({key::Down});
  EXPECT_EQ(after.At(kRight, kTop + 4).ch, '#') << "the rows moved up";
  EXPECT_EQ(Row(after, kBottom, kLeft, kLeft + 3), "L18 ") << "the uncovered row is drawn";
  EXPECT_EQ(st.topLine, 2);
}

TEST_F(EngineTest, CursorShapesFollowTheMode) {
  Load("abc");
  std::vector<CursorShape> shapes;
  term.onRead = [&](const Screen& shown) { shapes.push_back(shown.cursorShape); };
  kit.screen.cursorShape = CursorShape::Hidden;
  kit.screen.GotoXY(3, 3);
  Run(Keys{key::Ins} + Ctrl('P') + T("x"));
  // One shape for each read: Tall while inserting, Normal after Ins switches to overwriting, Block
  // while ^P waits for its character, then Normal again.
  EXPECT_EQ(shapes, (std::vector<CursorShape>{CursorShape::Tall, CursorShape::Normal, CursorShape::Block,
                                              CursorShape::Normal}));
  // Shape and position set before the run come back after it, whatever the engine used meanwhile.
  EXPECT_EQ(kit.screen.cursorShape, CursorShape::Hidden);
  EXPECT_EQ(kit.screen.cursorCol, 3);
  EXPECT_EQ(kit.screen.cursorRow, 3);
  EXPECT_EQ(Text(), "xbc");
}

TEST_F(EngineTest, ShowEditorErrorWaitsForAKeyOnRowOne) {
  settings.errorHook = ShowEditorError;
  settings.messageAttr = 0x0E;
  Load(S(200, 'a'));
  // Keys are typed while the engine waits: the first ends the message.
  std::string shown;
  // Keys pushed before the run would be dropped when the message appears, so each is supplied at
  // the read that needs it: Enter for the message, then Esc for the editor.
  term.onRead = [&](const Screen& s) {
    if (shown.empty()) {
      shown = Row(s, 1);
      term.Push(key::Enter);
    } else {
      term.Push(key::Esc);
    }
  };
  RunEditor(kit, settings, st);
  std::string message = "Line too long, carriage return inserted. Press any key...";
  EXPECT_EQ(shown, message + S(80 - static_cast<int>(message.size()), ' '));
  EXPECT_EQ(Row(kit.screen, 1), S(80, ' '));
  EXPECT_TRUE(AllAttr(kit.screen, 1, 1, 80, 1, 0x0E));
  EXPECT_EQ(Text(), S(126, 'a') + "\r\n" + S(74, 'a'));
}

TEST_F(EngineTest, UnknownErrorCodes) {
  std::string shown;
  term.Push(key::Esc);  // waiting before the message: dropped
  term.onRead = [&](const Screen& s) {
    shown = Row(s, 1);
    // Pushing only onto an empty queue leaves exactly one key for the message, so the queue must
    // be empty afterwards.
    if (term.keys.empty()) term.Push(key::Enter);
  };
  ShowEditorError(kit, settings, st, 99);
  EXPECT_EQ(shown.substr(0, 32), "Unknown error. Press any key... ");
  EXPECT_TRUE(term.keys.empty());
}

// Loading an over-long line: split at the rightmost blank up to the limit,
// or cut before the limit; with the buffer full, the split takes the two
// bytes kept beyond the text limit, then falls back on blanks that make up
// for the line end; text is never lost.
TEST_F(EngineTest, SplittingLongLinesOnLoading) {
  // Both blanks lie below the limit, and together they take as much room as a CR LF, so this line
  // can be split without growing the text.
  const std::string blanky = S(58, 'b') + "  " + S(90, 'b');  // two blanks at 59, 60
  struct Case {
    const char* name;
    std::string text;
    int spare;  // capacity - 2 - text length with its 0x1A
    Keys keys;
    std::string expected;
    std::vector<int> errs;
    int line;
  } cases[] = {
      {"no blank: 126 and the rest", S(200, 'a'), 10, {}, S(126, 'a') + "\n" + S(74, 'a'), {2}, 1},
      {"at the rightmost blank", S(100, 'a') + " " + S(50, 'c') + " " + S(20, 'd'), 10, {},
       S(100, 'a') + "\n " + S(50, 'c') + " " + S(20, 'd'), {2}, 1},
      {"blanks before the split go", S(100, 'a') + "   " + S(50, 'c'), 10, {}, S(100, 'a') + "\n " + S(50, 'c'), {2},
       1},
      {"a full buffer lends its reserve", S(200, 'a'), 0, T("x"), S(126, 'a') + "\n" + S(74, 'a'), {2, 1}, 1},
      {"then a split moves to two blanks", S(200, 'a') + "\n" + blanky, 0, {key::Down, key::Down},
       S(126, 'a') + "\n" + S(74, 'a') + "\n" + S(58, 'b') + "\n" + S(90, 'b'), {2, 2}, 3},
      {"or is put off, the line entered whole", S(200, 'a') + "\n" + S(150, 'e'), 0, {key::Down, key::Down},
       S(126, 'a') + "\n" + S(74, 'a') + "\n" + S(150, 'e'), {2, 1}, 3},
      {"a line too long for the line string is not entered", S(200, 'a') + "\n" + S(300, 'e'), 0,
       {key::Down, key::Down}, S(126, 'a') + "\n" + S(74, 'a') + "\n" + S(300, 'e'), {2, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    Options o;
    // The 3 covers the end byte and the two reserve bytes. With spare 0, 200 characters get a
    // capacity of 203; the first split adds a CR LF and brings the length from 201 to exactly 203,
    // leaving nothing for the next.
    o.capacity = static_cast<int>(L(c.text).size()) + 3 + c.spare;
    Load(L(c.text), o);
    Run(c.keys);
    EXPECT_EQ(Text(), L(c.expected));
    EXPECT_EQ(errors, c.errs);
    EXPECT_EQ(st.currentLine, c.line);
    // The bound is the whole capacity, not capacity - 2, because a split may use the reserve.
    EXPECT_LE(st.textLength, o.capacity);
    EXPECT_EQ(buffer[st.textLength - 1], 0x1A);
  }
}

TEST_F(EngineTest, AJoinedLineOverTheLimitIsSplitAgain) {
  // Without word wrap; with it, the joined line flows at the margin.
  Load(L(S(100, 'a') + "\n" + S(50, 'b')), NoWrap());
  StartAt(2, 1);
  Run({key::Backspace});
  // The joined line has 150 characters and no blank, so it is cut after 126: all 100 of the first
  // line and 26 of the second, with 24 left over.
  EXPECT_EQ(Text(), L(S(100, 'a') + S(26, 'b') + "\n" + S(24, 'b')));
  EXPECT_EQ(errors, (std::vector<int>{kErrLineSplit}));
  EXPECT_EQ(st.currentLine, 1);
  EXPECT_EQ(st.cursorColumn, 101);
}

}  // namespace
}  // namespace gzt::test
