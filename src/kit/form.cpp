/*
 * Runs a set of fields as one dialogue. RunForm checks and draws them all, then works in two
 * nested loops: the outer gives the current field a fresh FieldEditor over a copy of its string,
 * the inner reads keys until one leaves the field. ActionOf picks out the form's own keys, and the
 * rest go to the field editor. The caller's string is written after a leaving key has passed the
 * field's check, if it has one; until then the edit lives in the editor.
 */
#include "kit/form.h"

#include <cctype>

#include "kit/field_editor.h"
#include "sys/program_exit.h"

namespace gzt {

namespace {

enum class Action { None, Next, Previous, End, CtrlK, Help };

// The end value counts when the action is End. Other table rows also hold FormEnd::Esc, so a test
// for the Esc key must look at the action as well.
struct KeyAction {
  KeyWord key;
  Action action;
  FormEnd end;
};
constexpr KeyAction kExtendedKeys[] = {
    {key::Down, Action::Next, FormEnd::Esc},     {key::ShiftTab, Action::Previous, FormEnd::Esc},
    {key::Up, Action::Previous, FormEnd::Esc},   {key::PgUp, Action::End, FormEnd::PgUp},
    {key::PgDn, Action::End, FormEnd::PgDn},     {key::F1, Action::Help, FormEnd::Esc},
};
struct CharAction {
  uint8_t ch;
  Action action;
  FormEnd end;
};
constexpr CharAction kCharKeys[] = {
    {0x0D, Action::Next, FormEnd::Esc},       {0x09, Action::Next, FormEnd::Esc},
    {0x1B, Action::End, FormEnd::Esc},        {0x0A, Action::End, FormEnd::CtrlEnter},
    {0x0B, Action::CtrlK, FormEnd::Esc},
};

KeyAction ActionOf(KeyWord k) {
  uint8_t ch = KeyChar(k);
  if (ch == 0) {
    for (const auto& a : kExtendedKeys)
      if (a.key == k) return a;
  } else {
    for (const auto& a : kCharKeys)
      if (a.ch == ch) return {k, a.action, a.end};
  }
  return {k, Action::None, FormEnd::Esc};
}

// The key after ^K: D or Q (any case, or with Ctrl) ends the form.
bool CtrlKEnd(KeyWord k, FormEnd& end) {
  int ch = std::toupper(KeyChar(k));
  if (ch == 'D' || ch == 0x04) end = FormEnd::CtrlKD;
  else if (ch == 'Q' || ch == 0x11) end = FormEnd::CtrlKQ;
  else return false;
  return true;
}

// The message goes to row 1 (onError) and, since ending the program takes
// the screen away, to standard output as well.
[[noreturn]] void FatalFormError(Form& form, int code, const std::string& message) {
  if (form.onError) form.onError(code, message);
  throw ProgramExit{1, {message}};
}

// Draws from the stored string through a throwaway editor, so the field shows its start again and
// an abandoned edit disappears.
void DrawPlainField(Kit& kit, const Form& form, const FormField& f) {
  FieldEditor shown = StartFieldEditor(*f.value, f.width, true, false, "", f.maxLength);
  DrawField(kit.screen, f.col, f.row, shown, form.colors.field, form.colors.control, false);
}

}  // namespace

void AddFormField(Form& form, const std::string& prompt, int promptCol, int promptRow, int col, int row, int width,
                  std::string& value, FieldCheck check, int maxLength) {
  FormField f;
  f.prompt = prompt;
  f.promptCol = promptCol;
  f.promptRow = promptRow;
  f.col = col;
  f.row = row;
  f.width = width;
  f.maxLength = maxLength;
  // Just the address is kept, so the string must outlive the form's runs.
  f.value = &value;
  f.check = std::move(check);
  form.fields.push_back(std::move(f));
}

FormEnd RunForm(Kit& kit, Form& form, int startField) {
  if (form.fields.empty()) FatalFormError(form, kFormErrorNoFields, "Form has no edit fields.");
  for (const auto& f : form.fields)
    if (f.width < 1 || f.col < 1 || f.row < 1 || f.row > kScreenHeight || f.col + f.width - 1 > kScreenWidth)
      FatalFormError(form, kFormErrorFieldOffScreen, "Edit field does not fit the screen.");

  for (const auto& f : form.fields) {
    kit.screen.Write(f.promptCol, f.promptRow, f.prompt, form.colors.prompt);
    DrawPlainField(kit, form, f);
  }
  const CursorShape oldShape = kit.screen.cursorShape;
  const int last = static_cast<int>(form.fields.size()) - 1;
  int current = (startField >= 0 && startField <= last) ? startField : 0;

  for (;;) {
    // A reference into the vector, so the callbacks must not add or remove fields while the form
    // runs.
    FormField& f = form.fields[static_cast<size_t>(current)];
    if (form.preEdit) form.preEdit(current);
    FieldEditor ed =
        StartFieldEditor(*f.value, f.width, form.insert, form.firstKeyReplaces, form.refusedBytes, f.maxLength);
    KeyAction leave{0, Action::None, FormEnd::Esc};
    bool escRefused = false;  // the last key was an Esc whose field the check refused
    while (leave.action == Action::None) {
      DrawField(kit.screen, f.col, f.row, ed, form.colors.editing, form.colors.control, true);
      KeyWord k = kit.ReadKey();
      // The flag lasts for one key: another key between two Escs clears it, and the second Esc is
      // checked anew.
      const bool escAgain = escRefused;
      escRefused = false;
      // After ^P even Enter or Esc belongs to the field editor, which takes it as a character.
      if (!ed.literalNext) {
        KeyAction a = ActionOf(k);
        if (a.action == Action::Help) {
          kit.ReadKey();
          continue;
        }
        if (a.action == Action::CtrlK) {
          // A second key other than D or Q is dropped together with the ^K.
          if (!CtrlKEnd(kit.ReadKey(), a.end)) continue;
          a.action = Action::End;
        }
        if (a.action == Action::End && a.end == FormEnd::Esc && (!form.escStores || escAgain)) {
          form.insert = ed.insert;
          DrawPlainField(kit, form, f);
          kit.screen.cursorShape = oldShape;
          return FormEnd::Esc;
        }
        if (a.action != Action::None) {
          leave = a;
          int code = 0;
          std::string message;
          // Moving up is checked like moving on or ending. A refusal sets leave back to None,
          // which keeps the inner loop going with the typed text still in ed.
          if (f.check && !f.check(ed.text, code, message)) {
            if (form.onError) form.onError(code, message);
            if (form.preEdit) form.preEdit(current);
            leave.action = Action::None;
            escRefused = a.action == Action::End && a.end == FormEnd::Esc;
          }
          continue;
        }
      }
      if (FieldEditKey(ed, k) == FieldKeyResult::Refused && form.beepOnError) kit.Beep();
    }
    *f.value = ed.text;
    form.insert = ed.insert;
    DrawPlainField(kit, form, f);
    if (leave.action == Action::End) {
      kit.screen.cursorShape = oldShape;
      return leave.end;
    }
    // Without wrap, Next on the last field stores it and starts it afresh, cursor at the front;
    // with wrap and three fields it goes from 2 to 0. Just Next and Previous get this far, so the
    // else is Previous.
    if (leave.action == Action::Next) current = current < last ? current + 1 : (form.wrap ? 0 : last);
    else current = current > 0 ? current - 1 : (form.wrap ? last : 0);
  }
}

}  // namespace gzt
