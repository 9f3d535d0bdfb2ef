#include "editor/host_text.h"

#include "screen/cp437.h"

namespace gzt {

namespace {
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Length of the well-formed UTF-8 sequence at text[i] (2-4), or 0.
size_t SequenceLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;       // no overlong forms
    if (c == 0xED) hi = 0x9F;       // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;       // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return n;
}
}  // namespace

bool LooksLikeUtf8(const std::string& text) {
  bool beyondAscii = false;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = SequenceLength(text, i);
    if (n == 0) return false;
    beyondAscii = true;
    i += n;
  }
  return beyondAscii;
}

std::string HostTextToEditorText(const std::string& text) {
  std::string cp437 = text;
  if (cp437.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
    cp437.erase(0, kByteOrderMark.size());
    cp437 = Utf8ToCp437(cp437);
  } else if (LooksLikeUtf8(cp437)) {
    cp437 = Utf8ToCp437(cp437);
  }
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 16);
  for (size_t i = 0; i < cp437.size(); ++i) {
    if (cp437[i] == '\n' && (i == 0 || cp437[i - 1] != '\r')) out.push_back('\r');
    out.push_back(cp437[i]);
  }
  return out;
}

}  // namespace gzt
