// The terminal backend end to end: keys as raw bytes through the pty, a
// terminal that cannot run the program, and the emulated screen against the
// program's own virtual screen (which the backend writes, in tests only, to
// the file named by GAZETRON_SCREEN_DUMP) after every screen of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "e2e/pty_harness.h"
#include "sys/cp437.h"
#include "term/frame_renderer.h"

namespace gzt::e2e {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The characters xterm's line drawing set shows (ESC ( 0).
char32_t DecGraphic(char c) {
  static const std::map<char, char32_t> kDec = {
      {'x', U'│'}, {'q', U'─'}, {'l', U'┌'}, {'k', U'┐'}, {'m', U'└'}, {'j', U'┘'}, {'t', U'├'}, {'u', U'┤'},
      {'v', U'┴'}, {'w', U'┬'}, {'n', U'┼'}, {'a', U'▒'}, {'`', U'◆'}, {'f', U'°'}, {'~', U'·'}};
  auto it = kDec.find(c);
  return it == kDec.end() ? static_cast<char32_t>(c) : it->second;
}

class TerminalE2E : public ::testing::Test {
 protected:
  void Start(const std::string& term, const std::string& locale, int rows = 25, int cols = 80) {
    PtySession::Options o;
    o.workDir = dir.path;
    o.rows = rows;
    o.cols = cols;
    o.env = {"TERM=" + term, "LC_ALL=" + locale, "GAZETRON_SCREEN_DUMP=" + dir.File("screen.dump")};
    utf8 = locale != "C";
    termRows = rows;
    boldBright = term == "xterm";
    ASSERT_TRUE(pty.Start(o));
  }

  // The emulated terminal shows exactly the virtual screen the program last
  // presented: every character and colour, and the cursor. (Where bright is
  // drawn as bold, a blank shows the same bold or not.)
  ::testing::AssertionResult SameAsProgram(const std::string& where) {
    pty.Settle(60, 3000);
    const std::string dump = ReadAll(dir.File("screen.dump"));
    if (dump.size() != kScreenWidth * kScreenHeight * 2 + 3)
      return ::testing::AssertionFailure() << where << ": no screen dump";
    const GlyphTable ascii = MakeGlyphs(false, "``aaffggjjkkllmmnnooqqttuuvvwwxx~~");
    int wrong = 0;
    std::string first;
    // On a terminal of 24 rows the program keeps row 25 empty: whatever a
    // screen shows there has moved up.
    for (int row = termRows + 1; row <= kScreenHeight; ++row)
      for (int col = 1; col <= kScreenWidth; ++col) {
        const uint8_t ch = static_cast<uint8_t>(dump[static_cast<size_t>((row - 1) * kScreenWidth + (col - 1)) * 2]);
        if (ch != ' ' && ch != 0)
          return ::testing::AssertionFailure() << where << ": row " << row << " of the program's screen holds '"
                                               << static_cast<char>(ch) << "' at column " << col
                                               << ", beyond the terminal's " << termRows << " rows";
      }
    for (int row = 1; row <= std::min(kScreenHeight, termRows); ++row)
      for (int col = 1; col <= kScreenWidth; ++col) {
        const size_t i = static_cast<size_t>((row - 1) * kScreenWidth + (col - 1)) * 2;
        const uint8_t ch = static_cast<uint8_t>(dump[i]);
        const int attr = static_cast<uint8_t>(dump[i + 1]);
        char32_t want = ch == 0 ? U' ' : Cp437ToUnicode(ch);
        if (!utf8) {
          const Glyph& g = ascii[ch];
          want = g.acs ? DecGraphic(g.bytes[0]) : static_cast<char32_t>(static_cast<uint8_t>(g.bytes[0]));
        }
        const char32_t got = pty.CharAt(col, row);
        int gotAttr = pty.PcAttrAt(col, row);
        if (boldBright && got == U' ' && want == U' ') gotAttr = (gotAttr & ~0x08) | (attr & 0x08);
        if (got != want || gotAttr != attr) {
          if (++wrong == 1) {
            std::string w, g;
            AppendUtf8(w, want);
            AppendUtf8(g, got);
            first = "first at column " + std::to_string(col) + " row " + std::to_string(row) + ": want '" + w +
                    "' attr " + std::to_string(attr) + ", got '" + g + "' attr " + std::to_string(gotAttr);
          }
        }
      }
    const int cursorCol = static_cast<uint8_t>(dump[dump.size() - 3]);
    const int cursorRow = static_cast<uint8_t>(dump[dump.size() - 2]);
    const bool visible = dump.back() != 0;
    if (wrong == 0 && visible && (pty.CursorCol() != cursorCol || pty.CursorRow() != cursorRow))
      return ::testing::AssertionFailure() << where << ": cursor at " << pty.CursorCol() << "," << pty.CursorRow()
                                           << ", the program has it at " << cursorCol << "," << cursorRow;
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << where << ": " << wrong << " cells differ, " << first << "\n"
                                         << pty.ScreenText();
  }

