// How the PC attributes look on a terminal without colours. Each attribute
// gets a look of reverse video, bold and blink chosen so that every state the
// program tells by colour alone stays visible: the highlighted item (red on
// light grey) is reverse, a window's text (bright white on blue) plain, a hot
// letter (yellow on blue) bold, a title or the editor's status (bright white
// on red) reverse.
#pragma once
#include "sys/text_attr.h"
#include "term/screen.h"

namespace gzt {

struct MonoLook {
  bool reverse = false;
  bool bold = false;
  bool blink = false;
  bool operator==(const MonoLook& o) const { return reverse == o.reverse && bold == o.bold && blink == o.blink; }
  bool operator!=(const MonoLook& o) const { return !(*this == o); }
};

MonoLook MonoLookOf(TextAttr attr);

// The attribute that a monochrome terminal's pen shows as that look: light
// grey background for reverse, bright foreground for bold, the blink bit
// kept (the frame renderer's monochrome pen: any background reverse, a
// bright foreground bold).
TextAttr MonoAttr(TextAttr attr);

// Every cell of the screen in its monochrome attribute, characters kept.
void ToMonochrome(Screen& screen);

}  // namespace gzt
