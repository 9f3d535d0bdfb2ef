/*
 * One predicate picks the bytes for the refusal list and both strippers, which therefore differ
 * only over line ends.
 */
#include "store/control_bytes.h"

namespace gzt {

bool IsNonTextControlByte(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

const std::string& NonTextControlBytes() {
  static const std::string bytes = [] {
    std::string b;
    // An int, because an unsigned char would wrap before reaching 0x100 and loop forever.
    for (int c = 0; c < 0x100; ++c)
      if (IsNonTextControlByte(static_cast<unsigned char>(c))) b += static_cast<char>(c);
    return b;
  }();
  return bytes;
}

size_t StripNonTextControlBytes(std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t removed = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Skips the LF already written with its CR: "a\rb\r\n" becomes "a\r\nb\r\n", 0 removed.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n' || !IsNonTextControlByte(static_cast<unsigned char>(c))) {
      out += c;
    } else {
      ++removed;
    }
  }
  text.swap(out);
  return removed;
}

size_t StripNonTextControlBytesFromLine(std::string& line) {
  size_t kept = 0;
  const size_t size = line.size();
  // kept never passes i, so only bytes already read are overwritten.
  for (size_t i = 0; i < size; ++i)
    if (!IsNonTextControlByte(static_cast<unsigned char>(line[i]))) line[kept++] = line[i];
  line.resize(kept);
  return size - kept;
}

}  // namespace gzt
