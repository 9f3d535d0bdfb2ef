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

// Lets the Sysop choose a new value for a colour slot (1-6). Enter or Space
// keeps the colour under the cursor, Esc restores the old one. From here on
// every framed window has double lines.
void PickColor(Kit& kit, int x, int y, TextAttr current, TextAttr& slot, const NewsConfig& config, int slotNumber,
               const std::string& title);

}  // namespace gzt
