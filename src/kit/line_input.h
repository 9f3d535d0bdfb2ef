// The line input: a prompt and an input field of a fixed number of
// characters on one screen row, edited with the field editor until Enter or
// Esc.
#pragma once
#include <string>

#include "kit/kit.h"

namespace gzt {

struct LineInputSpec {
  int col = 1, row = 1;  // screen position of the prompt; the field follows it
  std::string prompt;
  int maxLength = 40;  // the field's width and the longest text taken
  TextAttr promptAttr = 0x07;
  TextAttr textAttr = 0x07;     // the field
  TextAttr controlAttr = 0x07;  // control characters typed with ^P
  std::string refusedBytes;     // bytes the text may not hold, not even after ^P (a beep)
};

enum class LineInputEnd { Enter, Esc };

// Edits text in place, starting from its current value (cut to maxLength)
// with the cursor after its end, in insert mode. The keys are the field
// editor's (Left, Right, Home, End, Backspace, Del, Ins and the WordStar
// keys); a character that does not fit beeps. Enter stores the text; Esc
// leaves text as it was. Cursor shape and position are restored.
LineInputEnd LineInput(Kit& kit, const LineInputSpec& params, std::string& text);

}  // namespace gzt
