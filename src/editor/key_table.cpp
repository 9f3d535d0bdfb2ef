#include "editor/key_table.h"

#include "kit/kit.h"

namespace gzt {

namespace {

constexpr int kMaxSequence = 4;  // two keys of at most two bytes each

struct KeyBytes {
  uint8_t bytes[kMaxSequence] = {};
  int count = 0;
};

// The second and later keys of a sequence may be typed with or without Ctrl
// and in either case: letters go to upper case, then A..Z and the five signs
// after them become their control characters.
uint8_t FoldSecondKey(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
  if (ch >= 0x41 && ch <= 0x5F) ch = static_cast<uint8_t>(ch - 64);
  return ch;
}

void AppendKey(KeyBytes& seq, KeyWord key, bool fold) {
  uint8_t ch = KeyChar(key);
  if (ch != 0) {
    seq.bytes[seq.count++] = fold ? FoldSecondKey(ch) : ch;
  } else {
    seq.bytes[seq.count++] = 0;
    seq.bytes[seq.count++] = KeyScan(key);
  }
}

enum class Match { None, Exact, Prefix };

struct Found {
  Match match = Match::None;
  int entry = 0;  // index of the entry's count byte
};

// The first entry whose key bytes agree with the sequence over the shorter
// of the two.
Found Lookup(const EditorKeyTable& table, const KeyBytes& seq) {
  int i = 0;
  while (i < kKeyTableSize && table[i] != 0) {
    int n = table[i];
    int keyLen = n - 1;
    if (i + n >= kKeyTableSize) break;  // a damaged entry ends the table
    int common = keyLen < seq.count ? keyLen : seq.count;
    bool agree = true;
    for (int j = 0; j < common && agree; ++j) agree = table[i + 1 + j] == seq.bytes[j];
    if (agree) return {keyLen == seq.count ? Match::Exact : Match::Prefix, i};
    i += n + 1;
  }
  return {Match::None, i};
}

// Index of the count byte that ends the table.
int TableEnd(const EditorKeyTable& table) {
  int i = 0;
  while (i < kKeyTableSize && table[i] != 0) i += table[i] + 1;
  return i;
}

}  // namespace

bool BindKey(EditorKeyTable& table, EditCommand command, int keyCount, KeyWord firstKey, KeyWord secondKey) {
  if (keyCount != 1 && keyCount != 2) return false;
  KeyBytes seq;
  AppendKey(seq, firstKey, false);
  // A second key is stored as ReadCommand will see it, so that a binding
  // given with a plain letter (^K S) can be typed at all.
  if (keyCount == 2) AppendKey(seq, secondKey, true);
  Found f = Lookup(table, seq);
  if (f.match == Match::Exact) {
    table[f.entry + table[f.entry]] = static_cast<uint8_t>(command);
    return true;
  }
  if (f.match == Match::Prefix) return false;
  int end = TableEnd(table);
  // The entry: count, keys, command. An entry may end at the last byte;
  // the end of the table then ends the search as a count of 0 would.
  if (end + seq.count + 2 > kKeyTableSize) return false;
  table[end] = static_cast<uint8_t>(seq.count + 1);
  for (int j = 0; j < seq.count; ++j) table[end + 1 + j] = seq.bytes[j];
  table[end + 1 + seq.count] = static_cast<uint8_t>(command);
  if (end + seq.count + 2 < kKeyTableSize) table[end + seq.count + 2] = 0;
  return true;
}

ReadResult ReadCommand(Kit& kit, const EditorKeyTable& table, const std::function<void(uint8_t)>& prefixShown) {
  KeyBytes seq;
  bool shown = false;
  auto done = [&](ReadResult r) {
    if (shown && prefixShown) prefixShown(0);
    return r;
  };
  for (;;) {
    AppendKey(seq, kit.ReadKey(), seq.count > 0);
    Found f = Lookup(table, seq);
    if (f.match == Match::Exact) {
      int n = table[f.entry];
      return done({static_cast<EditCommand>(table[f.entry + n]), seq.bytes[seq.count - 1]});
    }
    // A binding begins with the keys so far: wait for the next key. The
    // table never binds a prefix of another binding, so a longer sequence
    // than any binding cannot match.
    if (f.match == Match::Prefix && seq.count + 2 <= kMaxSequence) {
      if (prefixShown && !shown) prefixShown(seq.bytes[0]);
      shown = true;
      continue;
    }
    if (f.match == Match::None && seq.count == 1 && seq.bytes[0] >= 32 && seq.bytes[0] != 127)
      return done({EditCommand::TypeChar, seq.bytes[0]});
    return done({});
  }
}

EditorKeyTable DefaultEditorKeyTable() {
  EditorKeyTable t{};
  struct Binding {
    EditCommand command;
    int count;
    KeyWord first, second;
  };
  using C = EditCommand;
  const KeyWord Q = CtrlKey('Q'), O = CtrlKey('O'), K = CtrlKey('K');
  const Binding bindings[] = {
      {C::ControlChar, 1, CtrlKey('P'), 0},
      {C::NewLine, 1, key::Enter, 0},
      {C::Quit, 1, key::Esc, 0},
      {C::Quit, 1, key::CtrlBreak, 0},
      {C::Undo, 2, Q, CtrlKey('L')},
      {C::StartOfLine, 1, key::Home, 0},
      {C::StartOfLine, 2, Q, CtrlKey('S')},
      {C::EndOfLine, 1, key::End, 0},
      {C::EndOfLine, 2, Q, CtrlKey('D')},
      {C::Left, 1, key::Left, 0},
      {C::Left, 1, CtrlKey('S'), 0},
      {C::Right, 1, key::Right, 0},
      {C::Right, 1, CtrlKey('D'), 0},
      {C::Up, 1, key::Up, 0},
      {C::Up, 1, CtrlKey('E'), 0},
      {C::Down, 1, key::Down, 0},
      {C::Down, 1, CtrlKey('X'), 0},
      {C::ScrollUp, 1, CtrlKey('W'), 0},
      {C::ScrollDown, 1, CtrlKey('Z'), 0},
      {C::PageUp, 1, key::PgUp, 0},
      {C::PageUp, 1, CtrlKey('R'), 0},
      {C::PageDown, 1, key::PgDn, 0},
      {C::PageDown, 1, CtrlKey('C'), 0},
      {C::TopOfWindow, 1, key::CtrlHome, 0},
      {C::TopOfWindow, 2, Q, CtrlKey('E')},
      {C::BottomOfWindow, 1, key::CtrlEnd, 0},
      {C::BottomOfWindow, 2, Q, CtrlKey('X')},
      {C::StartOfText, 1, key::CtrlPgUp, 0},
      {C::StartOfText, 2, Q, CtrlKey('R')},
      {C::EndOfText, 1, key::CtrlPgDn, 0},
      {C::EndOfText, 2, Q, CtrlKey('C')},
      {C::WordLeft, 1, key::CtrlLeft, 0},
      {C::WordLeft, 1, CtrlKey('A'), 0},
      {C::WordRight, 1, key::CtrlRight, 0},
      {C::WordRight, 1, CtrlKey('F'), 0},
      {C::Backspace, 1, key::Backspace, 0},
      {C::Backspace, 1, key::CtrlBackspace, 0},
      {C::DeleteChar, 1, key::Del, 0},
      {C::DeleteChar, 1, CtrlKey('G'), 0},
      {C::DeleteToEnd, 2, Q, CtrlKey('Y')},
      {C::DeleteLine, 1, CtrlKey('Y'), 0},
      {C::DeleteWordRight, 1, CtrlKey('T'), 0},
      {C::Tab, 1, key::Tab, 0},
      {C::ToggleInsert, 1, key::Ins, 0},
      {C::ToggleInsert, 1, CtrlKey('V'), 0},
      {C::ToggleAutoIndent, 2, O, CtrlKey('I')},
      {C::ToggleWordWrap, 2, O, CtrlKey('W')},
      {C::ReformatParagraph, 1, CtrlKey('B'), 0},
      {C::ReformatAll, 1, key::AltR, 0},
      {C::Help, 1, key::F1, 0},
      {C::BlockBegin, 2, K, CtrlKey('B')},
      {C::BlockEnd, 2, K, CtrlKey('K')},
      {C::BlockCopy, 2, K, CtrlKey('C')},
      {C::BlockMove, 2, K, CtrlKey('V')},
      {C::BlockDelete, 2, K, CtrlKey('Y')},
      {C::BlockHide, 2, K, CtrlKey('H')},
      {C::Find, 2, Q, CtrlKey('F')},
      {C::Replace, 2, Q, CtrlKey('A')},
      {C::FindAgain, 1, CtrlKey('L'), 0},
      {C::UndoChange, 1, CtrlKey('U'), 0},
      {C::RedoChange, 1, KeyOfChar(0x1E), 0},  // ^^, as jstar redoes
      {C::SplitLine, 1, CtrlKey('N'), 0},
      {C::DeleteToLineStart, 2, Q, key::Del},
      {C::DeleteToLineStart, 2, Q, key::Backspace},
      {C::DeleteToLineStart, 2, Q, key::CtrlBackspace},
      {C::GoToBlockBegin, 2, Q, CtrlKey('B')},
      {C::GoToBlockEnd, 2, Q, CtrlKey('K')},
      {C::WriteBlock, 2, K, CtrlKey('W')},
      {C::ReadFile, 2, K, CtrlKey('R')},
  };
  for (const Binding& b : bindings) BindKey(t, b.command, b.count, b.first, b.second);
  for (char d = '0'; d <= '9'; ++d) {
    BindKey(t, C::SetPlace, 2, K, KeyOfChar(static_cast<uint8_t>(d)));
    BindKey(t, C::GoToPlace, 2, Q, KeyOfChar(static_cast<uint8_t>(d)));
  }
  return t;
}

}  // namespace gzt
