// Lines longer than the news file keeps are broken when a text is saved, so
// nothing of them is lost: the pure break, the editor's buffer after it, and
// the whole way through a save from the "Edit News" window.
#include <gtest/gtest.h>

#include "store/edit_file.h"
#include "screens/front_end.h"
#include "editor/store_wrap.h"
#include "editor_fixture.h"
#include "support/crlf_lines.h"

namespace gzt::test {
namespace {

std::string Join(const std::vector<std::string>& lines, const std::string& with) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? with : "") + lines[i];
  return out;
}

// A line of n characters: words of eight letters and single blanks, or
// one run of letters.
std::string LongLine(int n, bool blanks) {
  std::string s;
  for (int i = 0; static_cast<int>(s.size()) < n; ++i)
    s += blanks && i % 9 == 8 ? ' ' : static_cast<char>('a' + i % 26);
  if (s.back() == ' ') s.back() = 'z';
  return s;
}

struct LongLineCase {
  int length;
  bool blanks;
};
const LongLineCase kLongLines[] = {{74, false}, {100, false}, {127, false}, {74, true}, {100, true}, {127, true}};

// The broken form of one long line: every character in order, no line over
// 73, a word broken only when the line has no blank, each line filled.
void ExpectBroken(const std::string& original, const std::vector<std::string>& lines, bool blanks) {
  ASSERT_GE(lines.size(), 2u);
  for (const std::string& l : lines) EXPECT_LE(l.size(), 73u) << l;
  EXPECT_EQ(Join(lines, blanks ? " " : ""), original);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // The next word would not have fitted on the line before.
    size_t word = blanks ? lines[i + 1].find(' ') : std::string::npos;
    size_t next = word == std::string::npos ? lines[i + 1].size() : word;
    EXPECT_GT(lines[i].size() + (blanks ? 1 : 0) + (blanks ? next : 1), 73u) << "line " << i;
  }
}

TEST(WrapLongLines, LongLinesWithAndWithoutBlanks) {
  for (const LongLineCase& c : kLongLines) {
    SCOPED_TRACE(std::to_string(c.length) + (c.blanks ? " with blanks" : " without blanks"));
    const std::string line = LongLine(c.length, c.blanks);
    const std::vector<std::string> l = CrLfLines(WrapLongLines("before\r\n" + line + "\r\nafter", 73));
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l.front(), "before");
    EXPECT_EQ(l.back(), "after");
    ExpectBroken(line, std::vector<std::string>(l.begin() + 1, l.end() - 1), c.blanks);
  }
}

