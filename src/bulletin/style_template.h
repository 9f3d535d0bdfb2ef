// The frame strings of the seven output styles: one half for the ANSI file,
// with colour codes, and one for the ASCII file with the same visible
// characters and no escape sequences. All characters are code page 437 bytes.
#pragma once
#include <array>
#include <string>

#include "config/news_config.h"

namespace gzt {

struct FrameSet {
  std::string TopLine1;
  std::string TopLine2;
  std::string BbsLine;
  std::string SysopLine;
  std::string TextLeft;
  std::string TextRight;
  std::string HeadTop;
  std::string HeadLeft;
  std::string HeadRight;
  std::string HeadBottom;
  std::string BottomLine1;
  std::string BottomLine2;
};

// The twelve fields in their order, for code that walks all of them.
constexpr std::string FrameSet::*kFrameFields[12] = {
    &FrameSet::TopLine1,  &FrameSet::TopLine2,  &FrameSet::BbsLine,    &FrameSet::SysopLine,
    &FrameSet::TextLeft,  &FrameSet::TextRight, &FrameSet::HeadTop,    &FrameSet::HeadLeft,
    &FrameSet::HeadRight, &FrameSet::HeadBottom, &FrameSet::BottomLine1, &FrameSet::BottomLine2};

// Owned by the output builder for the whole run; every string empty at start.
struct StyleTemplate {
  // The code of each ColorSet colour: border, bbsSysop, dateTime, headline,
  // textLine1, textLine2.
  std::array<std::string, 6> ColorCodes;
  FrameSet Ansi;
  FrameSet Ascii;
  // Marquis only.
  std::string MarqueeNormal;
  std::string MarqueeInverse;
  std::string MarqueeSideA;
  std::string MarqueeSideB;
};

enum ColorCodeIndex { kBorderCode, kBbsSysopCode, kDateTimeCode, kHeadlineCode, kTextLine1Code, kTextLine2Code };

// Fills the template from the configuration's names, style and colours. A
// style code outside 0-6 renews only the colour codes.
void BuildStyleTemplate(StyleTemplate& tpl, const NewsConfig& config);

// count blocks, each after a colour code, alternating {N} and {I} (starting
// with {I} when swapped); sets MarqueeNormal and MarqueeInverse from the
// border colour.
std::string BuildMarqueeRun(StyleTemplate& tpl, int count, bool swapped, const NewsConfig& config);

// The attribute of the blinking marquee blocks: background the border's
// foreground (without intensity), foreground the border's background.
TextAttr MarqueeInverseAttr(TextAttr border);

}  // namespace gzt
