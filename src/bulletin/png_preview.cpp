#include "bulletin/png_preview.h"

#ifdef GAZETRON_PNG
#include <ansilove.h>
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <cstring>

namespace gzt {

#ifdef GAZETRON_PNG

namespace {

// libansilove brings libgd and its image, font and X11 libraries, dozens of
// shared objects: linking it would load them at every start and make a
// headless server install them. So it is opened only when a picture is asked
// for. Its header gives the types (checked by the compiler), dlsym the
// addresses.
struct Ansilove {
  decltype(&ansilove_init) init = nullptr;
  decltype(&ansilove_ansi) ansi = nullptr;
  decltype(&ansilove_savefile) savefile = nullptr;
  decltype(&ansilove_clean) clean = nullptr;
  decltype(&ansilove_error) error = nullptr;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function* out) {
  void* address = ::dlsym(handle, name);
  if (!address) return false;
  static_assert(sizeof address == sizeof *out, "function and data pointers differ in size");
  std::memcpy(out, &address, sizeof *out);
  return true;
}

// The library stays loaded: a job makes one picture and ends, and unloading
// libgd's dependencies early buys nothing.
bool Load(const std::string& library, Ansilove* api, std::string* error) {
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    if (error)
      *error = "--png needs libansilove, which is not installed (Debian package libansilove1): " +
               std::string(why ? why : library);
    return false;
  }
  const bool ok = Resolve(handle, "ansilove_init", &api->init) && Resolve(handle, "ansilove_ansi", &api->ansi) &&
                  Resolve(handle, "ansilove_savefile", &api->savefile) &&
                  Resolve(handle, "ansilove_clean", &api->clean) && Resolve(handle, "ansilove_error", &api->error);
  if (!ok && error) *error = library + " lacks the functions --png needs (a libansilove older than 1.3?)";
  return ok;
}

}  // namespace

PngOutcome RenderAnsiToPngWith(const std::string& library, const std::string& ansiBytes, const std::string& pngFile,
                               std::string* error) {
  Ansilove lib;
  if (!Load(library, &lib, error)) return PngOutcome::RendererMissing;
  ansilove_ctx ctx;
  ansilove_options options;
  if (lib.init(&ctx, &options) != 0) {
    if (error) *error = "cannot start the ANSI renderer";
    return PngOutcome::Failed;
  }
  // The library takes the bytes as its own buffer: give it a copy it may free.
  auto* copy = static_cast<uint8_t*>(std::malloc(ansiBytes.size() + 1));
  if (!copy) {
    if (error) *error = "out of memory";
    return PngOutcome::Failed;
  }
  std::memcpy(copy, ansiBytes.data(), ansiBytes.size());
  ctx.buffer = copy;
  ctx.length = ansiBytes.size();
  ctx.maplen = 0;
  options.columns = 80;
  options.font = ANSILOVE_FONT_CP437;
  options.bits = 8;
  options.icecolors = false;  // the blink bit blinks, as on a DOS screen, rather than brightening the background
  const bool ok = lib.ansi(&ctx, &options) == 0 && lib.savefile(&ctx, pngFile.c_str()) == 0;
  if (!ok && error) *error = lib.error(&ctx) ? lib.error(&ctx) : "cannot render";
  // ansilove_clean frees the picture; the source buffer was not mapped by it.
  lib.clean(&ctx);
  std::free(copy);
  return ok ? PngOutcome::Written : PngOutcome::Failed;
}

PngOutcome RenderAnsiToPng(const std::string& ansiBytes, const std::string& pngFile, std::string* error) {
  return RenderAnsiToPngWith(GAZETRON_ANSILOVE_SONAME, ansiBytes, pngFile, error);
}

#else  // built without libansilove's header

PngOutcome RenderAnsiToPngWith(const std::string&, const std::string&, const std::string&, std::string* error) {
  if (error) *error = "this gazetron was built without --png (GAZETRON_PNG=OFF or libansilove-dev missing)";
  return PngOutcome::RendererMissing;
}

PngOutcome RenderAnsiToPng(const std::string& ansiBytes, const std::string& pngFile, std::string* error) {
  return RenderAnsiToPngWith("", ansiBytes, pngFile, error);
}

#endif

}  // namespace gzt
