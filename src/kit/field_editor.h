// A single-line field editor: the text of one field, its cursor and insert
// state, and what each editing key does to them. The data-entry form and the
// line input both build on it; they read the keys and decide what ends a field.
#pragma once
#include <string>

#include "term/keys.h"
#include "term/screen.h"

namespace gzt {

struct FieldEditor {
  std::string text;
  int width = 1;              // the field's columns
  int maxLength = 1;          // the most characters it holds; over width, the text scrolls
  int cursor = 0;             // 0-based place in text, at most its size
  int first = 0;              // 0-based place of the text's first character shown
  bool insert = true;         // false: typing overwrites
  bool replaceArmed = false;  // the next typed character replaces the whole text
  bool literalNext = false;   // ^P was pressed: the next key is taken as a character
  // Bytes the field cannot hold (the file it is saved to would break its
  // line there); typing one, ^P included, is refused.
  std::string refused;
};

enum class FieldKeyResult {
  Done,     // the key was an editing key and has been carried out
  Refused,  // an editing key that could not be carried out (the field is full)
  NotMine,  // not an editing key: the caller decides (Enter, Esc, Tab, ...)
};

// A fresh editor over a text, cursor at the start. It holds maxLength
// characters (0: as many as the width; the text is cut to them) and shows
// `width` of them, scrolling sideways to keep the cursor in view.
FieldEditor StartFieldEditor(const std::string& text, int width, bool insert, bool replaceArmed,
                             const std::string& refused = "", int maxLength = 0);

// Carries out one key:
//   characters 32-255       type (insert or overwrite); a byte of `refused`
//                           is Refused, typed or after ^P
//   Left ^S, Right ^D       one character
//   Ctrl-Left ^A, Ctrl-Right ^F   one word
//   Home, End               start, just after the last character
//   Backspace ^H, Del ^G    delete before / at the cursor
//   ^T                      delete from the cursor to the next word
//   ^Y                      clear the field
//   Ins ^V                  toggle insert / overwrite
//   ^P                      the next key is typed as it is (control characters)
// A typed character as the first key after start replaces the old text when
// replaceArmed is set; any other editing key disarms it.
FieldKeyResult FieldEditKey(FieldEditor& ed, KeyWord key);

// Scrolls a field that holds more than its width so that the cursor is in
// view (FieldEditKey does so after every key).
void KeepCursorInView(FieldEditor& ed);

// Draws the field at (col, row): the part of its text in view, padded with
// blanks to the width, in attr, control characters (codes below 32) in
// controlAttr. A scrolling field shows "<" on its first cell while text is
// out of view before it, and ">" on its last while text is after it. With
// showCursor the screen cursor goes to the editing place, shaped by the
// insert state.
void DrawField(Screen& screen, int col, int row, const FieldEditor& ed, TextAttr attr, TextAttr controlAttr,
               bool showCursor);

// The cursor shape of an editing field: normal for insert, block for overwrite.
CursorShape FieldCursorShape(const FieldEditor& ed);

}  // namespace gzt
