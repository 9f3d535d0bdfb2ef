// The ANSI bulletin as one self-contained web page: the cells an 80-column
// ANSI screen shows when the bulletin is listed on it (read by the console
// device, so the page shows what the viewer shows), in the 16 PC colours,
// code page 437 drawn as Unicode, the text selectable and searchable.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "term/screen.h"

namespace gzt {

using CellRow = std::array<Cell, kScreenWidth>;

// Every row the bytes fill when listed from the top of a cleared screen:
// the rows that scrolled off first, then the screen's own, down to the last
// row a character (a blank too) was put on.
std::vector<CellRow> ListedRows(const std::string& ansiBytes);

// The page: `title` (code page 437, the BBS name) as its title, the rows as
// its body. No external fetches: styles inline, fonts the reader's own.
std::string HtmlPageBytes(const std::vector<CellRow>& rows, const std::string& title);

enum class PageOutcome { Written, CannotCreate };
// Writes the page to a temporary file beside `fileName` and renames it over
// it once complete, with errno in *errorNumber when it cannot be created.
// Write errors stop the program (ProgramExit).
PageOutcome WriteHtmlPage(const std::string& ansiBytes, const std::string& title, const std::string& fileName,
                          int* errorNumber);

}  // namespace gzt
