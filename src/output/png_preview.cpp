#include "output/png_preview.h"

#include <ansilove.h>

#include <cstdlib>
#include <cstring>

namespace gzt {

bool RenderAnsiToPng(const std::string& ansiBytes, const std::string& pngFile, std::string* error) {
  ansilove_ctx ctx;
  ansilove_options options;
  if (ansilove_init(&ctx, &options) != 0) {
    if (error) *error = "cannot start the ANSI renderer";
    return false;
  }
  // The library takes the bytes as its own buffer: give it a copy it may free.
  auto* copy = static_cast<uint8_t*>(std::malloc(ansiBytes.size() + 1));
  if (!copy) {
    if (error) *error = "out of memory";
    return false;
  }
  std::memcpy(copy, ansiBytes.data(), ansiBytes.size());
  ctx.buffer = copy;
  ctx.length = ansiBytes.size();
  ctx.maplen = 0;
  options.columns = 80;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  options.icecolors = false;  // the blink bit blinks, as on a DOS screen, rather than brightening the background
  bool ok = ansilove_ansi(&ctx, &options) == 0 && ansilove_savefile(&ctx, pngFile.c_str()) == 0;
  if (!ok && error) *error = ansilove_error(&ctx) ? ansilove_error(&ctx) : "cannot render";
  // ansilove_clean frees the picture; the source buffer was not mapped by it.
  ansilove_clean(&ctx);
  std::free(copy);
  return ok;
}

}  // namespace gzt
