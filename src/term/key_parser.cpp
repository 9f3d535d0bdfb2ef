#include "term/key_parser.h"

#include <cstdlib>
#include <cstring>

#include "sys/cp437.h"

namespace gzt {

namespace {

constexpr char kEsc = '\x1b';
constexpr const char* kPasteEnd = "\x1b[201~";

// Scan codes of one key plain, with Shift, Ctrl and Alt (a PC keyboard gives
// the plain code for the shifted grey keys).
struct ModScan {
  uint8_t plain, shift, ctrl, alt;
};

constexpr ModScan kUp{0x48, 0x48, 0x8D, 0x98}, kDown{0x50, 0x50, 0x91, 0xA0};
constexpr ModScan kRight{0x4D, 0x4D, 0x74, 0x9D}, kLeft{0x4B, 0x4B, 0x73, 0x9B};
constexpr ModScan kHome{0x47, 0x47, 0x77, 0x97}, kEnd{0x4F, 0x4F, 0x75, 0x9F};
constexpr ModScan kIns{0x52, 0x52, 0x92, 0xA2}, kDel{0x53, 0x53, 0x93, 0xA3};
constexpr ModScan kPgUp{0x49, 0x49, 0x84, 0x99}, kPgDn{0x51, 0x51, 0x76, 0xA1};
constexpr ModScan kF[12] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};

// Keys named by the final byte of ESC [ ... or ESC O ... (xterm, VT).
struct FinalKey {
  char final;
  ModScan scan;
};
constexpr FinalKey kByFinal[] = {
    {'A', kUp},    {'B', kDown},  {'C', kRight}, {'D', kLeft}, {'H', kHome},
    {'F', kEnd},   {'P', kF[0]},  {'Q', kF[1]},  {'R', kF[2]}, {'S', kF[3]},
};

// Keys named by the number of ESC [ n ~ (VT220, xterm, rxvt, the Linux console).
struct TildeKey {
  int number;
  ModScan scan;
};
constexpr TildeKey kByNumber[] = {
    {1, kHome},   {2, kIns},    {3, kDel},    {4, kEnd},    {5, kPgUp},   {6, kPgDn},
    {7, kHome},   {8, kEnd},    {11, kF[0]},  {12, kF[1]},  {13, kF[2]},  {14, kF[3]},
    {15, kF[4]},  {17, kF[5]},  {18, kF[6]},  {19, kF[7]},  {20, kF[8]},  {21, kF[9]},
    {23, kF[10]}, {24, kF[11]},
};

// The numeric keypad in application mode (ESC O final) types its characters.
constexpr const char kKeypadFinals[] = "jklmnopqrstuvwxyX";
constexpr const char kKeypadChars[] = "*+,-./0123456789=";

constexpr int kPasteStart = 200;
// A paste whose end marker never comes (a stray start marker, a terminal
// that lost it) ends this long after its last byte, so the keyboard is never
// locked for good.
constexpr int kPasteTimeoutMs = 1000;
// The longest control string (DCS, OSC, APC, PM, SOS) waited for whole; a
// longer one is dropped as far as it came.
constexpr size_t kControlStringMax = 64 * 1024;

// The second bytes of ESC P (DCS), ESC ] (OSC), ESC X (SOS), ESC ^ (PM) and
// ESC _ (APC): a string up to ST (ESC \) or BEL that the terminal sends as a
// reply and no key ever sends.
bool OpensControlString(char c) { return c == 'P' || c == ']' || c == 'X' || c == '^' || c == '_'; }

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4).
KeyWord WithModifier(const ModScan& s, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  uint8_t scan = s.plain;
  if (bits & 2) scan = s.alt;
  else if (bits & 4) scan = s.ctrl;
  else if (bits & 1) scan = s.shift;
  return MakeKey(scan, 0);
}