  // One session through every screen of the program, checking each.
  void EveryScreen(bool resizeInTheMiddle) {
    ASSERT_TRUE(pty.WaitForText("Gazetron Menu")) << pty.ScreenText();
    EXPECT_TRUE(SameAsProgram("menu bar"));
    pty.Key(VTERM_KEY_DOWN);
    ASSERT_TRUE(pty.WaitForText("View ASCII"));
    EXPECT_TRUE(SameAsProgram("News box"));
    pty.Char('a');  // Add New Message: the headline prompt
    ASSERT_TRUE(pty.WaitForText("HeadLine"));
    EXPECT_TRUE(SameAsProgram("headline prompt"));
    pty.Text("Screens");
    pty.Enter();
    ASSERT_TRUE(pty.WaitForText("Edit News"));
    pty.Text("Line one of the text");
    pty.Enter();
    pty.Text("and a second");
    pty.Key(VTERM_KEY_LEFT);
    pty.Key(VTERM_KEY_UP);
    EXPECT_TRUE(SameAsProgram("editor"));
    if (resizeInTheMiddle) {
      pty.Resize(20, 70);
      ASSERT_TRUE(pty.WaitForText("Please enlarge"));
      pty.Resize(30, 100);
      ASSERT_TRUE(pty.WaitForText("Edit News"));
      EXPECT_TRUE(SameAsProgram("editor after a resize"));
      for (int row = 1; row <= 30; ++row)
        for (int col = row > kScreenHeight ? 1 : kScreenWidth + 1; col <= 100; ++col)
          ASSERT_EQ(pty.CharAt(col, row), U' ') << "outside the screen at " << col << "," << row;
    }
    pty.Key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));  // the editor's help
    pty.Settle();
    EXPECT_TRUE(SameAsProgram("editor help"));
    // Page through the help, however many pages it has, back to the editor.
    for (int page = 0; page < 10 && pty.ScreenContains("Hit any key"); ++page) {
      const std::string before = pty.ScreenText();
      pty.Char(' ');
      ASSERT_TRUE(pty.WaitFor([&] { return pty.ScreenText() != before; }));
      pty.Settle();
    }
    ASSERT_FALSE(pty.ScreenContains("Hit any key"));
    pty.Esc();
    ASSERT_TRUE(pty.WaitForText("Keep changes?"));
    EXPECT_TRUE(SameAsProgram("question"));
    pty.Char('y');
    ASSERT_TRUE(pty.WaitFor([&] { return !pty.ScreenContains("Edit News"); }));
    EXPECT_TRUE(SameAsProgram("back in the News box"));
    pty.Char('r');
    ASSERT_TRUE(pty.WaitForText("Left Justify")) << pty.ScreenText();
    pty.Char('c');  // rebuild, centred
    pty.Settle(300);
    pty.Esc();
    pty.Settle();
    pty.Char('v');  // View ANSI
    pty.Settle(300);
    EXPECT_TRUE(SameAsProgram("viewer"));
    for (int i = 0; i < 6 && !pty.ScreenContains("Gazetron Menu"); ++i) {
      pty.Char(' ');
      pty.Settle();
    }
    pty.Char('e');  // Edit: the headline list
    ASSERT_TRUE(pty.WaitForText("Screens"));
    EXPECT_TRUE(SameAsProgram("headline list"));
    pty.Esc();
    pty.Char('i');  // Import Text: the file picker
    pty.Settle(200);
    EXPECT_TRUE(SameAsProgram("file picker"));
    pty.Esc();
    pty.Settle();
    pty.Key(VTERM_KEY_RIGHT);  // to the Config pull-down
    ASSERT_TRUE(pty.WaitForText("ANSI Colors"));
    pty.Char('s');  // Setup form
    ASSERT_TRUE(pty.WaitForText("SetUp"));
    pty.Text("Harbour");
    pty.Key(VTERM_KEY_DOWN);
    EXPECT_TRUE(SameAsProgram("Setup form"));
    pty.Esc();
    ASSERT_TRUE(pty.WaitFor([&] { return !pty.ScreenContains("SetUp"); }));
    pty.Char('o');  // Output Style
    pty.Settle(200);
    EXPECT_TRUE(SameAsProgram("style box"));
    pty.Esc();
    pty.Settle();
    pty.Char('a');
    ASSERT_TRUE(pty.WaitForText("Color Select"));
    pty.Char('b');  // the colour picker
    pty.Settle(200);
    pty.Key(VTERM_KEY_RIGHT);
    pty.Key(VTERM_KEY_DOWN);
    EXPECT_TRUE(SameAsProgram("colour picker"));
    pty.Esc();
    pty.Settle();
    EXPECT_TRUE(SameAsProgram("colour box"));
  }

  TempDir dir;
  PtySession pty;
  bool utf8 = true;
  int termRows = kScreenHeight;
  bool boldBright = false;  // fewer than 16 colours: bright as bold
};

