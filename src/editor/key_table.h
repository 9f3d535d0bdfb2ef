// The engine's key bindings: a 250-byte table of entries, each a count byte
// n, n - 1 key bytes and the command code; a count of 0 ends the table.
// A key with a character is stored as that byte, one without as 0 and its
// scan code. No binding's key bytes begin another's.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "term/keys.h"

namespace gzt {

class Kit;

enum class EditCommand : uint8_t {
  None = 0,
  TypeChar = 1,
  ControlChar = 2,
  NewLine = 3,
  Quit = 4,
  Undo = 5,
  StartOfLine = 6,
  EndOfLine = 7,
  Left = 8,
  Right = 9,
  Up = 10,
  Down = 11,
  ScrollUp = 12,
  ScrollDown = 13,
  PageUp = 14,
  PageDown = 15,
  TopOfWindow = 16,
  BottomOfWindow = 17,
  StartOfText = 18,
  EndOfText = 19,
  WordLeft = 20,
  WordRight = 21,
  Backspace = 22,
  DeleteChar = 23,
  DeleteToEnd = 24,
  DeleteLine = 25,
  DeleteWordRight = 26,
  Tab = 27,
  ToggleInsert = 28,
  ToggleAutoIndent = 29,
  ToggleWordWrap = 30,
  ReformatParagraph = 31,
  ReformatAll = 32,
  Help = 33,
  FirstExit = 35,
  LastExit = 54,
  BlockBegin = 55,
  BlockEnd = 56,
  BlockCopy = 57,
  BlockMove = 58,
  BlockDelete = 59,
  BlockHide = 60,
  Find = 61,
  Replace = 62,
  FindAgain = 63,
  UndoChange = 65,
  RedoChange = 66,
  SplitLine = 67,
  DeleteToLineStart = 68,
  GoToBlockBegin = 69,
  GoToBlockEnd = 70,
  SetPlace = 71,
  GoToPlace = 72,
  WriteBlock = 73,
  ReadFile = 74,
};

constexpr bool IsExitCommand(EditCommand c) {
  return static_cast<int>(c) >= static_cast<int>(EditCommand::FirstExit) &&
         static_cast<int>(c) <= static_cast<int>(EditCommand::LastExit);
}

// Room for the WordStar keys besides the caller's (the table began at 250).
constexpr int kKeyTableSize = 512;
using EditorKeyTable = std::array<uint8_t, kKeyTableSize>;

// The table with every default binding of the engine.
EditorKeyTable DefaultEditorKeyTable();

// Adds a binding of one or two keys, or changes the command of an existing
// one. Refused (false) for a key count other than 1 or 2, for a sequence that
// begins another binding or is begun by one, and when the table is full.
bool BindKey(EditorKeyTable& table, EditCommand command, int keyCount, KeyWord firstKey,
             KeyWord secondKey = 0);

// A command as read from the keys; ch is the typed character of TypeChar.
struct ReadResult {
  EditCommand command = EditCommand::None;
  uint8_t ch = 0;
};

// Reads keys until they complete a binding, or until they cannot. While a
// first key waits for its second, prefixShown is called with that key's
// byte, and with 0 once the command is complete.
ReadResult ReadCommand(Kit& kit, const EditorKeyTable& table,
                       const std::function<void(uint8_t)>& prefixShown = nullptr);

}  // namespace gzt
