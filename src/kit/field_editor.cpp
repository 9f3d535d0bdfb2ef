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
  if (ed.refused.find(static_cast<char>(ch)) != std::string::npos) return FieldKeyResult::Refused;
  if (ed.replaceArmed) {
    ed.text.clear();
    ed.cursor = 0;
    ed.replaceArmed = false;
  }
  const size_t at = static_cast<size_t>(ed.cursor);
  const size_t width = static_cast<size_t>(ed.width);
  if (ed.insert || at >= ed.text.size()) {
    if (ed.text.size() >= width) return FieldKeyResult::Refused;
    ed.text.insert(at, 1, static_cast<char>(ch));
  } else {
    ed.text[at] = static_cast<char>(ch);
  }
  ++ed.cursor;
  return FieldKeyResult::Done;
}

}  // namespace

FieldEditor StartFieldEditor(const std::string& text, int width, bool insert, bool replaceArmed,
                             const std::string& refused) {
  FieldEditor ed;
  ed.refused = refused;
  ed.width = std::max(width, 1);
  ed.text = text.substr(0, static_cast<size_t>(ed.width));
  ed.insert = insert;
  ed.replaceArmed = replaceArmed;
  return ed;
}

FieldKeyResult FieldEditKey(FieldEditor& ed, KeyWord k) {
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

void DrawField(Screen& screen, int col, int row, const FieldEditor& ed, TextAttr attr, TextAttr controlAttr,
               bool showCursor) {
  for (int i = 0; i < ed.width; ++i) {
    bool inText = i < static_cast<int>(ed.text.size());
    uint8_t ch = inText ? static_cast<uint8_t>(ed.text[static_cast<size_t>(i)]) : ' ';
    screen.Put(col + i, row, Cell{ch, ch < 32 ? controlAttr : attr});
  }
  if (showCursor) {
    // A full field's end is shown on its last cell.
    screen.GotoXY(col + std::min(ed.cursor, ed.width - 1), row);
    screen.cursorShape = FieldCursorShape(ed);
  }
}

CursorShape FieldCursorShape(const FieldEditor& ed) { return ed.insert ? CursorShape::Normal : CursorShape::Block; }

}  // namespace gzt
