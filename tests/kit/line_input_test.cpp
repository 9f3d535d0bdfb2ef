/*
 * Feeds scripted keys to LineInput, which draws a prompt and a field on one row, edits a string
 * and returns on Enter or Esc. The caller's string is both start text and result, and Esc leaves
 * it unchanged. Screen checks use a copy taken in term.onRead, because the cursor is put back
 * before LineInput returns.
 */
#include "kit/line_input.h"

#include <vector>

#include "term/keys.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

class LineInputTest : public test::KitTest {
 protected:
  LineInputSpec Params(int max = 10) {
    LineInputSpec s;
    s.col = 11;
    s.row = 14;
    // Six characters from column 11, so the field starts at column 17. The screen checks below
    // count on that.
    s.prompt = "Name: ";
    s.maxLength = max;
    s.promptAttr = 0x4F;
    s.textAttr = 0x1F;
    s.controlAttr = 0x70;
    return s;
  }
  // Replaces whatever is queued, so no key is carried over from one case to the next.
  void Keys(const std::vector<KeyWord>& ks) { term.keys.assign(ks.begin(), ks.end()); }
};

// The cursor starts behind the text, so plain typing appends. In the WordStar case it goes from 3
// back to 1, ^G deletes b, ^D steps over c, and X gives "acX".
TEST_F(LineInputTest, EditingKeys) {
  const KeyWord a = KeyOfChar('a'), x = KeyOfChar('X');
  struct Case {
    const char* what;
    std::string start;
    std::vector<KeyWord> keys;
    std::string result;
  } cases[] = {
      {"Enter keeps the start", "hello", {key::Enter}, "hello"},
      {"typing appends", "ab", {KeyOfChar('c'), key::Enter}, "abc"},
      {"Backspace at the end", "abc", {key::Backspace, key::Enter}, "ab"},
      {"Backspace at the start does nothing", "abc", {key::Home, key::Backspace, key::Enter}, "abc"},
      {"Left and insert", "abc", {key::Left, x, key::Enter}, "abXc"},
      {"Home and insert", "abc", {key::Home, x, key::Enter}, "Xabc"},
      {"Del at the start", "abc", {key::Home, key::Del, key::Enter}, "bc"},
      {"Del at the end does nothing", "abc", {key::Del, key::Enter}, "abc"},
      {"Right stops at the end", "ab", {key::Home, key::Right, key::Right, key::Right, x, key::Enter}, "abX"},
      {"End after Home", "ab", {key::Home, key::End, x, key::Enter}, "abX"},
      {"Ins overwrites", "abc", {key::Home, key::Ins, x, x, key::Enter}, "XXc"},
      {"overwrite past the end appends", "ab", {key::Ins, x, key::Enter}, "abX"},
      {"WordStar ^S ^D ^G", "abc", {CtrlKey('S'), CtrlKey('S'), CtrlKey('G'), CtrlKey('D'), x, key::Enter},
       "acX"},
      {"full field refuses more", "abcdefghij", {a, key::Enter}, "abcdefghij"},
      {"start longer than field is cut", "abcdefghijkl", {key::Enter}, "abcdefghij"},
      {"F-keys and Ctrl-Backspace ignored", "ab", {key::F1, key::CtrlBackspace, key::Tab, key::Enter}, "ab"},
      {"^Y clears", "abc", {CtrlKey('Y'), x, key::Enter}, "X"},
      {"^P types a control character", "", {CtrlKey('P'), CtrlKey('A'), key::Enter}, "\x01"},
      {"empty result", "ab", {key::Backspace, key::Backspace, key::Enter}, ""},
      {"code page 437 character", "", {MakeKey(0, 0x82), key::Enter}, "\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Keys(c.keys);
    std::string text = c.start;
    EXPECT_EQ(LineInput(kit, Params(), text), LineInputEnd::Enter);
    EXPECT_EQ(text, c.result);
    // An ignored key must be read and dropped without ending the input early.
    EXPECT_TRUE(term.keys.empty());
  }
}

TEST_F(LineInputTest, EscLeavesTextAsItWas) {
  std::string text = "keep";
  // Both edits are made before Esc, so the text would differ if they were written to the caller's
  // string at once.
  Keys({key::Backspace, KeyOfChar('z'), key::Esc});
  EXPECT_EQ(LineInput(kit, Params(), text), LineInputEnd::Esc);
  EXPECT_EQ(text, "keep");
}

TEST_F(LineInputTest, FullFieldBeeps) {
  std::string text = "abcdefghij";
  Keys({KeyOfChar('k'), key::Enter});
  LineInput(kit, Params(), text);
  // Unlike a form, the line input beeps without being asked to.
  EXPECT_EQ(term.beeps, 1);
}

TEST_F(LineInputTest, DrawsPromptTextAndFieldWithCursor) {
  Screen shown;
  // Each read overwrites the copy, so it ends up showing the state after Left, while Enter is
  // being read.
  term.onRead = [&](const Screen& s) { shown = s; };
  std::string text = "abc";
  Keys({key::Left, key::Enter});
  // A position away from the field, to show that the cursor is put back there.
  kit.screen.GotoXY(3, 3);
  LineInput(kit, Params(), text);
  // Prompt at 11-16, field 17-26.
  EXPECT_EQ(Row(shown, 14, 11, 26), "Name: abc       ");
  EXPECT_TRUE(test::AllAttr(shown, 11, 14, 16, 14, 0x4F));
  EXPECT_TRUE(test::AllAttr(shown, 17, 14, 26, 14, 0x1F));
  // The cell after the field still equals one of a fresh screen, so nothing was drawn past it.
  EXPECT_EQ(shown.At(27, 14), Screen().At(27, 14));
  // Left moves from index 3 to 2, and 17 + 2 = 19.
  EXPECT_EQ(shown.cursorCol, 19);  // after Left, on the "c"
  EXPECT_EQ(shown.cursorRow, 14);
  EXPECT_EQ(shown.cursorShape, CursorShape::Normal);
  EXPECT_EQ(kit.screen.cursorCol, 3);  // restored
}

TEST_F(LineInputTest, BackspaceRedrawsTheFreedCell) {
  Screen shown;
  term.onRead = [&](const Screen& s) { shown = s; };
  std::string text = "abc";
  Keys({key::Backspace, key::Esc});
  LineInput(kit, Params(), text);
  // The cell that held "c" has to be painted blank again, or the old letter would stay visible.
  EXPECT_EQ(Row(shown, 14, 17, 26), "ab        ");
}

TEST_F(LineInputTest, ControlCharacterShownInItsColour) {
  Screen shown;
  term.onRead = [&](const Screen& s) { shown = s; };
  std::string text = std::string("a\x01", 2);
  Keys({key::Esc});
  LineInput(kit, Params(), text);
  EXPECT_EQ(shown.At(17, 14).attr, 0x1F);
  // The control character takes controlAttr, while the letter before it keeps textAttr.
  EXPECT_EQ(shown.At(18, 14).attr, 0x70);
}

TEST_F(LineInputTest, CursorOfAFullFieldStaysOnItsLastCell) {
  Screen shown;
  term.onRead = [&](const Screen& s) { shown = s; };
  std::string text = "abcdefghij";
  Keys({key::Esc});
  LineInput(kit, Params(), text);
  // Index 10 would be column 27, outside the field, so the cursor is held at 26.
  EXPECT_EQ(shown.cursorCol, 26);
}

}  // namespace
}  // namespace gzt
