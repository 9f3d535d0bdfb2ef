#include "bulletin/png_preview.h"

#ifdef GAZETRON_PNG
#include <ansilove.h>
#include <dlfcn.h>

#include "sys/dynamic_symbol.h"
#endif

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sys/program_exit.h"
#include "sys/replacement_file.h"
#include "sys/safe_open.h"

namespace gzt {

uint64_t AnsiRowsUpperBound(const std::string& bytes) {
  constexpr uint64_t kColumns = 80;
  constexpr uint64_t kNumberMax = 1000000;
  uint64_t row = 0, column = 0, savedRow = 0, savedColumn = 0, maxRow = 0;
  auto forward = [&](uint64_t n) {
    // Wrapping past column 80, as text does; a renderer that stops at the
    // edge instead only reaches fewer rows.
    column += n;
    row += column / kColumns;
    column %= kColumns;
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      ++row;
      column = 0;
    } else if (c == '\r') {
      column = 0;
    } else if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::vector<uint64_t> n(1, 0);
      size_t j = i + 2;
      for (; j < bytes.size(); ++j) {
        const unsigned char p = static_cast<unsigned char>(bytes[j]);
        if (p >= '0' && p <= '9') {
          n.back() = std::min(kNumberMax, n.back() * 10 + (p - '0'));
        } else if (p == ';') {
          n.push_back(0);
        } else if (p < 0x30 || p > 0x3F) {
          break;
        }
      }
      if (j == bytes.size()) break;
      const uint64_t first = std::max<uint64_t>(n[0], 1);
      switch (bytes[j]) {
        case 'A': row -= std::min(row, first); break;
        case 'B': row += first; break;
        case 'C': forward(first); break;
        case 'H':
        case 'f':
          row = first - 1;
          column = 0;
          if (n.size() > 1) forward(std::max<uint64_t>(n[1], 1) - 1);
          break;
        case 's':
          savedRow = row;
          savedColumn = column;
          break;
        case 'u':
          row = savedRow;
          column = savedColumn;
          break;
        default: break;
      }
      i = j;
    } else if (c != 0x1B) {
      forward(1);
    }
    maxRow = std::max(maxRow, row);
  }
  return maxRow + 1;
}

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
  const bool ok = ResolveSymbol(handle, "ansilove_init", &api->init) && ResolveSymbol(handle, "ansilove_ansi", &api->ansi) &&
                  ResolveSymbol(handle, "ansilove_savefile", &api->savefile) &&
                  ResolveSymbol(handle, "ansilove_clean", &api->clean) && ResolveSymbol(handle, "ansilove_error", &api->error);
  if (!ok && error) *error = library + " lacks the functions --png needs (a libansilove older than 1.3?)";
  return ok;
}

// A whole PNG: its signature, and its IEND chunk at the very end.
bool CompletePng(const std::string& png) {
  static const std::string kSignature("\x89PNG\r\n\x1A\n", 8);
  static const std::string kEnd("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
  return png.size() > kSignature.size() + kEnd.size() && png.compare(0, kSignature.size(), kSignature) == 0 &&
         png.compare(png.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
}

void Say(std::string* error, const std::string& text) {
  if (error) *error = text;
}

bool WritePicture(const std::string& png, const std::string& pngFile, std::string* error) {
  if (!CompletePng(png)) {
    Say(error, "the renderer gave no whole PNG picture");
    return false;
  }
  struct stat st{};
  if (::lstat(pngFile.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    Say(error, pngFile + " is " + KindOfFile(st.st_mode) + ", not a plain file: not replaced");
    return false;
  }
  try {
    ReplacementFile file;
    errno = 0;
    if (!file.Create(pngFile)) {
      Say(error, std::string("no file can be made beside it") + (errno ? std::string(": ") + std::strerror(errno) : ""));
      return false;
    }
    file.out.Put(png);
    file.out.Flush();
    if (::fsync(file.out.fd()) != 0 && errno != EINVAL && errno != EROFS)
      StopOnIoError("flushing", pngFile, errno);
    file.Close();
    file.Commit();
  } catch (const ProgramExit& e) {
    Say(error, e.lines.empty() ? "cannot write" : e.lines.front());
    return false;
  }
  return true;
}

}  // namespace

PngOutcome RenderAnsiToPngWith(const std::string& library, const std::string& ansiBytes, const std::string& pngFile,
                               std::string* error) {
  Ansilove lib;
  if (!Load(library, &lib, error)) return PngOutcome::RendererMissing;
  const uint64_t rows = AnsiRowsUpperBound(ansiBytes);
  if (rows > kPngMaxRows) {
    Say(error, "the picture would be up to " + std::to_string(rows) + " rows high, more than the " +
                   std::to_string(kPngMaxRows) + " a picture may have");
    return PngOutcome::Failed;
  }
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
  const bool drawn = lib.ansi(&ctx, &options) == 0;
  std::string png;
  if (drawn && ctx.png.buffer && ctx.png.length > 0)
    png.assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<size_t>(ctx.png.length));
  if (!drawn && error) *error = lib.error(&ctx) ? lib.error(&ctx) : "cannot render";
  // ansilove_clean frees the picture; the source buffer was not mapped by it.
  lib.clean(&ctx);
  std::free(copy);
  if (!drawn) return PngOutcome::Failed;
  return WritePicture(png, pngFile, error) ? PngOutcome::Written : PngOutcome::Failed;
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
