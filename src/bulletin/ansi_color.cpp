#include "bulletin/ansi_color.h"

namespace gzt {

namespace {
// ANSI colour digit of PC colours 0-7: black, blue, green, cyan, red,
// magenta, brown, light grey.
constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// Blinking codes reset too ("0;5"), so that every code says the whole colour:
// no intensity, underline or reverse of an earlier code or of the BBS's own
// output shows through.
std::string MakeCode(unsigned a) {
  std::string s = "\x1b[0";
  if (a & 0x80) s += ";5";
  s += ";4";
  s += kAnsiDigit[(a >> 4) & 7];
  s += "m\x1b[";
  if (a & 0x08) s += "1;";
  s += '3';
  s += kAnsiDigit[a & 7];
  s += 'm';
  return s;
}
}  // namespace

const std::array<std::string, 256>& AnsiColorTable() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (unsigned a = 0; a < 256; ++a) t[a] = MakeCode(a);
    return t;
  }();
  return table;
}

const std::string& AnsiColorCode(TextAttr attr) { return AnsiColorTable()[attr]; }

}  // namespace gzt