bool IsParam(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// Parameters of a sequence: numbers separated by ';' (empty ones are 0).
// False when they hold anything else (private markers such as '?' or '<').
bool Numbers(const std::string& params, std::vector<int>* out) {
  out->assign(1, 0);
  for (char c : params) {
    if (c == ';') {
      out->push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& v = out->back();
      if (v < 10000) v = v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

// The key of a complete sequence, or 0 when it names none.
KeyWord MapSequence(char introducer, const std::string& params, const std::string& intermediates, char final,
                    bool* pasteStart) {
  *pasteStart = false;
  std::vector<int> n;
  if (!intermediates.empty() || !Numbers(params, &n)) return 0;
  const int modifier = n.size() >= 2 ? n[1] : 0;
  if (n.size() > 2) return 0;
  if (final == '~' && introducer == '[') {
    if (n[0] == kPasteStart && n.size() == 1) {
      *pasteStart = true;
      return 0;
    }
    for (const auto& k : kByNumber)
      if (k.number == n[0]) return WithModifier(k.scan, modifier);
    return 0;
  }
  // ESC [ A or ESC [ 1 ; 5 A (the first number is 1 or absent); SS3 may carry
  // the modifier alone (ESC O 5 A, older xterm).
  int mod = modifier;
  if (introducer == 'O' && n.size() == 1 && n[0] > 1) mod = n[0];
  else if (n[0] > 1) return 0;
  for (const auto& k : kByFinal)
    if (k.final == final) return WithModifier(k.scan, mod);
  if (final == 'Z' && introducer == '[' && params.empty()) return key::ShiftTab;
  if (introducer == 'O' && params.empty()) {
    if (final == 'M') return key::Enter;
    // rxvt's Ctrl with the arrows.
    if (final == 'a') return MakeKey(kUp.ctrl, 0);
    if (final == 'b') return MakeKey(kDown.ctrl, 0);
    if (final == 'c') return MakeKey(kRight.ctrl, 0);
    if (final == 'd') return MakeKey(kLeft.ctrl, 0);
    if (const char* p = std::strchr(kKeypadFinals, final))
      return KeyOfChar(static_cast<uint8_t>(kKeypadChars[p - kKeypadFinals]));
  }
  return 0;
}

// A typed character's key word, or 0 when the program has no key for it.
KeyWord KeyOfTyped(char32_t c) {
  switch (c) {
    case 0x7F:
    case 0x08: return key::Backspace;
    case '\r': return key::Enter;
    case '\n': return key::CtrlEnter;
    case '\t': return key::Tab;
    case 0: return 0;
    default: break;
  }
  if (c < 0x80) return KeyOfChar(static_cast<uint8_t>(c));
  int b = UnicodeToCp437(c);
  return b < 0 ? 0 : MakeKey(0, static_cast<uint8_t>(b));
}

}  // namespace

KeyParser::KeyParser(int escDelayMs, bool utf8) : escDelayMs_(escDelayMs), utf8_(utf8) {}

int KeyParser::EscDelayFromEnv(const char* value) {
  if (!value || !*value) return 25;
  char* end = nullptr;
  long v = std::strtol(value, &end, 10);
  if (*end != '\0' || v < 0 || v > 10000) return 25;
  return static_cast<int>(v);
}

void KeyParser::AddSequence(const std::string& bytes, KeyWord k) {
  if (bytes.size() < 2 || bytes[0] != kEsc || k == 0) return;
  // The xterm/VT forms keep their meaning whatever a terminfo entry says;
  // only the characters the application keypad types give way to the keys
  // the entry names (its corners ka1, ka3, kc1, kc3 are Home, PgUp, End, PgDn).
  KeyParser generic(escDelayMs_, utf8_);
  generic.Feed(bytes, 0);
  KeyWord g = 0;
  const bool keypadChar = bytes.size() == 3 && bytes[1] == 'O' && std::strchr(kKeypadFinals, bytes[2]);
  if (!keypadChar && generic.Take(false, &g) == Step::Key && generic.buf_.empty()) return;
  for (const auto& kn : known_)
    if (kn.bytes == bytes) return;  // the first form given wins
  known_.push_back({bytes, k});
}

void KeyParser::Feed(const char* data, size_t n, int64_t nowMs) {
  if (n == 0) return;
  if (pasting_ && nowMs - lastByteMs_ >= kPasteTimeoutMs) {
    pasting_ = false;  // the paste had timed out before these bytes came
    pasteCr_ = false;
  }
  buf_.append(data, n);
  lastByteMs_ = nowMs;
}

bool KeyParser::Next(int64_t nowMs, KeyWord* out) {
  const bool timedOut = nowMs - lastByteMs_ >= escDelayMs_;
  if (pasting_ && nowMs - lastByteMs_ >= kPasteTimeoutMs) {
    // No end marker came: what is left is read as typed again.
    pasting_ = false;
    pasteCr_ = false;
  }
  while (!buf_.empty()) {
    switch (Take(timedOut, out)) {
      case Step::Key: return true;
      case Step::Dropped: continue;
      case Step::Wait: return false;
    }
  }
  return false;
}

int KeyParser::TimeoutMs(int64_t nowMs) const {
  // Once the delay has passed, Next has decided all that time decides; what
  // is left (the rest of a paste) waits for bytes.
  if (pasting_) {
    const int64_t left = lastByteMs_ + kPasteTimeoutMs - nowMs;
    if (left > 0 && (buf_.empty() || lastByteMs_ + escDelayMs_ <= nowMs)) return static_cast<int>(left);
  }
  if (buf_.empty()) return -1;
  const int64_t left = lastByteMs_ + escDelayMs_ - nowMs;
  return left <= 0 ? -1 : static_cast<int>(left);
}

KeyParser::Step KeyParser::Take(bool timedOut, KeyWord* out) {
  if (pasting_) return TakePasted(out);
  if (buf_[0] == kEsc) return TakeEscape(timedOut, out);
  return TakePlain(timedOut, out);
}

KeyParser::Step KeyParser::TakeEscape(bool timedOut, KeyWord* out) {
  // The terminal's own forms first, longest match.
  const Known* best = nullptr;
  bool longerPossible = false;
  for (const auto& k : known_) {
    if (buf_.compare(0, k.bytes.size(), k.bytes) == 0) {
      if (!best || k.bytes.size() > best->bytes.size()) best = &k;
    } else if (k.bytes.size() > buf_.size() && k.bytes.compare(0, buf_.size(), buf_) == 0) {
      longerPossible = true;
    }
  }
  if (longerPossible && !timedOut) return Step::Wait;
  if (best) {
    *out = best->key;
    buf_.erase(0, best->bytes.size());
    return Step::Key;
  }
  if (buf_.size() == 1) {
    if (!timedOut) return Step::Wait;
    buf_.erase(0, 1);
    *out = key::Esc;
    return Step::Key;
  }
  const char next = buf_[1];
  if (next == '[' || next == 'O') return TakeSequence(timedOut, out);
  if (OpensControlString(next)) {
    const Step s = TakeControlString(timedOut);
    if (s != Step::Key) return s;
    // Never ended: the keys typed were Esc (or Alt) and what followed.
  }
  // ESC followed by a letter or digit is Alt with it; before anything else
  // it is Esc, and what follows is read on its own.
  const unsigned char c = static_cast<unsigned char>(next);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
    buf_.erase(0, 2);
    *out = AltKey(static_cast<char>(c));
    return Step::Key;
  }
  buf_.erase(0, 1);
  *out = key::Esc;
  return Step::Key;
}

// A terminal's reply string is dropped whole with its terminator. Key means
// it never ended: it is left to be read as keys.
KeyParser::Step KeyParser::TakeControlString(bool timedOut) {
  for (size_t i = 2; i < buf_.size() && i < kControlStringMax; ++i) {
    if (buf_[i] == '\a') {
      buf_.erase(0, i + 1);
      return Step::Dropped;
    }
    if (buf_[i] == kEsc && i + 1 < buf_.size() && buf_[i + 1] == '\\') {
      buf_.erase(0, i + 2);
      return Step::Dropped;
    }
  }
  if (buf_.size() >= kControlStringMax) {
    buf_.erase(0, kControlStringMax);
    return Step::Dropped;
  }
  return timedOut ? Step::Key : Step::Wait;
}

KeyParser::Step KeyParser::TakeSequence(bool timedOut, KeyWord* out) {
  const char introducer = buf_[1];
  size_t i = 2;
  while (i < buf_.size() && IsParam(static_cast<unsigned char>(buf_[i]))) ++i;
  const size_t paramsEnd = i;
  while (i < buf_.size() && IsIntermediate(static_cast<unsigned char>(buf_[i]))) ++i;
  if (i == buf_.size()) {
    if (!timedOut) return Step::Wait;
    // Nothing came after the introducer: the keys typed were Esc and a
    // character (Alt-O, or Esc then '[').
    if (i == 2) {
      if (introducer == 'O') {
        buf_.erase(0, 2);
        *out = AltKey('o');
      } else {
        buf_.erase(0, 1);
        *out = key::Esc;
      }
      return Step::Key;
    }
    buf_.clear();  // a sequence cut off: dropped whole
    return Step::Dropped;
  }
  const unsigned char f = static_cast<unsigned char>(buf_[i]);
  if (!IsFinal(f)) {
    // Not a well-formed sequence: drop what came so far, read on from the
    // byte that broke it.
    buf_.erase(0, i);
    return Step::Dropped;
  }
  const std::string params = buf_.substr(2, paramsEnd - 2);
  const std::string intermediates = buf_.substr(paramsEnd, i - paramsEnd);
  bool pasteStart = false;
  const KeyWord k = MapSequence(introducer, params, intermediates, static_cast<char>(f), &pasteStart);
  buf_.erase(0, i + 1);
  if (pasteStart) {
    pasting_ = true;
    pasteCr_ = false;
    return Step::Dropped;
  }
  if (k == 0) return Step::Dropped;
  *out = k;
  return Step::Key;
}

size_t KeyParser::DecodeChar(bool timedOut, char32_t* ch, bool* valid) const {
  const unsigned char b0 = static_cast<unsigned char>(buf_[0]);
  *valid = true;
  if (b0 < 0x80 || !utf8_) {
    *ch = b0;
    return 1;
  }
  // Well-formed UTF-8 only: no overlong form (E0 80 8D is no Enter), no
  // surrogate, nothing past U+10FFFF.
  size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  }
  if (len == 0) {
    *valid = false;
    return 1;
  }
  char32_t u = b0 & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    if (i >= buf_.size()) {
      if (timedOut) {
        *valid = false;
        return i;
      }
      return 0;
    }
    const unsigned char b = static_cast<unsigned char>(buf_[i]);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) {
      *valid = false;
      return i;
    }
    u = (u << 6) | (b & 0x3F);
  }
  *ch = u;
  return len;
}

