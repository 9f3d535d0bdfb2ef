// A picture of a bulletin, for posting previews on the web: the ANSI file
// rendered with libansilove in 80 columns of the code page 437 VGA font.
#pragma once
#include <string>

namespace gzt {

enum class PngOutcome {
  Written,
  RendererMissing,  // libansilove is not installed, or this build has no --png
  Failed,           // the picture could not be made or written
};

// Renders ANSI bytes held in memory to a PNG file, 8 x 16 pixels a cell,
// giving the reason when it is not Written.
PngOutcome RenderAnsiToPng(const std::string& ansiBytes, const std::string& pngFile, std::string* error);

// The same with the renderer taken from the shared library `library`.
PngOutcome RenderAnsiToPngWith(const std::string& library, const std::string& ansiBytes, const std::string& pngFile,
                               std::string* error);

}  // namespace gzt
