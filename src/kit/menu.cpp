/*
 * Runs a tree of menu boxes held as plain data, where a box is known by its index and box 0 is the
 * bar. The boxes on screen form a stack, kept in step with the cells each one covered, and the top
 * box gets the keys. MenuChoose loops over draw, read and act until a command is chosen or Esc is
 * pressed in the bar, and it leaves the boxes open when it returns. The caller then either calls
 * it again to go on from there, or takes the menu off or removes it.
 */
#include "kit/menu.h"

#include <cctype>

#include "term/keys.h"

namespace gzt {

int MenuBox::Width() const {
  if (width > 0) return width;
  size_t longest = 0;
  for (const auto& it : items) longest = std::max(longest, it.text.size());
  // The four are two frame columns and a space on either side of the text: a longest item of 10
  // gives width 14, with 12 inside the frame.
  return static_cast<int>(longest) + 4;
}

int AddMenuBox(Menu& menu, const MenuBox& box) {
  menu.boxes.push_back(box);
  return static_cast<int>(menu.boxes.size()) - 1;
}

void AddMenuItem(Menu& menu, int box, const MenuItem& item) {
  menu.boxes[static_cast<size_t>(box)].items.push_back(item);
  // The submenu's box must already have been added, because its parent is set at once through its
  // index.
  if (item.submenu >= 0) menu.boxes[static_cast<size_t>(item.submenu)].parent = box;
}

void ResetMenuHighlights(Menu& menu) {
  for (auto& b : menu.boxes) b.highlighted = 0;
}

namespace {

void DrawItem(Kit& kit, const Menu& menu, const MenuBox& box, int index, bool highlighted) {
  const MenuItem& it = box.items[static_cast<size_t>(index)];
  const MenuColors& c = menu.colors;
  int col, row;
  std::string text;
  if (box.horizontal) {
    col = box.left + it.position;
    row = box.top + 1;
    text = it.text;
  } else {
    col = box.left + 1;
    row = box.top + it.position;
    text = " " + it.text;
    int inner = box.Width() - 2;
    // Padding to the full inner width makes the highlight a bar across the box rather than just
    // the length of the text.
    if (static_cast<int>(text.size()) < inner) text.append(static_cast<size_t>(inner) - text.size(), ' ');
    text = text.substr(0, static_cast<size_t>(inner));
  }
  kit.screen.Write(col, row, text, highlighted ? c.highlight : c.body);
  if (!highlighted && it.hotKeyIndex >= 1 && it.hotKeyIndex <= static_cast<int>(it.text.size())) {
    // Items in a box are drawn after a leading space, so their hot key sits one column further
    // right than in the bar. With col 11 and index 1 it is at column 12.
    int hotCol = col + (box.horizontal ? 0 : 1) + it.hotKeyIndex - 1;
    kit.screen.Write(hotCol, row, it.text.substr(static_cast<size_t>(it.hotKeyIndex) - 1, 1), c.hotKey);
  }
  if (highlighted) kit.screen.GotoXY(col, row);
}

void WriteHelp(Kit& kit, const Menu& menu, const MenuBox& box) {
  if (kit.NoticeUp()) return;  // the notice of the last command stays until a key
  std::string help = box.items.empty() ? "" : box.items[static_cast<size_t>(box.highlighted)].help;
  help.resize(kScreenWidth, ' ');
  kit.screen.Write(1, menu.helpRow, help, menu.colors.help);
}

void OpenBox(Kit& kit, Menu& menu, int index) {
  const MenuBox& b = menu.boxes[static_cast<size_t>(index)];
  int extra = menu.shadow ? 2 : 0;
  // Saved before the box is drawn, shadow included. The under and open lists grow and shrink
  // together, so the last entry of one belongs to the last of the other.
  menu.under.push_back(kit.screen.Save(b.left, b.top, b.Right() + extra, b.Bottom() + (menu.shadow ? 1 : 0)));
  menu.open.push_back(index);
  DrawMenuBox(kit, menu, index, true);
}

void CloseTopBox(Kit& kit, Menu& menu) {
  if (menu.open.empty()) return;
  kit.screen.Restore(menu.under.back());
  menu.under.pop_back();
  menu.open.pop_back();
}

// The remainder of a negative number is negative in C++, hence the second step: -1 of 5 items
// gives -1, then 4, the last item. An empty list gives 0 instead of a division by zero.
int Wrap(int i, int n) { return n == 0 ? 0 : ((i % n) + n) % n; }

// The item whose hot-key character matches ch (case-insensitive), or -1.
int FindHotKey(const MenuBox& box, uint8_t ch) {
  int up = std::toupper(ch);
  for (size_t i = 0; i < box.items.size(); ++i) {
    const MenuItem& it = box.items[i];
    if (it.hotKeyIndex < 1 || it.hotKeyIndex > static_cast<int>(it.text.size())) continue;
    // The cast keeps characters above 0x7F from reaching toupper as negative values, which it does
    // not allow.
    if (std::toupper(static_cast<unsigned char>(it.text[static_cast<size_t>(it.hotKeyIndex) - 1])) == up)
      return static_cast<int>(i);
  }
  return -1;
}

enum class Move { None, Prev, Next, First, Last, Choose, Back, Hot };

// What a key means to the menu, shared by the bar and the boxes; the caller
// decides what Prev and Next do in its orientation.
struct KeyMeaning {
  Move move = Move::None;
  bool along = false;  // Left/Right (along the bar) rather than Up/Down
};

// Cursor keys are matched by their full key word first, then control keys by character. What
// remains from 0x20 up is tried as a hot key.
KeyMeaning Interpret(Kit& kit, KeyWord k) {
  uint8_t ch = KeyChar(k);
  switch (k) {
    case key::Left: return {Move::Prev, true};
    case key::Right: return {Move::Next, true};
    case key::Up: return {Move::Prev, false};
    case key::Down: return {Move::Next, false};
    case key::Home: return {Move::First, false};
    case key::End: return {Move::Last, false};
    default: break;
  }
  switch (ch) {
    case 0x13: return {Move::Prev, true};   // ^S
    case 0x04: return {Move::Next, true};   // ^D
    case 0x05: case 0x17: return {Move::Prev, false};  // ^E, ^W
    case 0x18: case 0x1A: return {Move::Next, false};  // ^X, ^Z
    case 0x0D: return {Move::Choose, false};
    case 0x1B: return {Move::Back, false};
    case 0x11: {  // ^Q R, ^Q C
      // Waits for a second key, so this call can block and can throw SessionEnded. The second key
      // counts as a plain letter or with Ctrl still held; any other pair does nothing.
      uint8_t second = static_cast<uint8_t>(std::toupper(KeyChar(kit.ReadKey())));
      if (second == 'R' || second == 0x12) return {Move::First, false};
      if (second == 'C' || second == 0x03) return {Move::Last, false};
      return {};
    }
    default: break;
  }
  if (ch >= 0x20) return {Move::Hot, false};
  return {};
}

}  // namespace

void DrawMenuBox(Kit& kit, const Menu& menu, int index, bool focused) {
  (void)focused;
  const MenuBox& b = menu.boxes[static_cast<size_t>(index)];
  const MenuColors& c = menu.colors;
  kit.screen.Fill(b.left + 1, b.top + 1, b.Right() - 1, b.Bottom() - 1, ' ', c.body);
  DrawFrame(kit.screen, b.left, b.top, b.Right(), b.Bottom(), b.frame, c.frame, b.header, c.header);
  if (menu.shadow) DrawShadow(kit.screen, b.left, b.top, b.Right(), b.Bottom(), c.shadow);
  for (int i = 0; i < static_cast<int>(b.items.size()); ++i) DrawItem(kit, menu, b, i, i == b.highlighted);
}

uint32_t MenuChoose(Kit& kit, Menu& menu) {
  if (menu.boxes.empty()) return 0;
  if (menu.open.empty()) {
    // After MenuTakeOff the remembered boxes come back as they were; on a first call or after
    // MenuRemove only the bar opens.
    if (!menu.started || menu.remembered.empty()) OpenBox(kit, menu, 0);
    else MenuDrawAgain(kit, menu);
    menu.started = true;
  }
  for (;;) {
    int focus = menu.open.back();
    // A reference into menu.boxes, which stays in use after beforeHelp has run: that callback may
    // change items' help texts but must not add boxes, as the vector could then move.
    MenuBox& box = menu.boxes[static_cast<size_t>(focus)];
    for (int i = 0; i < static_cast<int>(box.items.size()); ++i) DrawItem(kit, menu, box, i, i == box.highlighted);
    kit.screen.cursorShape = CursorShape::Hidden;
    if (menu.beforeHelp) menu.beforeHelp(menu);
    WriteHelp(kit, menu, box);
    const KeyWord k = kit.ReadKey();
    KeyMeaning m = Interpret(kit, k);
    const int n = static_cast<int>(box.items.size());
    // Stays -1 when the key chooses nothing, including a character that matches no hot key.
    int target = -1;  // item to act on as Enter
    switch (m.move) {
      case Move::None: break;
      case Move::Prev:
      case Move::Next: {
        int step = m.move == Move::Prev ? -1 : 1;
        if (box.horizontal) {
          if (m.along) {
            box.highlighted = Wrap(box.highlighted + step, n);
            // Passing an item without a pull-down keeps the pull-downs coming.
            if (menu.pulledDown && box.items[static_cast<size_t>(box.highlighted)].submenu >= 0)
              target = box.highlighted;
          } else if (box.items[static_cast<size_t>(box.highlighted)].submenu >= 0) {
            // Up or Down in the bar opens the highlighted item's pull-down, just as Enter would.
            target = box.highlighted;
          }
        } else if (!m.along) {
          box.highlighted = Wrap(box.highlighted + step, n);
        } else if (box.parent == 0 && menu.open.size() == 2) {
          // Along the bar from a pull-down: open the neighbour's pull-down.
          CloseTopBox(kit, menu);
          MenuBox& bar = menu.boxes[0];
          bar.highlighted = Wrap(bar.highlighted + step, static_cast<int>(bar.items.size()));
          for (int i = 0; i < static_cast<int>(bar.items.size()); ++i)
            DrawItem(kit, menu, bar, i, i == bar.highlighted);
          int sub = bar.items[static_cast<size_t>(bar.highlighted)].submenu;
          if (sub >= 0) OpenBox(kit, menu, sub);
          // Set even if the neighbour has no pull-down, so the next step along the bar opens one
          // again.
          menu.pulledDown = true;
        }
        break;
      }
      case Move::First: box.highlighted = 0; break;
      case Move::Last: box.highlighted = n - 1; break;
      case Move::Choose: target = box.highlighted; break;
      case Move::Hot: target = FindHotKey(box, KeyChar(k)); break;
      case Move::Back:
        // The bar stays open here, and the result is the same key that Enter would give on an item
        // without a submenu.
        if (menu.open.size() == 1) return box.items[static_cast<size_t>(box.highlighted)].key;
        CloseTopBox(kit, menu);
        // Leaving the last pull-down with Esc ends the pulled-down state, so moving along the bar
        // then only moves the highlight.
        if (menu.open.size() == 1) menu.pulledDown = false;
        break;
    }
    if (target >= 0) {
      box.highlighted = target;
      const MenuItem& it = box.items[static_cast<size_t>(target)];
      if (it.submenu >= 0) {
        // The loop redraws only the top box, which is about to be the submenu, so this box has to
        // show its new highlight now.
        for (int i = 0; i < n; ++i) DrawItem(kit, menu, box, i, i == box.highlighted);
        if (box.horizontal) menu.pulledDown = true;
        OpenBox(kit, menu, it.submenu);
      } else {
        for (int i = 0; i < n; ++i) DrawItem(kit, menu, box, i, i == box.highlighted);
        // A hot key may have moved the highlight since the help line was last written.
        WriteHelp(kit, menu, box);
        return it.key;
      }
    }
  }
}

void MenuTakeOff(Kit& kit, Menu& menu) {
  // Copied before closing empties the list. A second call with nothing open would remember no
  // boxes.
  menu.remembered = menu.open;
  while (!menu.open.empty()) CloseTopBox(kit, menu);
}

// Expects no open boxes, since it adds to the stack. The remembered order is bar first, so each
// box again saves what lies below it.
void MenuDrawAgain(Kit& kit, Menu& menu) {
  std::vector<int> boxes = menu.remembered;
  for (int b : boxes) OpenBox(kit, menu, b);
}

void MenuRemove(Kit& kit, Menu& menu) {
  while (!menu.open.empty()) CloseTopBox(kit, menu);
  // Forgetting the boxes makes the next MenuChoose start with the bar alone; the highlights are
  // kept.
  menu.remembered.clear();
}

}  // namespace gzt
