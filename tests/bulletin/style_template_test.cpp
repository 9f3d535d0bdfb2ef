/*
 * Builds StyleTemplates from small configurations and checks what BuildStyleTemplate leaves in
 * them: the ASCII and ANSI halves of the frame, the marquee pieces and the colour codes. The frame
 * fields are walked through kFrameFields, so position i means the same field in both halves and in
 * kWidths. ANSI strings pass through Visible before they are measured or compared. The last test
 * builds twice into one template, because what a second build keeps is part of the contract.
 */
#include "bulletin/style_template.h"

#include <gtest/gtest.h>

#include "bulletin/ansi_color.h"

namespace gzt {
namespace {

NewsConfig Config(uint8_t style, std::string bbs = "Corvalis BBS", std::string sysop = "Ansel Quorry") {
  NewsConfig c;
  c.bbsName = std::move(bbs);
  c.sysopName = std::move(sysop);
  c.style = style;
  return c;
}

// The text of a frame string without its escape sequences.
std::string Visible(const std::string& s) {
  std::string out;
  // On an ESC the inner loop stops at the letter that ends the sequence, and the outer ++i steps
  // over it: in "\x1b[0;44mX" it stops on 'm' and only X is kept. '[' lies between 'A' and 'z', so
  // it is excluded by hand.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\x1b') {
      out += s[i];
      continue;
    }
    while (i < s.size() && !(s[i] >= 'A' && s[i] <= 'z' && s[i] != '[')) ++i;
  }
  return out;
}

// Visible widths of the twelve fields: lines 79, edges 3, headline parts 19.
constexpr size_t kWidths[12] = {79, 79, 79, 79, 3, 3, 79, 19, 19, 79, 79, 79};

TEST(StyleTemplateTest, EveryFieldHasItsWidthAndTheAnsiHalfShowsTheAsciiHalf) {
  for (uint8_t style = 0; style < kStyleCount; ++style) {
    StyleTemplate t;
    BuildStyleTemplate(t, Config(style));
    const bool marquis = style == kMarquis;
    for (size_t i = 0; i < 12; ++i) {
      const std::string& ascii = t.Ascii.*kFrameFields[i];
      const std::string& ansi = t.Ansi.*kFrameFields[i];
      EXPECT_EQ(ascii.find('\x1b'), std::string::npos);
      EXPECT_EQ(ascii.find('?'), std::string::npos) << "a character without a code page 437 form";
      const bool emptyLine = ascii.empty() && (i == 0 || i == 11);  // NewsPaper, Simple
      if (!emptyLine) {
        EXPECT_EQ(ascii.size(), kWidths[i]) << int(style) << " field " << i;
      }
      // Marquis leaves fields 0, 1, 10 and 11 empty in the ANSI half, though their ASCII forms are
      // full lines.
      const bool marqueeRow = marquis && (i < 2 || i > 9);
      if (marqueeRow) {
        EXPECT_EQ(ansi, "") << i;
      } else if (marquis) {
        EXPECT_EQ(Visible(ansi).size(), kWidths[i]) << i;
      } else {
        EXPECT_EQ(Visible(ansi), ascii) << int(style) << " field " << i;
      }
    }
  }
}

TEST(StyleTemplateTest, NamesAreCentredIn73Columns) {
  struct Case {
    uint8_t style;
    std::string bbs, sysop;
    size_t left, right;
    std::string text;
    std::string FrameSet::*field;
  };
  // 73 is the 79-column line less an edge of 3 on each side. An odd space goes to the right: 30
  // letters leave 43, split 21 and 22. Marquis joins both names, 30 + 3 + 25 = 58, leaving 15 as 7
  // and 8.
  const Case cases[] = {
      {kSimple, "", "Ansel Quorry", 36, 37, "", &FrameSet::BbsLine},
      {kSimple, "Corvalis BBS", "", 33, 33, "SYSOP: ", &FrameSet::SysopLine},
      {kSimple, std::string(30, 'B'), "x", 21, 22, std::string(30, 'B'), &FrameSet::BbsLine},
      {kMarquis, std::string(30, 'B'), std::string(25, 'S'), 7, 8,
       std::string(30, 'B') + " - " + std::string(25, 'S'), &FrameSet::SysopLine},
  };
  for (const auto& c : cases) {
    StyleTemplate t;
    BuildStyleTemplate(t, Config(c.style, c.bbs, c.sysop));
    const std::string centre = (t.Ascii.*c.field).substr(3, 73);
    EXPECT_EQ(centre, std::string(c.left, ' ') + c.text + std::string(c.right, ' '));
  }
}

TEST(StyleTemplateTest, MarqueeColoursComeFromTheBorder) {
  NewsConfig c = Config(kMarquis);
  c.colors.border = 0x1E;
  StyleTemplate t;
  BuildStyleTemplate(t, c);
  const std::string n = "\x1b[0;44m\x1b[1;33m", i = "\x1b[0;5;43m\x1b[34m";
  // The inverse swaps the two halves of the attribute. In 0xE1 the top bit is blink, so background
  // 14 comes out as blinking brown (5;43) with blue text (34).
  EXPECT_EQ(MarqueeInverseAttr(0x1E), 0xE1);
  EXPECT_EQ(t.MarqueeNormal, n);
  EXPECT_EQ(t.MarqueeInverse, i);
  EXPECT_EQ(t.MarqueeSideA, i + "\xDB" + n + "\xDB" + i + "\xDB");
  EXPECT_EQ(t.MarqueeSideB, n + "\xDB" + i + "\xDB" + n + "\xDB");
  EXPECT_EQ(BuildMarqueeRun(t, 4, false, c), n + "\xDB" + i + "\xDB" + n + "\xDB" + i + "\xDB");
  EXPECT_EQ(BuildMarqueeRun(t, 0, true, c), "");
}

TEST(StyleTemplateTest, UnknownStyleKeepsTheFramesAndRenewsTheColourCodes) {
  StyleTemplate t;
  BuildStyleTemplate(t, Config(kBanner));
  const FrameSet ansi = t.Ansi, ascii = t.Ascii;
  // Styles run from 0 to 6, so 7 is the first value that names none.
  NewsConfig c = Config(7, "Other", "Names");
  c.colors.border = 0x2A;
  c.colors.textLine2 = 0x81;
  BuildStyleTemplate(t, c);
  for (auto field : kFrameFields) {
    EXPECT_EQ(t.Ansi.*field, ansi.*field);
    EXPECT_EQ(t.Ascii.*field, ascii.*field);
  }
  EXPECT_EQ(t.ColorCodes[kBorderCode], AnsiColorCode(0x2A));
  EXPECT_EQ(t.ColorCodes[kTextLine2Code], AnsiColorCode(0x81));

  StyleTemplate fresh;
  BuildStyleTemplate(fresh, c);
  EXPECT_EQ(fresh.Ansi.TopLine1, "");
  EXPECT_EQ(fresh.Ascii.BbsLine, "");
}

}  // namespace
}  // namespace gzt
