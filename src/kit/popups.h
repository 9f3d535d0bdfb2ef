// The small pop-up windows and row-1 prompts every part of the program shares.
#pragma once
#include <string>

#include "kit/kit.h"

namespace gzt {

// The program's framed windows: cleared, cyan on blue with a bright white on
// red title.
WindowSpec PopupWindow(int left, int top, int right, int bottom, const std::string& title = "");

// A framed notice at columns 30-50, rows 13-15, held for ms milliseconds.
void ShowNotice(Kit& kit, const std::string& title, const std::string& text, int ms);
// A framed two-line box at columns 20-60, rows 13-16, left open.
void OpenInfoBox(Kit& kit, const std::string& title, const std::string& line1, const std::string& line2);
// Removes the most recent pop-up window; nothing when none is open.
void ClosePopup(Kit& kit);
// Waits for one key and drops it.
void WaitKey(Kit& kit);
// A row-1 message with a beep that waits for a key typed after it is shown
// (not once the session is over).
void PressAnyKey(Kit& kit, const std::string& message);
// 80 blanks in black on black on row 1.
void ClearHelpLine(Kit& kit);
// A yes/no question; true only for Y. Once the session is over (a hang-up
// or SIGTERM on the way out) it is No, whatever the default: no question
// changes data for a Sysop who is gone.
// head, middle and tail as one row of at most width characters: where the
// whole is longer, the middle (a long path, say) loses its first characters,
// shown as "...", so the head and what ends the middle stay readable.
std::string FitOnRow(const std::string& head, const std::string& middle, const std::string& tail,
                     size_t width = kScreenWidth);
bool AskYesNo(Kit& kit, const std::string& question, int row, int col, TextAttr attr, char defaultAnswer);
// "-More-" on the bottom row (25, or 24 on a terminal of 24 rows); true
// (stop) when the answer was Esc.
[[nodiscard]] bool AskMore(Kit& kit);

}  // namespace gzt
