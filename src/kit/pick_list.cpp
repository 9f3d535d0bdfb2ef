/*
 * Shows a scrolling list in a window and tracks two 1-based numbers: the highlighted item and the
 * first item shown. Each pass adjusts the first item so that the highlight is visible, redraws all
 * rows, then lets one key change either number. Item texts are asked for again at each redraw and
 * during a character search, so the item function is called often and should be quick.
 */
#include "kit/pick_list.h"

#include <algorithm>
#include <cctype>

#include "term/keys.h"

namespace gzt {

namespace {

enum class PickMove { None, Up, Down, PageUp, PageDown, First, Last, Enter, Esc, Search };

struct PickKey {
  KeyWord key;
  PickMove move;
};

constexpr PickKey kPickKeys[] = {
    {key::Up, PickMove::Up},         {key::Down, PickMove::Down},
    {key::PgUp, PickMove::PageUp},   {key::PgDn, PickMove::PageDown},
    {key::Home, PickMove::First},    {key::CtrlPgUp, PickMove::First},
    {key::End, PickMove::Last},      {key::CtrlPgDn, PickMove::Last},
};

// The table matches whole key words and goes first; only keys not found there are judged by their
// character.
PickMove MoveOf(KeyWord k) {
  for (const auto& p : kPickKeys)
    if (p.key == k) return p.move;
  // The WordStar control letters, and Enter and Esc, by their character.
  switch (KeyChar(k)) {
    case 0x05: return PickMove::Up;
    case 0x18: return PickMove::Down;
    case 0x12: return PickMove::PageUp;
    case 0x03: return PickMove::PageDown;
    case 0x0D: return PickMove::Enter;
    case 0x1B: return PickMove::Esc;
    default: break;
  }
  return KeyChar(k) >= 0x20 ? PickMove::Search : PickMove::None;
}

// Leading spaces are skipped, so indented items can be found; a blank item gives 0.
uint8_t FirstChar(const std::string& s) {
  for (char c : s)
    if (c != ' ') return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)));
  return 0;
}

// The next item after cur (wrapping round) whose first character is ch, or cur.
int FindByChar(const PickListSpec& params, int cur, uint8_t ch) {
  const uint8_t want = static_cast<uint8_t>(std::toupper(ch));
  for (int i = 1; i <= params.count; ++i) {
    // Shifts to 0-based for the wrap and back. With cur 3 of 5 the order is 4, 5, 1, 2 and last 3
    // itself.
    int n = (cur - 1 + i) % params.count + 1;
    if (FirstChar(params.item(n)) == want) return n;
  }
  return cur;
}

void DrawItems(Kit& kit, const PickListSpec& params, int first, int rows, int width, int cur) {
  const PickColors& c = params.colors;
  for (int r = 0; r < rows; ++r) {
    int n = first + r;
    std::string text = n <= params.count ? params.item(n) : std::string();
    // Padding wipes what a longer item left on the row, and longer texts are cut to the window.
    text.resize(static_cast<size_t>(width), ' ');
    bool alt = n <= params.count && params.alternate && params.alternate(n);
    // Without colours the alternate pair looks alike (two bright yellows):
    // the highlight shows where the selection is.
    if (n == cur && !kit.HasColors()) alt = false;
    TextAttr attr = n == cur ? (alt ? c.alternateHighlight : c.highlight) : (alt ? c.alternate : c.window);
    kit.WindowWrite(1, r + 1, text, attr);
  }
}

}  // namespace

PickEnd PickList(Kit& kit, const PickListSpec& params, uint16_t& choice) {
  if (params.count <= 0) return PickEnd::NoItems;
  // The frame takes two rows: top 5 and bottom 20 leave 14. With only 3 items, rows is 3 and the
  // window ends at row 9.
  const int rows = std::min(params.bottom - params.top - 1, params.count);
  if (rows < 1) return PickEnd::NoWindow;
  WindowSpec w;
  w.left = params.left;
  w.top = params.top;
  w.right = params.right;
  w.bottom = params.top + rows + 1;
  w.windowAttr = params.colors.window;
  w.frameAttr = params.colors.frame;
  w.titleAttr = params.colors.title;
  w.title = params.title;
  if (!kit.OpenWindow(w)) return PickEnd::NoWindow;
  const int width = kit.TopWindow().innerRight() - kit.TopWindow().innerLeft() + 1;

  Screen& s = kit.screen;
  const CursorShape oldShape = s.cursorShape;
  const int oldCol = s.cursorCol, oldRow = s.cursorRow;
  s.cursorShape = CursorShape::Hidden;

  int cur = (choice >= 1 && choice <= params.count) ? choice : 1;
  // A remembered choice beyond the first page starts on the bottom row: item 12 with 10 rows gives
  // first 3.
  int first = cur <= rows ? 1 : cur - rows + 1;
  PickEnd end = PickEnd::Esc;
  int shownFirst = first;
  for (bool done = false; !done;) {
    // Scrolls only as far as needed to bring the highlight back into view, at the top or bottom
    // edge.
    if (cur < first) first = cur;
    if (cur >= first + rows) first = cur - rows + 1;
    // The items still shown moved: the terminal may move them too.
    const int by = shownFirst - first;
    const Window& inner = kit.TopWindow();
    // Scrolling from first 1 to 2 gives by -1, rows moving up. A jump of a full page or more
    // leaves no shown item in view, so no move is noted.
    if (by != 0 && (by < 0 ? -by : by) < rows)
      s.NoteMove(inner.innerLeft(), inner.innerTop(), inner.innerRight(), inner.innerTop() + rows - 1, by, 0);
    shownFirst = first;
    DrawItems(kit, params, first, rows, width, cur);
    const KeyWord k = kit.ReadKey();
    switch (MoveOf(k)) {
      case PickMove::None: break;
      case PickMove::Up: cur = std::max(1, cur - 1); break;
      case PickMove::Down: cur = std::min(params.count, cur + 1); break;
      case PickMove::PageUp:
        cur = std::max(1, cur - rows);
        // Moving first by the same amount keeps the highlight on its row, until an end of the list
        // stops one of them.
        first = std::max(1, first - rows);
        break;
      case PickMove::PageDown:
        cur = std::min(params.count, cur + rows);
        // Stops at the last full page: with 25 items, 10 rows and first 11, the result is 16
        // rather than 21.
        first = std::max(1, std::min(first + rows, params.count - rows + 1));
        break;
      case PickMove::First: cur = 1; break;
      case PickMove::Last: cur = params.count; break;
      case PickMove::Search: cur = FindByChar(params, cur, KeyChar(k)); break;
      case PickMove::Enter: end = PickEnd::Enter; done = true; break;
      case PickMove::Esc: end = PickEnd::Esc; done = true; break;
    }
  }
  choice = static_cast<uint16_t>(cur);
  kit.CloseWindow();
  s.cursorShape = oldShape;
  s.GotoXY(oldCol, oldRow);
  return end;
}

}  // namespace gzt
