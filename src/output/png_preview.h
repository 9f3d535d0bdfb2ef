// A picture of a bulletin, for posting previews on the web: the ANSI file
// rendered with libansilove in 80 columns of the code page 437 VGA font.
#pragma once
#include <string>

namespace gzt {

// Renders ANSI bytes held in memory to a PNG file, 8 x 16 pixels a cell.
// False with a reason when the picture cannot be made or written.
bool RenderAnsiToPng(const std::string& ansiBytes, const std::string& pngFile, std::string* error);

}  // namespace gzt
