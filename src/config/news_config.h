// The configuration record: names, output files, style, colours and BBS
// control codes.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "sys/text_attr.h"

namespace gzt {

constexpr size_t kBbsNameMax = 30;
constexpr size_t kSysopNameMax = 25;
// What Linux allows within reason: a path and a file name of 255 characters
// (NAME_MAX), the longest line gzt.cnf holds. The Setup fields scroll.
constexpr size_t kOutputPathMax = 255;
constexpr size_t kFileNameMax = 255;
constexpr size_t kControlCodeMax = 40;

// OutputStyle codes.
enum OutputStyle : uint8_t {
  kPrinterPaper = 0,
  kMarquis = 1,
  kNewsPaper = 2,
  kBanner = 3,
  kDriveIn = 4,
  kThreeDee = 5,
  kSimple = 6,
};
constexpr int kStyleCount = 7;

struct ColorSet {
  TextAttr border = 0x04;
  TextAttr bbsSysop = 0x1E;
  TextAttr dateTime = 0x30;
  TextAttr headline = 0x1F;
  TextAttr textLine1 = 0x47;
  TextAttr textLine2 = 0x70;
};

struct NewsConfig {
  std::string bbsName;
  std::string sysopName;
  std::string outputPath;
  std::string ansiFileName;
  std::string asciiFileName;
  uint8_t style = kPrinterPaper;
  ColorSet colors;
  std::array<std::string, 4> controlCodes;  // 0: initial code, 1-3: between messages
  // Rows the BBS shows between two pauses: control codes 1-3 then go only
  // where the next message would not fit the rest of the page. 0: off, the
  // codes go between every two messages.
  int pageLength = 0;
};

// The colour of slot 1-6 (border, bbsSysop, dateTime, headline, textLine1, textLine2).
TextAttr& ColorSlot(ColorSet& colors, int slot);
TextAttr ColorSlot(const ColorSet& colors, int slot);

// A value cut to a field's maximum, as every store into the record does.
inline std::string CutTo(const std::string& s, size_t max) { return s.size() > max ? s.substr(0, max) : s; }

// The upper-case name of a style code 0-6 as written in gzt.cnf.
std::string StyleName(int style);
// The name of a style code 0-6 as menus and notices show it.
std::string StyleDisplayName(int style);
// Sets config.style when the text is exactly one of the seven upper-case names.
void StyleFromName(const std::string& text, NewsConfig& config);

}  // namespace gzt
