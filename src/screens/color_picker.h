// The colour picker: a 16 x 16 grid of every text attribute beside a sample
// of an output screen, in which the element being chosen takes the colour
// under the grid cursor.
#pragma once
#include <string>

#include "config/news_config.h"
#include "kit/kit.h"

namespace gzt {

// The picker's window for anchor (x, y): columns x-42..x+23, rows y-3..y+14.
WindowSpec ColorPickerWindow(int x, int y, const std::string& title);

// Lets the Sysop choose a new value for a colour slot (1-6), starting from
// current, and returns it: the colour under the cursor on Enter or Space,
// current on Esc (or when the window does not fit). The sample shows the
// other elements as config has them. From here on every framed window has
// double lines.
TextAttr PickColor(Kit& kit, int x, int y, TextAttr current, const NewsConfig& config, int slotNumber,
                   const std::string& title);

}  // namespace gzt
