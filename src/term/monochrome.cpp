#include "term/monochrome.h"

namespace gzt {

namespace {

// By background: the light and warm ones mark something (a highlight, a
// title, a field); black, blue and cyan are the screen, the windows and the
// menu's shadow.
constexpr bool kReverseBackground[8] = {
    false,  // black
    false,  // blue
    true,   // green
    false,  // cyan
    true,   // red
    true,   // magenta
    true,   // brown
    true,   // light grey
};

// By foreground: the bright colours other than white stand out (hot letters,
// row-1 messages, directories in the file picker); white and grey are
// ordinary text, light blue and dark grey the dimmed ones (an item that
// cannot be chosen, the shadow).
constexpr bool kBoldForeground[16] = {
    false, false, false, false, false, false, false, false,  // the dark eight
    false,                                                   // dark grey
    false,                                                   // light blue
    true,                                                    // light green
    true,                                                    // light cyan
    true,                                                    // light red
    true,                                                    // light magenta
    true,                                                    // yellow
    false,                                                   // bright white
};

}  // namespace

MonoLook MonoLookOf(TextAttr attr) {
  MonoLook look;
  look.reverse = kReverseBackground[(attr >> 4) & 0x07];
  look.bold = kBoldForeground[attr & 0x0F];
  look.blink = (attr & 0x80) != 0;
  return look;
}

TextAttr MonoAttr(TextAttr attr) {
  const MonoLook look = MonoLookOf(attr);
  return static_cast<TextAttr>((look.blink ? 0x80 : 0) | (look.reverse ? 0x70 : 0x00) | (look.bold ? 0x0F : 0x07));
}

void ToMonochrome(Screen& screen) {
  for (int row = 1; row <= kScreenHeight; ++row)
    for (int col = 1; col <= kScreenWidth; ++col) {
      Cell c = screen.At(col, row);
      c.attr = MonoAttr(c.attr);
      screen.Put(col, row, c);
    }
}

}  // namespace gzt
