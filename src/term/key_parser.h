// Terminal input bytes -> BIOS key words. Every complete CSI or SS3 sequence
// (ESC [ or ESC O, parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, a
// final byte 0x40-0x7E) is one key: the xterm/VT forms of the cursor and
// editing keys and F1-F12 (with their modifiers) map to key words in both
// cursor modes; any other one is dropped whole. A terminal's reply strings
// (DCS, OSC, APC, PM, SOS, up to ST or BEL) are dropped whole; characters are
// taken only as well-formed UTF-8; a bracketed paste types its text (CR LF
// one Enter) and never a command, and ends a second after its last byte when
// its end marker is lost. Fed bytes and the time they
// arrived, so it needs no terminal and tests drive it directly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "term/keys.h"

namespace gzt {

class KeyParser {
 public:
  // escDelayMs: how long a lone ESC waits for the rest of a sequence.
  // utf8: bytes 0x80 and up are UTF-8 (else each is one Latin-1 character).
  explicit KeyParser(int escDelayMs = 25, bool utf8 = true);

  // A terminal's own form of a key (from terminfo), matched before the
  // generic rules, e.g. the Linux console's ESC [ [ A for F1.
  void AddSequence(const std::string& bytes, KeyWord key);

  // Bytes that arrived at nowMs (any monotonic millisecond clock).
  void Feed(const char* data, size_t n, int64_t nowMs);
  void Feed(const std::string& bytes, int64_t nowMs) { Feed(bytes.data(), bytes.size(), nowMs); }

  // The next complete key. A sequence still incomplete ESCDELAY after its
  // last byte is decided then: a lone ESC is Esc.
  bool Next(int64_t nowMs, KeyWord* out);

  // Milliseconds from nowMs until an incomplete sequence will be decided;
  // -1 when nothing waits on time.
  int TimeoutMs(int64_t nowMs) const;

  // The delay from the ESCDELAY environment value, when set and valid, else
  // the default of 25 ms.
  static int EscDelayFromEnv(const char* value);

 private:
  enum class Step { Key, Dropped, Wait };
  Step Take(bool timedOut, KeyWord* out);
  Step TakeEscape(bool timedOut, KeyWord* out);
  Step TakeSequence(bool timedOut, KeyWord* out);
  Step TakePlain(bool timedOut, KeyWord* out);
  Step TakePasted(KeyWord* out);
  Step TakeControlString(bool timedOut);
  // Decodes one character at the front of the buffer; 0 = incomplete.
  size_t DecodeChar(bool timedOut, char32_t* ch, bool* valid) const;

  struct Known {
    std::string bytes;
    KeyWord key;
  };
  std::vector<Known> known_;
  std::string buf_;
  int64_t lastByteMs_ = 0;
  int escDelayMs_;
  bool utf8_;
  bool pasting_ = false;
  bool pasteCr_ = false;  // the last pasted character was a CR
};

}  // namespace gzt
