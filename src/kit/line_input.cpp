/*
 * Runs a prompt and field as a loop of draw, read and edit: the field editor sees each key first,
 * and only those it declines are checked for Enter or Esc. Edits stay in the editor's own text
 * until Enter.
 */
#include "kit/line_input.h"

#include "kit/field_editor.h"
#include "term/keys.h"

namespace gzt {

LineInputEnd LineInput(Kit& kit, const LineInputSpec& params, std::string& text) {
  Screen& s = kit.screen;
  const CursorShape oldShape = s.cursorShape;
  const int oldCol = s.cursorCol, oldRow = s.cursorRow;
  const int fieldCol = params.col + static_cast<int>(params.prompt.size());

  FieldEditor ed = StartFieldEditor(text, params.maxLength, true, false, params.refusedBytes);
  ed.cursor = static_cast<int>(ed.text.size());
  s.Write(params.col, params.row, params.prompt, params.promptAttr);
  // Esc only has to end the loop, since this is already its result.
  LineInputEnd end = LineInputEnd::Esc;
  for (bool done = false; !done;) {
    DrawField(s, fieldCol, params.row, ed, params.textAttr, params.controlAttr, true);
    const KeyWord k = kit.ReadKey();
    switch (FieldEditKey(ed, k)) {
      case FieldKeyResult::Done: break;
      case FieldKeyResult::Refused: kit.Beep(); break;
      case FieldKeyResult::NotMine:
        if (KeyChar(k) == 0x0D) {
          end = LineInputEnd::Enter;
          done = true;
        } else if (KeyChar(k) == 0x1B) {
          done = true;
        }
        break;
    }
  }
  // The caller's string is written here alone, so Esc leaves it untouched.
  if (end == LineInputEnd::Enter) text = ed.text;
  s.cursorShape = oldShape;
  s.GotoXY(oldCol, oldRow);
  return end;
}

}  // namespace gzt
