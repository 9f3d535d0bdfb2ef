// The data-entry form: prompts and fields at fixed screen places, each field
// bound to a string of the caller. The caller adds fields, sets the options
// and runs the form; the form edits one field at a time and stores a field's
// text into its string when the field is left by any key but Esc.
//
// Keys: Enter, Tab, Down next field; Shift-Tab, Up previous field; Esc ends
// without storing the field in hand (or, with escStores, after storing it);
// Ctrl-Enter, ^K D, ^K Q, PgUp, PgDn end after storing it; F1 waits for one
// key and drops it; the rest are the field editor's.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace gzt {

struct FormColors {
  TextAttr prompt = 0x1F;
  TextAttr field = 0x1E;
  TextAttr editing = 0x74;  // the field being edited
  TextAttr control = 0x0E;  // control characters inside a field
};

// A field check: true when the text may be stored; otherwise sets an error
// code and a message for the error routine.
using FieldCheck = std::function<bool(const std::string& text, int& code, std::string& message)>;

struct FormField {
  std::string prompt;
  int promptCol = 1, promptRow = 1;
  int col = 1, row = 1, width = 1;  // the field's screen place and columns
  int maxLength = 0;                // the most characters it holds (0: its width); more scroll
  std::string* value = nullptr;
  FieldCheck check;
};

// The form's own fatal errors, given to the error routine before the program ends.
constexpr int kFormErrorNoFields = 0;
constexpr int kFormErrorFieldOffScreen = 2;

enum class FormEnd { Esc, CtrlEnter, CtrlKD, CtrlKQ, PgUp, PgDn };

struct Form {
  FormColors colors;
  std::vector<FormField> fields;
  bool beepOnError = false;       // beep when a key cannot be carried out (a full field)
  bool firstKeyReplaces = false;  // a character typed first in a field replaces its text
  bool wrap = false;              // moving past the last or first field goes to the other end
  bool insert = true;             // insert state, kept from field to field
  std::string refusedBytes;       // bytes no field takes, not even after ^P (a beep)
  // Esc stores the field in hand as the other ending keys do. When the
  // field's check refuses it, the form stays on the field; an Esc right
  // after that refusal ends it with the field as it was.
  bool escStores = false;
  // Called with the field number before a field is edited and again after a failed check.
  std::function<void(int field)> preEdit;
  // Called with an error code and a message: a failed check, or a fatal form error.
  std::function<void(int code, const std::string& message)> onError;
};

void AddFormField(Form& form, const std::string& prompt, int promptCol, int promptRow, int col, int row, int width,
                  std::string& value, FieldCheck check = nullptr, int maxLength = 0);

// Draws the prompts and fields and edits from startField until an ending key.
// A form without fields or with a field off the screen is reported to the
// error routine and ends the program with exit code 1 (ProgramExit).
FormEnd RunForm(Kit& kit, Form& form, int startField = 0);

}  // namespace gzt
