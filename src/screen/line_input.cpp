#include "screen/line_input.h"

#include <algorithm>

#include "screen/keys.h"

namespace gzt {

namespace {

enum class Edit { None, Left, Right, Home, End, Backspace, Delete, Insert, Enter, Esc, Type };

struct EditKey {
  KeyWord key;
  Edit edit;
};

constexpr EditKey kEditKeys[] = {
    {key::Left, Edit::Left}, {key::Right, Edit::Right}, {key::Home, Edit::Home},
    {key::End, Edit::End},   {key::Del, Edit::Delete},  {key::Ins, Edit::Insert},
};

Edit EditOf(KeyWord k) {
  for (const auto& e : kEditKeys)
    if (e.key == k) return e.edit;
  switch (const uint8_t ch = KeyChar(k)) {
    case 0x13: return Edit::Left;    // ^S
    case 0x04: return Edit::Right;   // ^D
    case 0x07: return Edit::Delete;  // ^G
    case 0x08: return Edit::Backspace;
    case 0x0D: return Edit::Enter;
    case 0x1B: return Edit::Esc;
    default: return ch >= 0x20 && ch != 0x7F ? Edit::Type : Edit::None;
  }
}

}  // namespace

LineInputEnd LineInput(Kit& kit, const LineInputSpec& spec, std::string& text) {
  Screen& s = kit.screen;
  const CursorShape oldShape = s.cursorShape;
  const int oldCol = s.cursorCol, oldRow = s.cursorRow;
  const size_t max = static_cast<size_t>(std::max(spec.maxLength, 0));
  const int fieldCol = spec.col + static_cast<int>(spec.prompt.size());

  std::string line = text.substr(0, max);
  size_t pos = line.size();
  bool insert = true;
  s.Write(spec.col, spec.row, spec.prompt, spec.promptAttr);
  LineInputEnd end = LineInputEnd::Esc;
  for (bool done = false; !done;) {
    s.Write(fieldCol, spec.row, line, spec.textAttr);
    s.Write(fieldCol + static_cast<int>(line.size()), spec.row, std::string(max - line.size(), ' '),
            spec.fieldAttr);
    s.GotoXY(fieldCol + static_cast<int>(pos), spec.row);
    s.cursorShape = insert ? CursorShape::Normal : CursorShape::Block;
    const KeyWord k = kit.ReadKey();
    switch (EditOf(k)) {
      case Edit::None: break;
      case Edit::Left: if (pos > 0) --pos; break;
      case Edit::Right: if (pos < line.size()) ++pos; break;
      case Edit::Home: pos = 0; break;
      case Edit::End: pos = line.size(); break;
      case Edit::Backspace:
        if (pos > 0) line.erase(--pos, 1);
        break;
      case Edit::Delete:
        if (pos < line.size()) line.erase(pos, 1);
        break;
      case Edit::Insert: insert = !insert; break;
      case Edit::Type: {
        const char ch = static_cast<char>(KeyChar(k));
        if (!insert && pos < line.size()) {
          line[pos++] = ch;
        } else if (line.size() < max) {
          line.insert(pos++, 1, ch);
        } else {
          kit.Beep();
        }
        break;
      }
      case Edit::Enter: end = LineInputEnd::Enter; done = true; break;
      case Edit::Esc: end = LineInputEnd::Esc; done = true; break;
    }
  }
  if (end == LineInputEnd::Enter) text = line;
  s.cursorShape = oldShape;
  s.GotoXY(oldCol, oldRow);
  return end;
}

}  // namespace gzt