TEST_F(TerminalE2E, EmulatedScreenIsTheProgramsScreenAt256Colours) {
  Start("xterm-256color", "C.UTF-8");
  EveryScreen(true);
}

TEST_F(TerminalE2E, EmulatedScreenIsTheProgramsScreenAt16Colours) {
  Start("xterm-16color", "C.UTF-8");
  EveryScreen(false);
}

TEST_F(TerminalE2E, EmulatedScreenIsTheProgramsScreenAt8Colours) {
  Start("xterm", "C.UTF-8");
  EveryScreen(true);
}

TEST_F(TerminalE2E, EmulatedScreenIsTheProgramsScreenAt80x24) {
  Start("xterm-256color", "C.UTF-8", 24, 80);
  EveryScreen(false);
}

TEST_F(TerminalE2E, EmulatedScreenIsTheProgramsScreenInACLocale) {
  Start("xterm-256color", "C");
  EveryScreen(false);
}

TEST_F(TerminalE2E, RawSequencesAreWholeKeysThroughThePty) {
  Start("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pty.WaitForText("Gazetron Menu"));
  pty.Key(VTERM_KEY_END);
  ASSERT_TRUE(pty.WaitForText("Exit Gazetron"));
  // On " Exit ": Up in normal cursor mode, bracketed paste start, an unknown
  // sequence; once Esc plus letters that ended the program or opened Config.
  pty.Raw("\x1b[A");
  pty.Raw("\x1b[200~");
  pty.Raw("\x1b[201~");
  pty.Raw("\x1b[99;9~");
  pty.Raw("\x1b[C");  // Right from Exit wraps to News
  ASSERT_TRUE(pty.WaitForText("Gazetron Menu"));
  EXPECT_TRUE(pty.Running());
  pty.Raw("\x1bOC");  // Right in application cursor mode: Config
  ASSERT_TRUE(pty.WaitForText("Configure/Setup Gazetron Options"));
  EXPECT_FALSE(pty.ScreenContains("Output Style")) << "a loose C opened the Config box";
  pty.Raw("\x1b[D");
  ASSERT_TRUE(pty.WaitForText("Gazetron Menu"));
  pty.Key(VTERM_KEY_END);
  ASSERT_TRUE(pty.WaitForText("Exit Gazetron"));
  pty.Raw("\x1b");  // alone: Esc after the delay, which ends the program on Exit
  EXPECT_EQ(pty.WaitExit(), 0);
}

TEST_F(TerminalE2E, DumbTerminalIsRefusedWithOneLineBeforeAnythingIsDrawn) {
  for (const char* term : {"dumb"}) {
    TempDir d;
    PtySession p;
    PtySession::Options o;
    o.workDir = d.path;
    o.env = {std::string("TERM=") + term};
    ASSERT_TRUE(p.Start(o));
    EXPECT_EQ(p.WaitExit(), 1) << term;
    const std::string out = p.Output();
    EXPECT_NE(out.find(std::string("\"") + term + "\" cannot run Gazetron"), std::string::npos) << out;
    EXPECT_NE(out.find("address the cursor"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "drew something: " << out;
    EXPECT_EQ(out.find("Gazetron Menu"), std::string::npos);
  }
}

}  // namespace
}  // namespace gzt::e2e
