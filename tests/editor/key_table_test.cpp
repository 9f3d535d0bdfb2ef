#include "editor/key_table.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace gzt::test {
namespace {

// Bytes in use by the entries.
int TableLength(const EditorKeyTable& t) {
  int i = 0;
  while (i < kKeyTableSize && t[i] != 0) i += t[i] + 1;
  return i;
}

class KeyTableTest : public KitTest {
 protected:
  EditorKeyTable table = DefaultEditorKeyTable();
  EditCommand Read(std::initializer_list<KeyWord> keys) {
    term.Push(keys);
    return ReadCommand(kit, table).command;
  }
};

TEST_F(KeyTableTest, DefaultBindingsAndTheFoldingOfSecondKeys) {
  using C = EditCommand;
  struct Case {
    std::vector<KeyWord> keys;
    EditCommand expected;
  } cases[] = {
      {{key::Enter}, C::NewLine},
      {{key::Esc}, C::Quit},
      {{key::CtrlBreak}, C::Quit},
      {{CtrlKey('P')}, C::ControlChar},
      {{CtrlKey('Q'), KeyOfChar('d')}, C::EndOfLine},
      {{CtrlKey('Q'), KeyOfChar('D')}, C::EndOfLine},
      {{CtrlKey('Q'), CtrlKey('D')}, C::EndOfLine},
      {{key::End}, C::EndOfLine},
      {{CtrlKey('Q'), KeyOfChar('l')}, C::Undo},
      {{CtrlKey('O'), KeyOfChar('w')}, C::ToggleWordWrap},
      {{CtrlKey('O'), KeyOfChar('I')}, C::ToggleAutoIndent},
      {{key::Backspace}, C::Backspace},
      {{key::CtrlBackspace}, C::Backspace},
      {{key::Tab}, C::Tab},
      {{key::CtrlLeft}, C::WordLeft},
      {{key::CtrlPgDn}, C::EndOfText},
      {{key::AltR}, C::ReformatAll},
      {{key::F1}, C::Help},
      {{CtrlKey('C')}, C::PageDown},
      // Blocks, find and undo of deletions.
      {{CtrlKey('K'), KeyOfChar('b')}, C::BlockBegin},
      {{CtrlKey('K'), KeyOfChar('K')}, C::BlockEnd},
      {{CtrlKey('K'), CtrlKey('C')}, C::BlockCopy},
      {{CtrlKey('K'), KeyOfChar('v')}, C::BlockMove},
      {{CtrlKey('K'), KeyOfChar('y')}, C::BlockDelete},
      {{CtrlKey('K'), KeyOfChar('h')}, C::BlockHide},
      {{CtrlKey('Q'), KeyOfChar('f')}, C::Find},
      {{CtrlKey('Q'), CtrlKey('A')}, C::Replace},
      {{CtrlKey('L')}, C::FindAgain},
      // Undo and redo, and the WordStar keys.
      {{CtrlKey('U')}, C::UndoChange},
      {{KeyOfChar(0x1E)}, C::RedoChange},
      {{CtrlKey('N')}, C::SplitLine},
      {{CtrlKey('Q'), key::Del}, C::DeleteToLineStart},
      {{CtrlKey('Q'), key::Backspace}, C::DeleteToLineStart},
      {{CtrlKey('Q'), KeyOfChar('b')}, C::GoToBlockBegin},
      {{CtrlKey('Q'), CtrlKey('K')}, C::GoToBlockEnd},
      {{CtrlKey('K'), KeyOfChar('3')}, C::SetPlace},
      {{CtrlKey('Q'), KeyOfChar('0')}, C::GoToPlace},
      {{CtrlKey('K'), KeyOfChar('w')}, C::WriteBlock},
      {{CtrlKey('K'), CtrlKey('R')}, C::ReadFile},
      {{CtrlKey('K'), KeyOfChar('Z')}, C::None},
      // ^Q then a key that completes nothing: dropped, nothing typed.
      {{CtrlKey('Q'), KeyOfChar('Z')}, C::None},
      {{CtrlKey('Q'), key::Up}, C::None},
      // Unbound keys without a character, and control characters.
      {{key::F5}, C::None},
      {{CtrlKey('J')}, C::None},
  };
  for (const Case& c : cases) {
    term.keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(ReadCommand(kit, table).command, c.expected) << "first key " << std::hex << c.keys[0];
    EXPECT_TRUE(term.keys.empty()) << "every key of the sequence is read";
  }
}

TEST_F(KeyTableTest, PrintableKeysTypeTheirCharacter) {
  for (uint8_t ch : {uint8_t(' '), uint8_t('a'), uint8_t('~'), uint8_t(0x80), uint8_t(0xFF)}) {
    term.Push(MakeKey(0, ch));
    ReadResult r = ReadCommand(kit, table);
    EXPECT_EQ(r.command, EditCommand::TypeChar);
    EXPECT_EQ(r.ch, ch);
  }
}

TEST_F(KeyTableTest, BindKeyRefusesWhatWouldBreakTheTable) {
  EditorKeyTable before = table;
  EXPECT_FALSE(BindKey(table, EditCommand::FirstExit, 0, key::F2));
  EXPECT_FALSE(BindKey(table, EditCommand::FirstExit, 3, key::F2, key::F3));
  // ^Q only begins bindings; ^P is bound alone and cannot begin one.
  EXPECT_FALSE(BindKey(table, EditCommand::FirstExit, 1, CtrlKey('Q')));
  EXPECT_FALSE(BindKey(table, EditCommand::FirstExit, 2, CtrlKey('P'), KeyOfChar('x')));
  EXPECT_EQ(table, before);
}

TEST_F(KeyTableTest, TheEditorsOwnBindingsStillFitBesideTheDefaults) {
  // Save, save and leave, quit (each by a function key and by ^K) and help.
  EXPECT_LE(TableLength(table) + 6 * 4, kKeyTableSize);
}

TEST_F(KeyTableTest, RebindingReplacesTheCommandWithoutGrowingTheTable) {
  int length = TableLength(table);
  EXPECT_TRUE(BindKey(table, EditCommand(38), 1, key::F1));
  EXPECT_TRUE(BindKey(table, EditCommand(38), 1, key::F1));
  EXPECT_EQ(TableLength(table), length);
  EXPECT_EQ(Read({key::F1}), EditCommand(38));
}

TEST_F(KeyTableTest, NewBindingsAreAppendedAndStoredAsKeyBytes) {
  int length = TableLength(table);
  ASSERT_TRUE(BindKey(table, EditCommand(35), 1, key::F2));
  ASSERT_TRUE(BindKey(table, EditCommand(36), 2, CtrlKey('K'), KeyOfChar('x')));
  int end = length;
  // F2: count 3, bytes 0 and its scan code, command 35.
  EXPECT_EQ(std::vector<uint8_t>(table.begin() + end, table.begin() + end + 4),
            (std::vector<uint8_t>{3, 0, 0x3C, 35}));
  EXPECT_EQ(table[end + 8], 0);
  EXPECT_EQ(Read({key::F2}), EditCommand(35));
  // A second key given as a plain letter is kept as ReadCommand folds it,
  // so every spelling of ^K X reaches the binding.
  EXPECT_EQ(Read({CtrlKey('K'), KeyOfChar('x')}), EditCommand(36));
  EXPECT_EQ(Read({CtrlKey('K'), CtrlKey('X')}), EditCommand(36));
  EXPECT_TRUE(BindKey(table, EditCommand(37), 2, CtrlKey('K'), CtrlKey('X')));
  EXPECT_EQ(Read({CtrlKey('K'), KeyOfChar('X')}), EditCommand(37));
}

TEST_F(KeyTableTest, AFullTableEndsAtItsLastByteAndRefusesNewBindings) {
  // Entries of three bytes (a key with a character) and of four (a key with a
  // scan code only), so many of each that the last entry ends exactly at the
  // table's last byte, whatever room the default bindings leave.
  const int room = kKeyTableSize - TableLength(table);
  const int threes = (3 * room) % 4;
  for (int i = 0; i < threes; ++i)
    ASSERT_TRUE(BindKey(table, EditCommand(41), 1, KeyOfChar(static_cast<uint8_t>(0xE0 + i))));
  int scan = 0x85;  // past every bound key
  while (BindKey(table, EditCommand(40), 1, MakeKey(static_cast<uint8_t>(scan), 0))) ++scan;
  ASSERT_EQ(TableLength(table), kKeyTableSize) << "the last entry may end at the last byte";
  EXPECT_FALSE(BindKey(table, EditCommand(42), 1, KeyOfChar(0xEF)));
  // The table is searched to its end without running past it.
  EXPECT_EQ(Read({MakeKey(static_cast<uint8_t>(scan - 1), 0)}), EditCommand(40));
  EXPECT_EQ(Read({MakeKey(0x85, 0)}), EditCommand(40));
  if (threes > 0) {
    EXPECT_EQ(Read({KeyOfChar(0xE0)}), EditCommand(41));
  }
  EXPECT_EQ(Read({key::Esc}), EditCommand::Quit);
}

}  // namespace
}  // namespace gzt::test
