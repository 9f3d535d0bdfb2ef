/*
 * Edits one line of text behind a prompt. Each turn draws the field, waits for a key and offers it
 * to the field editor first, so only a key the editor does not take can end the loop. The caller's
 * text changes on Enter alone; on Enter and Esc alike the cursor gets back its old shape and
 * place.
 */
#include "screen/line_input.h"

#include "screen/field_editor.h"
#include "screen/keys.h"

namespace gzt {

LineInputEnd LineInput(Kit& kit, const LineInputSpec& spec, std::string& text) {
  Screen& s = kit.screen;
  const CursorShape oldShape = s.cursorShape;
  const int oldCol = s.cursorCol, oldRow = s.cursorRow;
  const int fieldCol = spec.col + static_cast<int>(spec.prompt.size());

  FieldEditor ed = StartFieldEditor(text, spec.maxLength, true, false);
  ed.cursor = static_cast<int>(ed.text.size());
  s.Write(spec.col, spec.row, spec.prompt, spec.promptAttr);
  LineInputEnd end = LineInputEnd::Esc;
  for (bool done = false; !done;) {
    DrawField(s, fieldCol, spec.row, ed, spec.textAttr, spec.controlAttr, true);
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
  if (end == LineInputEnd::Enter) text = ed.text;
  s.cursorShape = oldShape;
  s.GotoXY(oldCol, oldRow);
  return end;
}

}  // namespace gzt
