#include "screens/front_end.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "term/keys.h"
#include "sys/program_exit.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

TEST(EditorStatusTextTest, FieldsAndHeadline) {
  struct Case {
    const char* what;
    int line, column;
    uint32_t length;
    std::string headline, expected;
  } cases[] = {
      {"new empty text", 1, 1, 1, "0123456789",
       " Line: 1   Column: 1     0% " + std::string(15, ' ') + "0123456789" + std::string(15, ' ')},
      {"line 1234 shows its first three digits", 1234, 56, 1, "",
       " Line: 123 Column: 56    0% " + std::string(40, ' ')},
      {"column 128", 12, 128, 1, "", " Line: 12  Column: 128   0% " + std::string(40, ' ')},
      {"full buffer is 100%", 1, 1, 65519, "", " Line: 1   Column: 1   100% " + std::string(40, ' ')},
      {"percent is rounded down", 1, 1, 32759, "", " Line: 1   Column: 1    49% " + std::string(40, ' ')},
      {"odd blank goes right", 1, 1, 1, "123456789",
       " Line: 1   Column: 1     0% " + std::string(15, ' ') + "123456789" + std::string(16, ' ')},
      {"40-character headline", 1, 1, 1, std::string(40, 'H'), " Line: 1   Column: 1     0% " + std::string(40, 'H')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string s = EditorStatusText(c.line, c.column, c.length, kEditCapacity, c.headline);
    EXPECT_EQ(s, c.expected);
    EXPECT_EQ(s.size(), 68u);
  }
}

class LoadMessageTextTest : public test::KitTest {
 protected:
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kEditCapacity, 0xEE);
  MessageTable table{};
  uint32_t size = 12345;
  int Load(const std::string& name, int entry) {
    return LoadMessageText(buffer.data(), kEditCapacity, name, table, entry, size, &refusal, &leftOut);
  }
  std::string refusal;
  size_t leftOut = 0;
  // The text up to its closing 0x1A (which must be there).
  std::string Text() {
    for (size_t i = 0; i < buffer.size(); ++i)
      if (buffer[i] == 0x1A) return std::string(buffer.begin(), buffer.begin() + static_cast<long>(i));
    ADD_FAILURE() << "no 0x1A in the buffer";
    return "";
  }
};

TEST_F(LoadMessageTextTest, NothingToOpenGivesEmptyText) {
  ::mkdir("adir", 0755);
  struct Case {
    const char* what;
    std::string name;
    int result;
  } cases[] = {
      {"empty name", "", kLoadEmpty},
      {"missing file", "missing.txt", kLoadEmpty},
      {"missing file in an existing directory", "adir/missing.txt", kLoadEmpty},
      {"missing directory", "nodir/x.txt", kLoadBadPath},
      {"a file used as a directory", "adir/../GZT.DAT/x", kLoadBadPath},
  };
  test::WriteFile("GZT.DAT", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    buffer[0] = 'Q';
    EXPECT_EQ(Load(c.name, kImportEntry), c.result);
    if (c.result == kLoadEmpty) {
      EXPECT_EQ(buffer[0], 0x1A);
    }
    EXPECT_EQ(size, 0u);
  }
}

TEST_F(LoadMessageTextTest, TableEntryReadsItsBytesOfTheNewsFile) {
  const std::string dat = "\xFE\xFD\xFE\xFD\r\nstamp\r\nhead\r\nline one\r\nline two\r\n";
  test::WriteFile("GZT.DAT", dat);
  table[2].TextOffset = 19;
  table[2].TextSize = 20;
  EXPECT_EQ(Load("GZT.DAT", 2), kLoadOk);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(Text(), "line one\r\nline two\r\n");

  // Entry 0, a new message, has no bytes.
  EXPECT_EQ(Load("GZT.DAT", 0), kLoadOk);
  EXPECT_EQ(Text(), "");

  // Bytes missing at the end of the file.
  table[3].TextOffset = 40;
  table[3].TextSize = 20;
  EXPECT_EQ(Load("GZT.DAT", 3), kLoadReadError);
}

