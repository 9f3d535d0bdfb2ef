/*
 * Builds the editor's status text and puts messages and yes/no questions on the help line;
 * StopWithMessage instead shows its text in the window and ends by throwing ProgramExit.
 */
#include "editor/front_end.h"

#include <cctype>

#include "screen/program_exit.h"
#include "shell/popups.h"

namespace gzt {

namespace {
constexpr TextAttr kMessageAttr = 0x0E;
constexpr TextAttr kEditWindowAttr = 0x13;

// A number in a three-character field: left-aligned, its first 3 digits.
std::string Field3(long n) {
  std::string s = std::to_string(n).substr(0, 3);
  s.resize(3, ' ');
  return s;
}
}  // namespace

std::string EditorStatusText(int currentLine, int cursorColumn, uint32_t textLength, uint16_t capacity,
                             const std::string& headline) {
  std::string s = " Line: xxx Column: xxx 100% ";
  s.replace(7, 3, Field3(currentLine));
  s.replace(19, 3, Field3(cursorColumn));
  // Two bytes of the capacity don't count as text; the fallback of 1 keeps the division below from
  // dividing by zero. With capacity 1002, 500 bytes give 500 * 100 / 1000, shown as " 50".
  const uint32_t usable = capacity > 2 ? capacity - 2u : 1u;
  std::string percent = std::to_string(static_cast<uint64_t>(textLength) * 100 / usable);
  if (percent.size() < 3) percent.insert(0, 3 - percent.size(), ' ');
  s.replace(23, 3, percent.substr(0, 3));
  return s + Centre(headline.substr(0, kHeadlineMax), static_cast<int>(kHeadlineMax));
}

void ShowEditorMessage(Kit& kit, const std::string& text) {
  ClearHelpLine(kit);
  kit.screen.Write(1, 1, text, kMessageAttr);
  // Leaves one blank between text and cursor: a 5-character text ends in column 5, the cursor
  // stands in 7.
  kit.screen.GotoXY(static_cast<int>(text.size()) + 2, 1);
}

bool ConfirmYesNo(Kit& kit, const std::string& question) {
  ShowEditorMessage(kit, question);
  // A key without a character yields 0, so it is ignored like any other wrong key.
  int answer = 0;
  while (answer != 'Y' && answer != 'N') answer = std::toupper(KeyChar(kit.ReadKey()));
  ClearHelpLine(kit);
  return answer == 'Y';
}

void StopWithMessage(Kit& kit, const std::string& text) {
  kit.WindowClear(kEditWindowAttr);
  kit.WindowWrite(1, 1, text, kEditWindowAttr);
  // Must precede the throw, which leaves this function at once.
  kit.Present();
  throw ProgramExit{1, {text}};
}

}  // namespace gzt
