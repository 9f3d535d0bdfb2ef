#pragma once
#include "kit/menu.h"

namespace gzt {

// MenuCommand keys.
enum MenuCommand : uint32_t {
  kCmdNews = 1, kCmdConfig = 2, kCmdExit = 3, kCmdAddMessage = 4, kCmdEdit = 5, kCmdRebuildBox = 6,
  kCmdDelete = 7, kCmdViewAnsi = 8, kCmdViewAscii = 9, kCmdOutputStyleBox = 10, kCmdImportText = 11,
  kCmdDriveIn = 12, kCmdSetup = 13, kCmdThreeDee = 14, kCmdPrinterPaper = 15, kCmdColorBox = 16,
  kCmdNewsPaper = 17, kCmdMarquis = 18, kCmdBanner = 19, kCmdSimple = 20, kCmdBorderColor = 21,
  kCmdBbsSysopColor = 22, kCmdDateTimeColor = 23, kCmdHeadlineColor = 24, kCmdLine1Color = 25,
  kCmdLine2Color = 26, kCmdCenterText = 28, kCmdLeftJustify = 29,
};

// Builds the whole main menu tree with its colours, help row and shadow.
void BuildMainMenu(Menu& menu);

// The help line of "Rebuild Output": its usual text, or the same saying that
// the bulletins are out of date.
void SetRebuildHelp(Menu& menu, bool outOfDate);
// Highlights the given style (code 0-6) in the Output Style box unless that
// box is on screen; another code leaves the highlight where it is.
void HighlightStyle(Menu& menu, int style);

}  // namespace gzt
