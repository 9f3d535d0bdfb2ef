/*
 * Pairs a character with the scan code of the PC key that types it, giving one key word. Typed
 * characters are looked up by range in the letter and digit tables, then by search in the
 * punctuation table. Ctrl and Alt letters index the letter table directly, so those two calls need
 * a valid letter.
 */
#include "term/keys.h"

#include <cctype>

namespace gzt {

namespace {
// Scan codes of the letter keys, a to z.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Scan codes of the digit keys 0 to 9 on the main keyboard.
constexpr uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

struct PunctScan {
  char ch;
  uint8_t scan;
};
constexpr PunctScan kPunctScan[] = {
    {' ', 0x39}, {'-', 0x0C}, {'_', 0x0C}, {'=', 0x0D}, {'+', 0x0D}, {'[', 0x1A}, {'{', 0x1A},
    {']', 0x1B}, {'}', 0x1B}, {';', 0x27}, {':', 0x27}, {'\'', 0x28}, {'"', 0x28}, {'`', 0x29},
    {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B}, {',', 0x33}, {'<', 0x33}, {'.', 0x34}, {'>', 0x34},
    {'/', 0x35}, {'?', 0x35}, {'!', 0x02}, {'@', 0x03}, {'#', 0x04}, {'$', 0x05}, {'%', 0x06},
    {'^', 0x07}, {'&', 0x08}, {'*', 0x09}, {'(', 0x0A}, {')', 0x0B}, {'\r', 0x1C}, {'\x1b', 0x01},
    {'\t', 0x0F}, {'\b', 0x0E}, {'\x7f', 0x0E}, {'\n', 0x1C},
};
}  // namespace

uint8_t ScanCodeOfChar(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return kLetterScan[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kLetterScan[ch - 'A'];
  // Control characters 1 to 26 take their letter's key, so 3 gives C's 0x2E; the four left out
  // have entries in kPunctScan.
  if (ch >= 1 && ch <= 26 && ch != '\b' && ch != '\t' && ch != '\n' && ch != '\r')
    return kLetterScan[ch - 1];
  if (ch >= '0' && ch <= '9') return kDigitScan[ch - '0'];
  for (const auto& p : kPunctScan)
    if (static_cast<uint8_t>(p.ch) == ch) return p.scan;
  return 0;
}

KeyWord KeyOfChar(uint8_t ch) { return MakeKey(ScanCodeOfChar(ch), ch); }

KeyWord CtrlKey(char letter) {
  // CtrlKey('h') gives 0x2308, the H key, while KeyOfChar(8) gives 0x0E08, the Backspace key.
  int c = std::toupper(static_cast<unsigned char>(letter));
  return MakeKey(kLetterScan[c - 'A'], static_cast<uint8_t>(c - 'A' + 1));
}

KeyWord AltKey(char c) {
  // Alt digits have scan codes apart from kDigitScan: '1' gives 0x78, '9' 0x80 and '0' 0x81.
  if (c >= '0' && c <= '9') return MakeKey(static_cast<uint8_t>(c == '0' ? 0x81 : 0x78 + (c - '1')), 0);
  int u = std::tolower(static_cast<unsigned char>(c));
  return MakeKey(kLetterScan[u - 'a'], 0);
}

}  // namespace gzt