TEST_F(LoadMessageTextTest, NewsFileIsFoundAlongPath) {
  ::mkdir("elsewhere", 0755);
  test::WriteFile("elsewhere/GZT.DAT", "0123456789");
  ::setenv("PATH", (dir + "/elsewhere").c_str(), 1);
  table[1].TextOffset = 3;
  table[1].TextSize = 4;
  EXPECT_EQ(Load("GZT.DAT", 1), kLoadOk);
  EXPECT_EQ(Text(), "3456");
}

TEST_F(LoadMessageTextTest, ImportTakesTheFileUpToItsFirst1A) {
  test::WriteFile("in.txt", std::string("abc\x1A" "def", 7));
  EXPECT_EQ(Load("in.txt", kImportEntry), kLoadOk);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(Text(), "abc");
}

TEST_F(LoadMessageTextTest, ImportConvertsHostText) {
  test::WriteFile("unix.txt", "caf\xC3\xA9\nsecond\n");
  EXPECT_EQ(Load("unix.txt", kImportEntry), kLoadOk);
  EXPECT_EQ(Text(), "caf\x82\r\nsecond\r\n");
  EXPECT_EQ(leftOut, 0u);
}

// What would reach a caller's terminal as a command is no text: an OSC 52
// clipboard write, a bell, a lone CR, SO; tabs and line ends stay.
TEST_F(LoadMessageTextTest, ImportLeavesOutControlBytesThatAreNoText) {
  test::WriteFile("evil.txt", "hi\x1b]52;c;ZXZpbA==\x07 there\rX\x0e\ta\x7f\r\nnext\n\x1b[2J\x05");
  EXPECT_EQ(Load("evil.txt", kImportEntry), kLoadOk);
  EXPECT_EQ(Text(), "hi]52;c;ZXZpbA== there\r\nX       a\r\nnext\r\n[2J");
  EXPECT_EQ(leftOut, 6u) << "the lone CR is a line end";
}