KeyParser::Step KeyParser::TakePlain(bool timedOut, KeyWord* out) {
  char32_t ch = 0;
  bool valid = true;
  const size_t used = DecodeChar(timedOut, &ch, &valid);
  if (used == 0) return Step::Wait;
  buf_.erase(0, used);
  if (!valid) return Step::Dropped;
  const KeyWord k = KeyOfTyped(ch);
  if (k == 0) return Step::Dropped;
  *out = k;
  return Step::Key;
}

KeyParser::Step KeyParser::TakePasted(KeyWord* out) {
  // Pasted text is typed: its characters, line ends as Enter; other control
  // bytes are dropped, so a paste can never run a command.
  const size_t endLen = std::strlen(kPasteEnd);
  if (buf_[0] == kEsc) {
    if (buf_.compare(0, endLen, kPasteEnd) == 0) {
      buf_.erase(0, endLen);
      pasting_ = false;
      pasteCr_ = false;
      return Step::Dropped;
    }
    if (buf_.size() < endLen && std::string(kPasteEnd).compare(0, buf_.size(), buf_) == 0) return Step::Wait;
    // Any other sequence in the paste goes whole: no loose letters of it are
    // typed.
    pasteCr_ = false;
    if (buf_.size() == 1) return Step::Wait;
    if (buf_[1] == '[' || buf_[1] == 'O') {
      size_t i = 2;
      while (i < buf_.size() && IsParam(static_cast<unsigned char>(buf_[i]))) ++i;
      while (i < buf_.size() && IsIntermediate(static_cast<unsigned char>(buf_[i]))) ++i;
      if (i == buf_.size()) return Step::Wait;
      buf_.erase(0, IsFinal(static_cast<unsigned char>(buf_[i])) ? i + 1 : i);
      return Step::Dropped;
    }
    buf_.erase(0, 1);
    return Step::Dropped;
  }
  char32_t ch = 0;
  bool valid = true;
  const size_t used = DecodeChar(false, &ch, &valid);
  if (used == 0) return Step::Wait;
  buf_.erase(0, used);
  const bool afterCr = pasteCr_;
  pasteCr_ = false;
  if (!valid) return Step::Dropped;
  if (ch == '\r' || ch == '\n') {
    // CR LF is one line end, however the reads split them.
    if (ch == '\n' && afterCr) return Step::Dropped;
    pasteCr_ = ch == '\r';
    *out = key::Enter;
    return Step::Key;
  }
  if (ch == '\t') {
    *out = key::Tab;
    return Step::Key;
  }
  if (ch < 0x20 || ch == 0x7F) return Step::Dropped;
  const KeyWord k = KeyOfTyped(ch);
  // A glyph whose code page 437 byte is a control character (U+263A is 0x01,
  // ^A) would run the command of that byte.
  if (k == 0 || KeyChar(k) < 0x20 || KeyChar(k) == 0x7F) return Step::Dropped;
  *out = k;
  return Step::Key;
}

}  // namespace gzt