TEST(WrapLongLines, ExactForms) {
  struct Case {
    const char* name;
    std::string in;
    int width;
    std::string out;
  } cases[] = {
      {"fits: unchanged, trailing blanks too", "ab   \r\ncd", 10, "ab   \r\ncd"},
      {"at the last blank", "aaaa bbbb cccc", 10, "aaaa bbbb\r\ncccc"},
      {"the blanks of the break go", "aaaa   bbbb", 6, "aaaa\r\nbbbb"},
      {"trailing blanks past the width go without a new line", "aaaaaaaaaa   ", 10, "aaaaaaaaaa"},
      {"a word longer than the width is cut", "abcdefghijklmnopqrstuvwxy", 10, "abcdefghij\r\nklmnopqrst\r\nuvwxy"},
      {"leading blanks and a long word", "    wwwwwwwwwwww", 10, "\r\nwwwwwwwwww\r\nww"},
      {"a blank right after the width", "aaaaaaaaaa bb", 10, "aaaaaaaaaa\r\nbb"},
      {"only long lines change", "short\r\naaaa bbbb cccc\r\n\r\nend", 10, "short\r\naaaa bbbb\r\ncccc\r\n\r\nend"},
      {"a lone CR is a character", "aaaa\rbbbb cc", 10, "aaaa\rbbbb\r\ncc"},
      {"the empty text", "", 10, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapLongLines(c.in, c.width), c.out) << c.name;
}

class StoredLinesTest : public EditorTest {};

TEST_F(StoredLinesTest, TheBufferCursorViewAndBlockFollow) {
  Load(L("aaaa bbbb cccc\nx"));
  st.cursorColumn = 12;  // on the second c
  st.marks[kBlockBegin] = 6;   // the first b
  st.marks[kBlockEnd] = 17;    // the x
  ASSERT_TRUE(WrapLongLines(st, 10));
  EXPECT_EQ(Text(), L("aaaa bbbb\ncccc\nx"));
  EXPECT_EQ(st.textLength, 19);
  EXPECT_EQ(st.lineCount, 3);
  EXPECT_EQ(st.currentLine, 2);
  EXPECT_EQ(st.currentLineStart, 12);
  EXPECT_EQ(int(st.cursorColumn), 2);
  EXPECT_EQ(st.topLine, 1);
  EXPECT_EQ(st.topLineStart, 1);
  EXPECT_EQ(st.marks[kBlockBegin], 6);
  EXPECT_EQ(st.marks[kBlockEnd], 18);
  // The engine goes on from there.
  Run(T("Z"));
  EXPECT_EQ(Text(), L("aaaa bbbb\ncZccc\nx"));
}

TEST_F(StoredLinesTest, TheCursorBelowTheAreaBringsTheViewAlong) {
  std::string text;
  for (int i = 0; i < 17; ++i) text += "aaaa bbbb cccc\n";  // each becomes two lines of 9 and 4
  Load(L(text + "end"));
  StartAt(18, 2);  // in the bottom row
  Run({});
  ASSERT_TRUE(WrapLongLines(st, 10));
  EXPECT_EQ(st.currentLine, 35);
  EXPECT_EQ(st.currentLineStart, 17 * 17 + 1);
  EXPECT_EQ(st.topLine, 35 - 16);  // still the bottom row
  EXPECT_EQ(st.topLineStart, 9 * 17 + 1);
  Run(T("X"));
  EXPECT_EQ(AreaRow(kBottom), "eXnd" + std::string(66, ' '));
}

TEST_F(StoredLinesTest, ATextThatWouldNotFitStaysAsItIs) {
  Options o;
  o.capacity = 20;
  Load(L("aaaa bbbb cccc dd"), o);  // 17 bytes; broken 18, with the 0x1A 19 > 18
  ASSERT_FALSE(WrapLongLines(st, 10));
  EXPECT_EQ(Text(), L("aaaa bbbb cccc dd"));
  EXPECT_EQ(st.lineCount, 1);
}

// Through the editor window: Import of a file, or typing with wrap off, then
// F2 and Esc: the saved text holds every character with no line over 73.
class StoredThroughSaveTest : public KitTest {
 protected:
  MessageEditor editor;
  MessageTable table{};
  EditFile file;
  std::string Save(const std::string& name, int entry, const std::vector<KeyWord>& keys) {
    term.keys.assign(keys.begin(), keys.end());
    EXPECT_TRUE(EditMessageText(kit, editor, table, name, entry, file));
    EXPECT_TRUE(term.keys.empty());
    EXPECT_TRUE(file.written());
    if (!file.written()) return "";
    // The text as the news file takes it: up to the 0x1A.
    std::string bytes = ReadFile(file.path());
    size_t end = bytes.find('\x1A');
    EXPECT_NE(end, std::string::npos);
    return bytes.substr(0, end);
  }
};

TEST_F(StoredThroughSaveTest, ImportedLongLines) {
  std::string text;
  for (const LongLineCase& c : kLongLines) text += LongLine(c.length, c.blanks) + "\n";
  WriteFile("long.txt", text);
  std::vector<std::string> lines = CrLfLines(Save("long.txt", kImportEntry, {key::F2, key::Esc}));
  size_t at = 0;
  for (const LongLineCase& c : kLongLines) {
    SCOPED_TRACE(std::to_string(c.length) + (c.blanks ? " with blanks" : " without blanks"));
    const std::string line = LongLine(c.length, c.blanks);
    std::vector<std::string> pieces;
    size_t joined = 0;
    while (at < lines.size() && joined < line.size()) {
      pieces.push_back(lines[at]);
      joined += lines[at++].size() + (c.blanks ? 1 : 0);
    }
    ExpectBroken(line, pieces, c.blanks);
  }
  EXPECT_EQ(at + 1, lines.size());  // and the empty last line
}

TEST_F(StoredThroughSaveTest, TypedWithWrapOffAndShownAsStored) {
  const std::string line = LongLine(100, true);
  std::vector<KeyWord> keys = {CtrlKey('O'), KeyOfChar('w')};
  for (char c : line) keys.push_back(KeyOfChar(static_cast<uint8_t>(c)));
  keys.push_back(key::F2);
  keys.push_back(key::Esc);
  std::vector<Screen> shown;
  term.onRead = [&](const Screen& s) { shown.push_back(s); };
  std::vector<std::string> lines = CrLfLines(Save("GZT.DAT", 0, keys));
  ExpectBroken(line, lines, true);
  // At the Esc after F2 the window shows the stored lines, the cursor after
  // the last character.
  const Screen& after = shown.back();
  // The text area is columns 4 to 77.
  std::string first = lines[0];
  first.resize(74, ' ');
  EXPECT_EQ(Row(after, 7, 4, 77), first);
  EXPECT_EQ(Row(after, 8, 4, 3 + static_cast<int>(lines[1].size())), lines[1]);
  EXPECT_EQ(after.cursorRow, 8);
  EXPECT_EQ(after.cursorCol, 4 + static_cast<int>(lines[1].size()));
}

}  // namespace
}  // namespace gzt::test