// Only a plain file is imported, never through a link of another user (that
// row needs root, which alone can give a link another owner).
TEST_F(LoadMessageTextTest, ImportRefusesAFifoADirectoryAndALinkOfAnotherUser) {
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  EXPECT_EQ(Load("pipe", kImportEntry), kLoadRefused);
  EXPECT_NE(refusal.find("pipe is a FIFO"), std::string::npos) << refusal;
  ASSERT_EQ(::mkdir("dir", 0755), 0);
  EXPECT_EQ(Load("dir", kImportEntry), kLoadRefused);
  EXPECT_NE(refusal.find("dir is a directory"), std::string::npos) << refusal;
  if (::geteuid() != 0) return;  // only root can give a link another owner
  test::WriteFile("secret", "root only");
  ::chmod("secret", 0600);
  ASSERT_EQ(::symlink("secret", "planted.txt"), 0);
  ASSERT_EQ(::lchown("planted.txt", 65534, static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(Load("planted.txt", kImportEntry), kLoadRefused);
  EXPECT_NE(refusal.find("planted.txt is a symbolic link of another user (uid 65534): not followed"),
            std::string::npos)
      << refusal;
}

TEST_F(LoadMessageTextTest, ImportRefusesANulByteAnywhere) {
  // Even after the 0x1A that ends the text (a PNG header has one early).
  for (const std::string& bytes : {std::string("ab\0cd", 5), std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 15)}) {
    test::WriteFile("bin.dat", bytes);
    EXPECT_EQ(Load("bin.dat", kImportEntry), kLoadBinary);
  }
  // Too large to edit and binary: refused as binary, which does not end the program.
  test::WriteFile("big.bin", std::string(70000, 'a') + std::string(1, '\0'));
  EXPECT_EQ(Load("big.bin", kImportEntry), kLoadTooLarge) << "the NUL lies beyond what is read";
  test::WriteFile("big.bin", std::string("MZ\0\0", 4) + std::string(70000, 'a'));
  EXPECT_EQ(Load("big.bin", kImportEntry), kLoadBinary);
  // A message of the news file is not a host file: its bytes are taken as stored.
  test::WriteFile("GZT.DAT", std::string("ab\0cd", 5));
  table[1].TextOffset = 0;
  table[1].TextSize = 5;
  EXPECT_EQ(Load("GZT.DAT", 1), kLoadOk);
}

// A kept text is the editor's own form: loaded as it is (no UTF-8 or tab
// conversion, no refusal of NUL) but for its control bytes that are no text,
// without its description, and the largest text the editor holds fits though
// the file is larger.
TEST_F(LoadMessageTextTest, SavedTextLoadsAsItIs) {
  const std::string text = std::string("caf\xC3\xA9\tx\0y\r\n", 10);
  test::WriteFile("GZT{E}.abc123", SavedTextBytes(SavedText{"h", {}, text}));
  EXPECT_EQ(Load("GZT{E}.abc123", kSavedTextEntry), kLoadOk);
  EXPECT_EQ(Text(), "caf\xC3\xA9\txy\r\n");
  EXPECT_EQ(leftOut, 1u);
  const std::string largest(65518, 'w');
  test::WriteFile("GZT{E}.big123", SavedTextBytes(SavedText{"h", {}, largest}));
  EXPECT_EQ(Load("GZT{E}.big123", kSavedTextEntry), kLoadOk);
  EXPECT_EQ(Text(), largest);
  test::WriteFile("GZT{E}.big124", SavedTextBytes(SavedText{"h", {}, largest + "w"}));
  EXPECT_EQ(Load("GZT{E}.big124", kSavedTextEntry), kLoadTooLarge);
}

TEST_F(LoadMessageTextTest, SizeLimitIsCapacityLessThree) {
  test::WriteFile("fits.txt", std::string(65518, 'a'));
  EXPECT_EQ(Load("fits.txt", kImportEntry), kLoadOk);
  EXPECT_EQ(Text().size(), 65518u);
  EXPECT_EQ(buffer[65518], 0x1A);

  test::WriteFile("big.txt", std::string(65519, 'a'));
  EXPECT_EQ(Load("big.txt", kImportEntry), kLoadTooLarge);
  EXPECT_EQ(size, 65519u);

  // Bare LF line ends that would carry the text past the limit.
  std::string lines;
  while (lines.size() < 65000) lines += std::string(64, 'x') + "\n";
  test::WriteFile("grows.txt", lines);
  EXPECT_EQ(Load("grows.txt", kImportEntry), kLoadTooLarge);

  table[1].TextSize = 65519;
  test::WriteFile("GZT.DAT", std::string(65519, 'a'));
  EXPECT_EQ(Load("GZT.DAT", 1), kLoadTooLarge);
}

class EditorMessagesTest : public test::KitTest {};

TEST_F(EditorMessagesTest, ShowEditorMessageClearsRowOneAndPlacesCursor) {
  kit.screen.Write(1, 1, std::string(80, 'x'), 0x1F);
  ShowEditorMessage(kit, "Saving message...");
  EXPECT_EQ(Row(kit.screen, 1), "Saving message..." + std::string(63, ' '));
  EXPECT_TRUE(test::AllAttr(kit.screen, 1, 1, 17, 1, 0x0E));
  EXPECT_TRUE(test::AllAttr(kit.screen, 18, 1, 80, 1, 0x00));
  EXPECT_EQ(kit.screen.cursorCol, 19);
  EXPECT_EQ(kit.screen.cursorRow, 1);
}

TEST_F(EditorMessagesTest, ConfirmYesNoWaitsForYOrN) {
  struct Case {
    std::vector<KeyWord> keys;
    bool answer;
  } cases[] = {
      {{KeyOfChar('Y')}, true},
      {{KeyOfChar('y')}, true},
      {{KeyOfChar('n')}, false},
      {{key::Esc, key::Enter, key::F1, KeyOfChar('x'), KeyOfChar('N')}, false},
      {{key::Esc, key::Enter, KeyOfChar('y')}, true},
  };
  // The editor hides the cursor outside its text; the question shows it.
  kit.screen.cursorShape = CursorShape::Hidden;
  for (const auto& c : cases) {
    term.keys.assign(c.keys.begin(), c.keys.end());
    std::string shown;
    Screen asked;
    term.onRead = [&](const Screen& s) {
      shown = Row(s, 1, 1, 19);
      asked = s;
    };
    EXPECT_EQ(ConfirmYesNo(kit, "Keep changes? [Y/N]"), c.answer);
    EXPECT_EQ(shown, "Keep changes? [Y/N]");
    EXPECT_EQ(asked.cursorShape, CursorShape::Normal);
    EXPECT_EQ(asked.cursorCol, 21);
    EXPECT_EQ(asked.cursorRow, 1);
    EXPECT_EQ(kit.screen.cursorShape, CursorShape::Hidden);
    EXPECT_TRUE(term.keys.empty());
    EXPECT_EQ(Row(kit.screen, 1), std::string(80, ' '));
  }
}

TEST_F(EditorMessagesTest, StopWithMessageWritesInTheWindowAndEnds) {
  WindowSpec w;
  w.left = 4;
  w.top = 6;
  w.right = 77;
  w.bottom = 24;
  kit.OpenWindow(w);
  kit.screen.Write(5, 8, "old text", 0x1F);
  try {
    StopWithMessage(kit, "in.txt is too large to edit");
    FAIL() << "did not stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, std::vector<std::string>{"in.txt is too large to edit"});
  }
  EXPECT_EQ(Row(kit.screen, 7, 5, 31), "in.txt is too large to edit");
  EXPECT_TRUE(test::AllAttr(term.lastPresented, 5, 7, 76, 23, 0x13));
  EXPECT_EQ(Row(term.lastPresented, 8, 5, 12), "        ");
}

TEST_F(EditorMessagesTest, OnATerminalOf24RowsTheHelpWindowStandsOneRowHigher) {
  term.rows = 24;
  kit.screen.Fill(1, 25, 80, 25, '.', 0x07);
  std::vector<Screen> shown;
  term.onRead = [&](const Screen& s) { shown.push_back(s); };
  term.Push({key::Space, key::Space, key::Space});
  ASSERT_TRUE(ShowEditorHelp(kit));
  shown.push_back(kit.screen);
  ASSERT_EQ(shown.size(), 4u);
  for (const Screen& page : shown) {
    EXPECT_EQ(page.At(5, 4).ch, kit.frame.upperLeft);
    EXPECT_NE(Row(page, 4).find(" Editor Help "), std::string::npos);
    EXPECT_EQ(page.At(76, 24).ch, kit.frame.lowerRight);
    EXPECT_EQ(Row(page, 25), std::string(80, '.'));  // row 25 untouched
  }
  // Every page's last line, its "Hit any key", on the terminal's bottom
  // row but one.
  EXPECT_EQ(Row(shown[0], 22, 6, 36), "  Hit any key for more help ...");
  EXPECT_EQ(Row(shown[3], 23, 6, 42), "  Hit any key to return to Editor ...");
}

TEST_F(EditorMessagesTest, HelpPagesAndWhatTheyLeaveVisible) {
  std::vector<Screen> shown;
  term.onRead = [&](const Screen& s) { shown.push_back(s); };
  term.Push({key::Space, key::Space, key::Space});
  ASSERT_TRUE(ShowEditorHelp(kit));
  ASSERT_EQ(shown.size(), 3u);
  const Screen& p1 = shown[0];
  const Screen p2 = shown[1];
  const Screen p3 = shown[2];
  const Screen& p4 = kit.screen;
  // Window 5-76 x 5-25, title centred.
  EXPECT_EQ(p1.At(5, 5).ch, kit.frame.upperLeft);
  EXPECT_EQ(p1.At(76, 25).ch, kit.frame.lowerRight);
  EXPECT_NE(Row(p1, 5).find(" Editor Help "), std::string::npos);
  EXPECT_EQ(Row(p1, 6, 6, 75), " The Message Editor offers the following commands..." + std::string(18, ' '));
  EXPECT_EQ(Row(p1, 7, 6, 75), " The Ctrl-Key is shown using \"^\"" + std::string(38, ' '));
  EXPECT_EQ(Row(p1, 9, 6, 41),
            " " + std::string(5, '\xCD') + "    " + std::string(15, '\xCD') + "     " + std::string(6, '\xCD'));
  EXPECT_EQ(Row(p1, 10, 6, 51), "  ^A       ^Left              Cursor word left");
  EXPECT_EQ(Row(p1, 23, 6, 36), "  Hit any key for more help ...");
  EXPECT_TRUE(test::AllAttr(p1, 6, 6, 61, 6, 0x1F));   // 56 long
  EXPECT_EQ(p1.At(62, 6).attr, 0x13);
  EXPECT_TRUE(test::AllAttr(p1, 6, 7, 75, 9, 0x1F));
  EXPECT_TRUE(test::AllAttr(p1, 6, 10, 73, 21, 0x13));
  EXPECT_TRUE(test::AllAttr(p1, 6, 23, 68, 23, 0x1F));

  EXPECT_EQ(Row(p2, 6, 6, 75), " ^-Key or Key Combination  =  Effect" + std::string(34, ' '));
  EXPECT_EQ(Row(p2, 18, 6, 70), "  ^W     Scroll up one line        ^P[^?] Insert Ctrl char [^?]  ");
  EXPECT_EQ(Row(p2, 23, 6, 25), "  Esc    Quit editor");
  EXPECT_EQ(Row(p2, 24, 6, 36), "  Hit any key for more help ...");
  EXPECT_TRUE(test::AllAttr(p2, 6, 14, 75, 16, 0x1F));   // blank row 9 and the heading
  EXPECT_TRUE(test::AllAttr(p2, 6, 17, 75, 17, 0x13));   // 72 long, cut at 70
  EXPECT_TRUE(test::AllAttr(p2, 6, 21, 54, 21, 0x13));   // row 16: 49 long
  // Nothing of page 1 shows through page 2.
  const std::string p1Words[] = {"Message Editor", "Ctrl-Key", "Cursor word left", "Start new line"};
  for (int r = 6; r <= 24; ++r)
    for (const auto& w : p1Words) EXPECT_EQ(Row(p2, r).find(w), std::string::npos) << w << " on row " << r;
  EXPECT_EQ(Row(p2, 23).find("more help"), std::string::npos);  // page 2 says it a row lower

  // Page 3: blocks, files and find, each key in its own row, in full rows.
  const std::string p3Rows[] = {
      "  ^KB    Mark the start of a block",
      "  ^KK    Mark the end of a block",
      "  ^KC    Copy the block to the cursor",
      "  ^KV    Move the block to the cursor",
      "  ^KY    Delete the block",
      "  ^KH    Hide or show the block",
      "  ^QB    Cursor to the start of the block   ^QK  to its end",
      "  ^KW    Write the block to a file",
      "  ^KR    Read a file in at the cursor (it becomes the block)",
      "  ^QF    Find text",
      "  ^QA    Find and replace: Y, N, A(ll) or Q at each hit",
      "  ^L     Find or replace again",
  };
  for (int i = 0; i < 12; ++i) {
    std::string row = p3Rows[i];
    row.resize(70, ' ');
    EXPECT_EQ(Row(p3, 8 + i, 6, 75), row);
  }
  EXPECT_EQ(Row(p3, 24, 6, 36), "  Hit any key for more help ...");
  EXPECT_TRUE(test::AllAttr(p3, 6, 8, 75, 19, 0x13));
  const std::string p2Words[] = {"^QD", "Cursor to end", "Reformat entire", "Scroll", "Toggle", "Quit editor"};
  for (int r = 6; r <= 24; ++r)
    for (const auto& w : p2Words) EXPECT_EQ(Row(p3, r).find(w), std::string::npos) << w << " on row " << r;

  // Page 4: undo and redo, the other WordStar keys, how paragraphs flow.
  std::string undo = "  ^U     Undo the last change, again and again";
  undo.resize(70, ' ');
  EXPECT_EQ(Row(p4, 8, 6, 75), undo);
  EXPECT_NE(Row(p4, 9).find("^^     Redo what ^U took back"), std::string::npos);
  EXPECT_NE(Row(p4, 14).find("^Q0-9  Cursor to place marker 0 to 9"), std::string::npos);
  EXPECT_NE(Row(p4, 15).find("^KD    Save message and leave"), std::string::npos);
  EXPECT_EQ(Row(p4, 24, 6, 42), "  Hit any key to return to Editor ...");
  const std::string p3Words[] = {"Mark the", "block to", "Find", "options", "more help"};
  for (int r = 6; r <= 24; ++r)
    for (const auto& w : p3Words) EXPECT_EQ(Row(p4, r).find(w), std::string::npos) << w << " on row " << r;
  kit.CloseWindow();
  EXPECT_FALSE(kit.HasWindow());
}

}  // namespace
}  // namespace gzt
