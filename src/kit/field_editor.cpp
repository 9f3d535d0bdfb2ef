/*
 * Edits one line of text held in a plain struct that the caller owns and passes to each call.
 * StartFieldEditor sets it up; FieldEditKey then takes one key at a time, lets EditKey change
 * text, cursor and flags, and scrolls the cursor into view before returning. DrawField changes
 * nothing in the editor, so the caller draws after a key to make its effect visible.
 */
#include "kit/field_editor.h"

#include <algorithm>

namespace gzt {

namespace {

enum class Edit { None, Left, Right, WordLeft, WordRight, Home, End, Backspace, Del, DelWord, Clear, Insert, Literal };

// Extended keys (character 0) by key word, control characters by character.
struct KeyEdit {
  KeyWord key;
  Edit edit;
};
constexpr KeyEdit kExtendedEdits[] = {
    {key::Left, Edit::Left},         {key::Right, Edit::Right}, {key::CtrlLeft, Edit::WordLeft},
    {key::CtrlRight, Edit::WordRight}, {key::Home, Edit::Home}, {key::End, Edit::End},
    {key::Del, Edit::Del},           {key::Ins, Edit::Insert},
};
struct CharEdit {
  uint8_t ch;
  Edit edit;
};
constexpr CharEdit kControlEdits[] = {
    {0x13, Edit::Left},     {0x04, Edit::Right}, {0x01, Edit::WordLeft}, {0x06, Edit::WordRight},
    {0x08, Edit::Backspace}, {0x07, Edit::Del},  {0x14, Edit::DelWord},  {0x19, Edit::Clear},
    {0x16, Edit::Insert},   {0x10, Edit::Literal},
};

Edit EditOf(KeyWord k) {
  uint8_t ch = KeyChar(k);
  if (ch == 0) {
    for (const auto& e : kExtendedEdits)
      if (e.key == k) return e.edit;
    return Edit::None;
  }
  for (const auto& e : kControlEdits)
    if (e.ch == ch) return e.edit;
  return Edit::None;
}

bool IsTyped(KeyWord k) { return KeyChar(k) >= 32 && k != key::CtrlBackspace; }

bool IsBlank(char c) { return c == ' '; }

FieldKeyResult Type(FieldEditor& ed, uint8_t ch) {
  // Tested before the armed replacement, so a refused byte does not wipe the old text.
  if (ed.refused.find(static_cast<char>(ch)) != std::string::npos) return FieldKeyResult::Refused;
  if (ed.replaceArmed) {
    ed.text.clear();
    ed.cursor = 0;
    ed.replaceArmed = false;
  }
  const size_t at = static_cast<size_t>(ed.cursor);
  const size_t most = static_cast<size_t>(ed.maxLength);
  // Overwriting at the end of the text has nothing to replace and so adds, under the same limit.
  // With maxLength 5 and abcde, typing X at 2 in overwrite gives abXde, but at 5 it is refused.
  if (ed.insert || at >= ed.text.size()) {
    if (ed.text.size() >= most) return FieldKeyResult::Refused;
    ed.text.insert(at, 1, static_cast<char>(ch));
  } else {
    ed.text[at] = static_cast<char>(ch);
  }
  ++ed.cursor;
  return FieldKeyResult::Done;
}

FieldKeyResult EditKey(FieldEditor& ed, KeyWord k);

}  // namespace

FieldEditor StartFieldEditor(const std::string& text, int width, bool insert, bool replaceArmed,
                             const std::string& refused, int maxLength) {
  FieldEditor ed;
  ed.refused = refused;
  ed.width = std::max(width, 1);
  ed.maxLength = maxLength > 0 ? maxLength : ed.width;
  ed.text = text.substr(0, static_cast<size_t>(ed.maxLength));
  ed.insert = insert;
  ed.replaceArmed = replaceArmed;
  return ed;
}

FieldKeyResult FieldEditKey(FieldEditor& ed, KeyWord k) {
  const FieldKeyResult result = EditKey(ed, k);
  KeepCursorInView(ed);
  return result;
}

void KeepCursorInView(FieldEditor& ed) {
  if (ed.maxLength <= ed.width) {
    // A field that holds no more than it shows never scrolls; a full one
    // shows its end on its last cell.
    ed.first = 0;
    return;
  }
  const int size = static_cast<int>(ed.text.size());
  ed.cursor = std::clamp(ed.cursor, 0, size);
  // The + 1 leaves a cell for the cursor after the last character: width 10 and 15 characters
  // allow first up to 6, which puts characters 6 to 14 on nine cells.
  ed.first = std::clamp(ed.first, 0, std::max(size - ed.width + 1, 0));
  // The cursor right of the "<" cell,
  if (ed.first > 0 && ed.cursor < ed.first + 1) ed.first = std::max(ed.cursor - 1, 0);
  // and left of the ">" cell, or on the last one when nothing follows.
  if (ed.cursor > ed.first + ed.width - (ed.first + ed.width < size ? 2 : 1)) {
    // Puts the cursor on the last cell, then one cell further left if text follows, since > will
    // cover the last. With width 10, 20 characters and cursor 12, first becomes 3, then 4, and the
    // cursor stands on the ninth cell.
    ed.first = ed.cursor - ed.width + 1;
    if (ed.first + ed.width < size) ++ed.first;
  }
}

namespace {

FieldKeyResult EditKey(FieldEditor& ed, KeyWord k) {
  // Comes before any lookup, so after ^P a control character such as Backspace is typed rather
  // than obeyed. A key with character 0 has nothing to type: it uses up the ^P and is dropped.
  if (ed.literalNext) {
    ed.literalNext = false;
    if (KeyChar(k) == 0) return FieldKeyResult::Done;
    return Type(ed, KeyChar(k));
  }
  Edit edit = EditOf(k);
  if (edit == Edit::None) {
    if (IsTyped(k)) return Type(ed, KeyChar(k));
    return FieldKeyResult::NotMine;
  }
  if (edit == Edit::Literal) {
    ed.literalNext = true;
    return FieldKeyResult::Done;
  }
  // Typed characters and ^P have returned by now with the flag untouched: Type needs it, and the
  // character after a ^P may still replace the text.
  ed.replaceArmed = false;
  std::string& t = ed.text;
  const int size = static_cast<int>(t.size());
  auto at = [&](int i) { return t[static_cast<size_t>(i)]; };
  switch (edit) {
    case Edit::Left: ed.cursor = std::max(ed.cursor - 1, 0); break;
    case Edit::Right: ed.cursor = std::min(ed.cursor + 1, size); break;
    case Edit::WordLeft:
      while (ed.cursor > 0 && IsBlank(at(ed.cursor - 1))) --ed.cursor;
      while (ed.cursor > 0 && !IsBlank(at(ed.cursor - 1))) --ed.cursor;
      break;
    case Edit::WordRight:
      while (ed.cursor < size && !IsBlank(at(ed.cursor))) ++ed.cursor;
      while (ed.cursor < size && IsBlank(at(ed.cursor))) ++ed.cursor;
      break;
    case Edit::Home: ed.cursor = 0; break;
    case Edit::End: ed.cursor = size; break;
    case Edit::Backspace:
      if (ed.cursor > 0) t.erase(static_cast<size_t>(--ed.cursor), 1);
      break;
    case Edit::Del:
      if (ed.cursor < size) t.erase(static_cast<size_t>(ed.cursor), 1);
      break;
    // Removes the rest of the word and the blanks after it: in "one two", from 0 it leaves "two",
    // from 1 "otwo". On a blank it takes just the blanks up to the next word.
    case Edit::DelWord: {
      int end = ed.cursor;
      while (end < size && !IsBlank(at(end))) ++end;
      while (end < size && IsBlank(at(end))) ++end;
      if (end == ed.cursor && end < size) ++end;
      t.erase(static_cast<size_t>(ed.cursor), static_cast<size_t>(end - ed.cursor));
      break;
    }
    case Edit::Clear:
      t.clear();
      ed.cursor = 0;
      break;
    case Edit::Insert: ed.insert = !ed.insert; break;
    default: break;
  }
  return FieldKeyResult::Done;
}

}  // namespace

void DrawField(Screen& screen, int col, int row, const FieldEditor& ed, TextAttr attr, TextAttr controlAttr,
               bool showCursor) {
  const int size = static_cast<int>(ed.text.size());
  const bool scrolls = ed.maxLength > ed.width;
  const int first = scrolls ? ed.first : 0;
  for (int i = 0; i < ed.width; ++i) {
    const int at = first + i;
    bool inText = at < size;
    uint8_t ch = inText ? static_cast<uint8_t>(ed.text[static_cast<size_t>(at)]) : ' ';
    // Chosen from the text's own byte. The markers below set character and colour together, so one
    // that covers a control character is drawn in attr.
    TextAttr a = ch < 32 ? controlAttr : attr;
    if (scrolls && i == 0 && first > 0) ch = '<', a = attr;
    if (scrolls && i == ed.width - 1 && at + 1 < size) ch = '>', a = attr;
    screen.Put(col + i, row, Cell{ch, a});
  }
  if (showCursor) {
    // A full field's end is shown on its last cell.
    screen.GotoXY(col + std::min(ed.cursor - first, ed.width - 1), row);
    screen.cursorShape = FieldCursorShape(ed);
  }
}

CursorShape FieldCursorShape(const FieldEditor& ed) { return ed.insert ? CursorShape::Normal : CursorShape::Block; }

}  // namespace gzt
