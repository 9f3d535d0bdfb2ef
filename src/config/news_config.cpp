/*
 * Translates the configuration record's small codes: a style code to its name and back through one
 * table, and a slot number to its colour field.
 */
#include "config/news_config.h"

namespace gzt {

namespace {
struct StyleNames {
  const char* inFile;
  const char* display;
};
// The position is the style code, so the order must follow OutputStyle.
constexpr StyleNames kStyleNames[kStyleCount] = {
    {"PRINTERPAPER", "PrinterPaper"}, {"MARQUIS", "Marquis"}, {"NEWSPAPER", "NewsPaper"},
    {"BANNER", "Banner"},             {"DRIVEIN", "DriveIn"}, {"THREEDEE", "ThreeDee"},
    {"SIMPLE", "Simple"},
};
}  // namespace

// A slot outside 1-5 gives textLine2, so the reference returned is valid for every int.
TextAttr& ColorSlot(ColorSet& c, int slot) {
  switch (slot) {
    case 1: return c.border;
    case 2: return c.bbsSysop;
    case 3: return c.dateTime;
    case 4: return c.headline;
    case 5: return c.textLine1;
    default: return c.textLine2;
  }
}

// The cast lets both overloads share one switch; returning a copy keeps the const record
// unwritten.
TextAttr ColorSlot(const ColorSet& c, int slot) { return ColorSlot(const_cast<ColorSet&>(c), slot); }

std::string StyleName(int style) {
  if (style < 0 || style >= kStyleCount) return "";
  return kStyleNames[style].inFile;
}

std::string StyleDisplayName(int style) {
  if (style < 0 || style >= kStyleCount) return "";
  return kStyleNames[style].display;
}

// Text matching no name leaves config.style as it was.
void StyleFromName(const std::string& text, NewsConfig& config) {
  for (int i = 0; i < kStyleCount; ++i)
    if (text == kStyleNames[i].inFile) config.style = static_cast<uint8_t>(i);
}

}  // namespace gzt
