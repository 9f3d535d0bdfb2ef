// Random bytes pasted between the two paste markers, or sent inside a
// terminal's reply string, in random pieces at random times: whatever they
// are, no key but typed text comes of them, and the key typed after them is
// that key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "term/key_parser.h"

namespace {

using gzt::KeyWord;

bool IsText(KeyWord k) {
  if (k == gzt::key::Enter || k == gzt::key::Tab) return true;
  const uint8_t c = gzt::KeyChar(k);
  return c >= 0x20 && c != 0x7F;
}

void Fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  std::abort();
}

// Removes every occurrence of what, even one that a removal brings together.
std::string Without(std::string s, const std::string& what) {
  for (size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool paste = data[0] & 1;
  const uint8_t splitSeed = data[1];
  std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string stream;
  if (paste) {
    stream = "\x1b[200~" + Without(body, "\x1b[201~") + "\x1b[201~";
  } else {
    // The string's own terminators cannot be in it.
    std::string s;
    for (char c : body)
      if (c != '\x1b' && c != '\a') s += c;
    stream = "\x1bP" + s + "\x1b\\";
  }
  stream += "z";
  gzt::KeyParser parser(25);
  std::vector<KeyWord> keys;
  int64_t now = 0;
  unsigned seed = splitSeed;
  for (size_t at = 0; at < stream.size();) {
    seed = seed * 1103515245u + 12345u;
    const size_t piece = 1 + (seed >> 16) % 17;
    parser.Feed(stream.data() + at, std::min(piece, stream.size() - at), now);
    at += piece;
    KeyWord k;
    while (parser.Next(now, &k)) keys.push_back(k);
    // Pieces come closer together than any timeout, as from one write.
    now += (seed >> 8) % 20;
  }
  KeyWord k;
  while (parser.Next(now + 5000, &k)) keys.push_back(k);
  if (keys.empty() || keys.back() != gzt::KeyOfChar('z')) Fail("the key after the bytes was lost");
  keys.pop_back();
  if (!paste && !keys.empty()) Fail("a reply string gave keys");
  for (KeyWord key : keys)
    if (!IsText(key)) Fail("a paste gave a command key");
  return 0;
}
