#include "bulletin/utf8_copy.h"

#include "sys/cp437.h"

namespace gzt {

namespace {
template <typename KeepRaw>
void Append(std::string& out, const std::string& cp437, KeepRaw keepRaw) {
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) out.push_back(c);
    else if (keepRaw(b)) out.push_back(c);
    else AppendUtf8(out, Cp437ToUnicode(b));
  }
}
}  // namespace

void AppendFrameUtf8(std::string& out, const std::string& cp437) {
  Append(out, cp437, [](unsigned char b) { return b == 0x1B || b == '\r' || b == '\n'; });
}

void AppendTextUtf8(std::string& out, const std::string& cp437) {
  // NUL has no glyph and is kept as it is, so the copy still reads back.
  Append(out, cp437, [](unsigned char b) { return b == 0x00; });
}

void AppendCodeUtf8(std::string& out, const std::string& cp437) {
  Append(out, cp437, [](unsigned char b) { return b < 0x20 || b == 0x7F; });
}

}  // namespace gzt
