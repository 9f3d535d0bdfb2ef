// A picture of a bulletin, for posting previews on the web: the ANSI file
// rendered with libansilove in 80 columns of the code page 437 VGA font.
#pragma once
#include <cstdint>
#include <string>

namespace gzt {

enum class PngOutcome {
  Written,
  RendererMissing,  // libansilove is not installed, or this build has no --png
  Failed,           // the picture could not be made or written
};

// The most text rows a picture may have: 16 pixel rows each, 640 pixels
// wide, so the picture libansilove draws stays near 40 MB whatever the ANSI
// bytes ask for (each ESC [ 9999 B would cost it 100 MB).
constexpr uint64_t kPngMaxRows = 4000;
// The most bytes of an ANSI file rendered: above what any bulletin within
// kPngMaxRows rows can hold.
constexpr uint64_t kPngSourceCap = 16 << 20;

// How many rows a picture of these ANSI bytes can have at most: the cursor
// followed through line ends, wraps at column 80 and every cursor movement,
// never less than the renderer reaches.
uint64_t AnsiRowsUpperBound(const std::string& ansiBytes);

// Renders ANSI bytes held in memory to a PNG file, 8 x 16 pixels a cell,
// giving the reason when it is not Written. The picture is made whole in
// memory and checked before any byte is written; it goes to an exclusive
// temporary beside pngFile, renamed over it once written and flushed, so a
// failure of any kind leaves the old picture as it was. A link at pngFile is
// replaced, never written through; a FIFO, device or directory there is
// refused.
PngOutcome RenderAnsiToPng(const std::string& ansiBytes, const std::string& pngFile, std::string* error);

// The same with the renderer taken from the shared library `library`.
PngOutcome RenderAnsiToPngWith(const std::string& library, const std::string& ansiBytes, const std::string& pngFile,
                               std::string* error);

}  // namespace gzt
