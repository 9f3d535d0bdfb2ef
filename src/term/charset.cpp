#include "term/charset.h"

#include <cctype>
#include <cerrno>

#include "sys/cp437.h"

namespace gzt {

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

std::string Normalised(const std::string& codeset) {
  std::string n;
  for (char c : codeset)
    if (std::isalnum(static_cast<unsigned char>(c))) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

// One character in, its bytes in the target charset out; false when the
// charset has no such character.
bool ConvertOne(iconv_t cd, const std::string& in, std::string* out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buf[16];
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return false;
  // A stateful charset's return to its initial shift state.
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  out->assign(buf, static_cast<size_t>(dst - buf));
  return !out->empty();
}

// Bytes a terminal would take as controls are never a glyph.
bool Printable(const std::string& bytes) {
  for (unsigned char b : bytes)
    if (b < 0x20 || b == 0x7F) return false;
  return true;
}

}  // namespace

CharsetKind KindOfCodeset(const std::string& codeset) {
  const std::string n = Normalised(codeset);
  if (n == "UTF8") return CharsetKind::Utf8;
  if (n.empty() || n == "ANSIX341968" || n == "ASCII" || n == "USASCII" || n == "646") return CharsetKind::Ascii;
  return CharsetKind::Other;
}

GlyphTable MakeCharsetGlyphs(const std::string& codeset, const std::string& acsc) {
  const CharsetKind kind = KindOfCodeset(codeset);
  if (kind == CharsetKind::Utf8) return MakeGlyphs(true, acsc);
  GlyphTable g = MakeGlyphs(false, acsc);
  if (kind == CharsetKind::Ascii) return g;
  const iconv_t cd = iconv_open(codeset.c_str(), "UTF-8");
  if (cd == kNoConversion) return g;
  for (int b = 0x80; b < 256; ++b) {
    std::string utf8, bytes;
    AppendUtf8(utf8, Cp437ToUnicode(static_cast<uint8_t>(b)));
    if (ConvertOne(cd, utf8, &bytes) && Printable(bytes)) g[static_cast<size_t>(b)] = Glyph{bytes, false};
  }
  // The PC glyphs of the control codes (☺, ♥, ▲, ...) and ⌂, where the charset has them.
  for (int b = 0x01; b < 0x20; ++b) {
    std::string utf8, bytes;
    AppendUtf8(utf8, Cp437ToUnicode(static_cast<uint8_t>(b)));
    if (ConvertOne(cd, utf8, &bytes) && Printable(bytes)) g[static_cast<size_t>(b)] = Glyph{bytes, false};
  }
  {
    std::string utf8, bytes;
    AppendUtf8(utf8, Cp437ToUnicode(0x7F));
    if (ConvertOne(cd, utf8, &bytes) && Printable(bytes)) g[0x7F] = Glyph{bytes, false};
  }
  iconv_close(cd);
  return g;
}

CharsetInput::CharsetInput(const std::string& codeset) : cd_(iconv_open("UTF-8", codeset.c_str())) {}

CharsetInput::~CharsetInput() {
  if (ok()) iconv_close(cd_);
}

bool CharsetInput::Convert(std::string* out) {
  while (!pending_.empty()) {
    char buf[64];
    char* src = pending_.data();
    size_t srcLeft = pending_.size();
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
    const int err = errno;
    out->append(buf, static_cast<size_t>(dst - buf));
    pending_.erase(0, pending_.size() - srcLeft);
    if (rc != static_cast<size_t>(-1)) return true;
    if (err == E2BIG) continue;
    if (err == EINVAL) return false;  // the rest of the character is still to come
    // No character of the charset: that byte goes, the rest is tried again.
    if (!pending_.empty()) pending_.erase(0, 1);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

std::string CharsetInput::ToUtf8(const char* data, size_t n) {
  std::string out;
  if (!ok()) {
    // An unknown charset: only plain ASCII is sure to mean what it says.
    for (size_t i = 0; i < n; ++i)
      if (static_cast<unsigned char>(data[i]) < 0x80) out += data[i];
    return out;
  }
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(data[i]);
    if (b < 0x80 && pending_.empty()) {
      out += static_cast<char>(b);
      continue;
    }
    pending_ += static_cast<char>(b);
    // A character never needs more than a few bytes; anything longer is noise.
    if (!Convert(&out) && pending_.size() > 8) pending_.clear();
  }
  return out;
}

}  // namespace gzt
