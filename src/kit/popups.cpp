/*
 * Draws short-lived boxes and prompts through the Kit passed in and keeps no state of its own.
 * Framed boxes take their colours from PopupWindow and their lines from WriteCentred; OpenInfoBox
 * leaves its box up until ClosePopup. PressAnyKey and AskYesNo write straight to the screen
 * instead, wait for a key and put the cursor back where it stood.
 */
#include "kit/popups.h"

#include <algorithm>
#include <cctype>

namespace gzt {

namespace {
constexpr TextAttr kPopupAttr = 0x13;
constexpr TextAttr kTitleAttr = 0x4F;
constexpr TextAttr kTextAttr = 0x74;
constexpr TextAttr kMessageAttr = 0x0E;

// A line wider than the box keeps its end after "...": the lines are file
// names, told apart by their ends.
void WriteCentred(Kit& kit, int row, const std::string& text) {
  const Window& w = kit.TopWindow();
  const size_t width = static_cast<size_t>(w.innerRight() - w.innerLeft() + 1);
  // At a width of 19, a text of 25 characters shows as "..." and its last 16. Below 3, width - 3
  // would wrap round, so a very narrow box gets the text uncut.
  const std::string shown = text.size() > width && width > 3 ? "..." + text.substr(text.size() - (width - 3)) : text;
  kit.WindowWrite(1, row, Centre(shown, static_cast<int>(width)), kTextAttr);
}
}  // namespace

WindowSpec PopupWindow(int left, int top, int right, int bottom, const std::string& title) {
  WindowSpec w;
  w.left = left;
  w.top = top;
  w.right = right;
  w.bottom = bottom;
  w.windowAttr = kPopupAttr;
  w.frameAttr = kPopupAttr;
  w.titleAttr = kTitleAttr;
  w.title = title;
  return w;
}

void ShowNotice(Kit& kit, const std::string& title, const std::string& text, int ms) {
  // With no window opened there is none to close: CloseWindow here could take away another one.
  if (!kit.OpenWindow(PopupWindow(30, 13, 50, 15, title))) return;
  WriteCentred(kit, 1, text);
  kit.DelayMs(ms);
  kit.CloseWindow();
}

void OpenInfoBox(Kit& kit, const std::string& title, const std::string& line1, const std::string& line2) {
  if (!kit.OpenWindow(PopupWindow(20, 13, 60, 16, title))) return;
  WriteCentred(kit, 1, line1);
  WriteCentred(kit, 2, line2);
  kit.Present();
}

void ClosePopup(Kit& kit) { kit.CloseWindow(); }

void WaitKey(Kit& kit) { kit.ReadKey(); }

void PressAnyKey(Kit& kit, const std::string& message) {
  if (kit.SessionOver()) return;
  Screen& s = kit.screen;
  const CursorShape shape = s.cursorShape;
  const int col = s.cursorCol, row = s.cursorRow;
  s.cursorShape = CursorShape::Tall;
  std::string text = message;
  // The hint adds 17 characters, so 59 become 76 and stay within the 79 blanked below; a longer
  // message stands alone.
  if (text.size() < 60) text += " Press any key...";
  s.Write(1, 1, text, kMessageAttr);
  // The cursor stands after the message, where the answering key goes, not
  // wherever the last window left it.
  s.GotoXY(std::min(static_cast<int>(text.size()) + 2, kScreenWidth), 1);
  kit.Present();
  kit.Beep();
  // Keys typed ahead are dropped only now, with the message on screen, or one of them would answer
  // it unread.
  kit.FlushKeys();
  kit.ReadKey();
  s.Write(1, 1, std::string(79, ' '), kMessageAttr);
  s.cursorShape = shape;
  s.GotoXY(col, row);
}

void ClearHelpLine(Kit& kit) { kit.screen.Write(1, 1, std::string(80, ' '), 0x00); }

std::string FitOnRow(const std::string& head, const std::string& middle, const std::string& tail, size_t width) {
  const size_t whole = head.size() + middle.size() + tail.size();
  if (whole <= width) return head + middle + tail;
  // For 90 characters on a row of 80, over is 13: the middle loses 13 and gains 3 dots, which
  // makes 80.
  const size_t over = whole - width + 3;
  if (over >= middle.size()) return head + middle + tail;
  return head + "..." + middle.substr(over) + tail;
}

bool AskYesNo(Kit& kit, const std::string& question, int row, int col, TextAttr attr, char defaultAnswer) {
  if (kit.SessionOver()) return false;
  Screen& s = kit.screen;
  const CursorShape shape = s.cursorShape;
  const int oldCol = s.cursorCol, oldRow = s.cursorRow;
  const char def = static_cast<char>(std::toupper(static_cast<unsigned char>(defaultAnswer)));
  const std::string prompt = question + " [" + def + "] " + " ";
  s.Write(col, row, prompt, attr);
  s.cursorShape = CursorShape::Normal;
  // A 10-character question at column 1 makes a 16-character prompt; the cursor stands on its last
  // blank, column 16.
  s.GotoXY(col + static_cast<int>(prompt.size()) - 1, row);
  char answer = 0;
  // Y, N or Enter ends the loop; Enter gives the default, and a key without a character is passed
  // over.
  while (answer == 0) {
    uint8_t ch = KeyChar(kit.ReadKey());
    if (ch == 0) continue;
    int up = std::toupper(ch);
    if (up == 'Y' || up == 'N') answer = static_cast<char>(up);
    else if (ch == '\r') answer = def;
  }
  s.cursorShape = shape;
  s.GotoXY(oldCol, oldRow);
  return answer == 'Y';
}

bool AskMore(Kit& kit) {
  Screen& s = kit.screen;
  const std::string prompt = "-More-";
  const int row = kit.BottomRow();
  // The cells under the prompt are kept, so that Restore can put them back after the answer.
  SavedRect under = s.Save(1, row, static_cast<int>(prompt.size()), row);
  s.Write(1, row, prompt, 0x0F);
  const bool stop = KeyChar(kit.ReadKey()) == 0x1B;
  s.Restore(under);
  return stop;
}

}  // namespace gzt
