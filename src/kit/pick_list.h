// The pick list: a scrolling list of items in a framed window. Items come
// from the caller's item function; the caller's remembered choice is where
// the highlight starts and where it is stored back when the list closes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "kit/kit.h"

namespace gzt {

// The six colours of the pick list and the directory pick window.
struct PickColors {
  TextAttr window = 0x13;
  TextAttr frame = 0x13;
  TextAttr title = 0x4F;
  TextAttr highlight = 0x74;
  // Items the caller marks as alternate (directories in the file picker).
  TextAttr alternate = 0x1E;
  TextAttr alternateHighlight = 0x0E;
};

// Item n (1-based) of the list.
using PickItemFunc = std::function<std::string(int)>;
// True when item n is shown in the alternate colours.
using PickAltFunc = std::function<bool(int)>;

enum class PickEnd {
  Enter,     // an item was chosen; choice holds it
  Esc,       // the list was left; choice holds the highlighted item
  NoItems,   // count was 0: nothing was shown and choice is unchanged
  NoWindow,  // the window does not fit the screen; choice is unchanged
};

struct PickListSpec {
  // Corners, frame included. With fewer items than rows the window is
  // shortened from the bottom.
  int left = 1, top = 1, right = kScreenWidth, bottom = kScreenHeight;
  std::string title;
  PickColors colors;
  int count = 0;
  PickItemFunc item;
  PickAltFunc alternate;  // may be empty: no alternate items
};

// Runs the list. Keys: Up/Down (^E/^X), PgUp/PgDn (^R/^C), Home/End, a
// character jumps to the next item starting with it (case ignored), Enter
// chooses, Esc leaves. The highlight starts on choice, or on item 1 when
// choice is 0 or beyond count; on Enter and Esc the highlighted item is
// stored back into choice.
PickEnd PickList(Kit& kit, const PickListSpec& params, uint16_t& choice);

}  // namespace gzt
