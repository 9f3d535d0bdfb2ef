// The pull-down menu component: a bar of items, boxes that open under or
// beside items, a help line, hot keys. It is given its tree as data and
// returns the command key of the chosen item.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"

namespace gzt {

struct MenuItem {
  std::string text;
  int position = 0;     // bar: column offset (item at 1 + position); box: row offset from the top
  int hotKeyIndex = 1;  // 1-based place of the hot-key character in the text
  uint32_t key = 0;     // command key returned when chosen
  std::string help;
  int submenu = -1;  // index of the box this item opens, or -1
};

struct MenuBox {
  bool horizontal = false;
  int left = 1, top = 1;
  FrameChars frame = kDoubleFrame;
  int width = 0;  // 0: the longest item plus four
  std::string header;
  std::vector<MenuItem> items;
  int parent = -1;  // box index of the box above, -1 for the bar
  int highlighted = 0;

  int Width() const;
  int Height() const { return horizontal ? 3 : static_cast<int>(items.size()) + 2; }
  int Right() const { return left + Width() - 1; }
  int Bottom() const { return top + Height() - 1; }
};

struct MenuColors {
  TextAttr frame = 0x13, header = 0x4F, body = 0x1F, highlight = 0x74;
  TextAttr hotKey = 0x1E, help = 0x0E, unselectable = 0x19, shadow = 0x39;
};

struct Menu {
  std::vector<MenuBox> boxes;  // box 0 is the bar
  MenuColors colors;
  int helpRow = 1;
  bool shadow = true;

  // Boxes on screen, bar first, and what each one covered.
  std::vector<int> open;
  std::vector<SavedRect> under;
  // The boxes that were open when the menu was taken off the screen.
  std::vector<int> remembered;
  bool started = false;
  // A pull-down was open: moving along the bar opens the neighbour's pull-down.
  bool pulledDown = false;
  // Called before the help line is written at each key, so that a help text
  // telling of a state outside the program (another session's change) is
  // current while the Sysop moves through the menu.
  std::function<void(Menu&)> beforeHelp;
};

// Adds a box (its parent is set by the item that opens it) and returns its index.
int AddMenuBox(Menu& menu, const MenuBox& box);
// Adds an item to a box; an item given a submenu box becomes that box's parent item.
void AddMenuItem(Menu& menu, int box, const MenuItem& item);
// Highlights the first item of every box.
void ResetMenuHighlights(Menu& menu);

// Lets the user choose; returns the key of the chosen item, or on Esc in the
// bar the key of the highlighted bar item. Continues where the last call left off.
uint32_t MenuChoose(Kit& kit, Menu& menu);
// Takes every open box off the screen, remembering which were open.
void MenuTakeOff(Kit& kit, Menu& menu);
// Draws the remembered boxes again.
void MenuDrawAgain(Kit& kit, Menu& menu);
// Removes every open box from the screen for good.
void MenuRemove(Kit& kit, Menu& menu);

// Drawing, also used by tests to compare with what Choose shows.
void DrawMenuBox(Kit& kit, const Menu& menu, int box, bool focused);

}  // namespace gzt
