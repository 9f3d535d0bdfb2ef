// BIOS key words: character in the low byte, PC keyboard scan code in the
// high byte. Keys without a character have character 0.
#pragma once
#include <cstdint>

namespace gzt {

using KeyWord = uint16_t;

constexpr uint8_t KeyChar(KeyWord k) { return static_cast<uint8_t>(k & 0xFF); }
constexpr uint8_t KeyScan(KeyWord k) { return static_cast<uint8_t>(k >> 8); }
constexpr KeyWord MakeKey(uint8_t scan, uint8_t ch) { return static_cast<KeyWord>((scan << 8) | ch); }

namespace key {
constexpr KeyWord Enter = 0x1C0D;
constexpr KeyWord CtrlEnter = 0x1C0A;
constexpr KeyWord Esc = 0x011B;
constexpr KeyWord Tab = 0x0F09;
constexpr KeyWord ShiftTab = 0x0F00;
constexpr KeyWord Backspace = 0x0E08;
constexpr KeyWord CtrlBackspace = 0x0E7F;
constexpr KeyWord Space = 0x3920;
constexpr KeyWord CtrlBreak = 0x0000;

constexpr KeyWord F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00;
constexpr KeyWord F6 = 0x4000, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400;
constexpr KeyWord F11 = 0x8500, F12 = 0x8600;
constexpr KeyWord ShiftF1 = 0x5400, CtrlF1 = 0x5E00, AltF1 = 0x6800;
constexpr KeyWord CtrlF2 = 0x5F00, AltF2 = 0x6900;

constexpr KeyWord Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00;
constexpr KeyWord Right = 0x4D00, End = 0x4F00, Down = 0x5000, PgDn = 0x5100;
constexpr KeyWord Ins = 0x5200, Del = 0x5300;
constexpr KeyWord CtrlLeft = 0x7300, CtrlRight = 0x7400, CtrlEnd = 0x7500;
constexpr KeyWord CtrlPgDn = 0x7600, CtrlHome = 0x7700, CtrlPgUp = 0x8400;

constexpr KeyWord AltR = 0x1300;
}  // namespace key

// Scan code of the key that types an ASCII character on a US PC keyboard
// (0 where there is none). Used to give typed characters a full key word.
uint8_t ScanCodeOfChar(uint8_t ch);
// Key word of a typed character: its scan code and the character.
KeyWord KeyOfChar(uint8_t ch);
// Key word of Ctrl plus a letter (a-z or A-Z): character 1-26.
KeyWord CtrlKey(char letter);
// Key word of Alt plus a letter or digit: character 0, the key's scan code.
KeyWord AltKey(char letterOrDigit);

}  // namespace gzt
