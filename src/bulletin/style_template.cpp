/*
 * Turns the configured names, style and colours into the finished frame strings of a
 * StyleTemplate, one set with ANSI colour codes and one without. The look of a style is data: a
 * table of twelve pattern rows, which Expand walks character by character, handing each braced
 * item to ItemText. BuildStyleTemplate sets the order: colour codes first, then the marquee runs
 * if the style is Marquis, and the table last, because the items read those strings back from the
 * same template. Only the pattern characters are converted from UTF-8 here; names and colour codes
 * go in as they are.
 */
#include "bulletin/style_template.h"

#include <cstdlib>

#include "bulletin/ansi_color.h"
#include "sys/cp437.h"
#include "sys/centre.h"

namespace gzt {

namespace {

// A frame row is 79 columns: an edge of 3, this text area of 73 and another edge of 3.
constexpr int kCentreWidth = 73;
constexpr char kFullBlock = '\xDB';  // █

// Each frame string is written as its items: literal characters (UTF-8 here,
// stored as code page 437), and items in braces:
//   {border} {bbsSysop} {headline}  the colour codes of those colours
//   {reset}                         ESC "[0m"
//   {SideA} {SideB}                 MarqueeSideA, MarqueeSideB
//   {bbs} {sysop}                   bbsName / the Sysop text centred in 73
//   {P1} {P2} {P3}                  DriveIn's dot patterns
//   {n*s}                           n copies of the characters s
struct FrameRow {
  const char* ansi;
  // Takes no colour items, nor {SideA} or {SideB}, whose text contains colour codes; the Marquis
  // rows spell out their blocks here instead.
  const char* ascii;
};
using StyleTable = std::array<FrameRow, 12>;

// Order of rows: TopLine1, TopLine2, BbsLine, SysopLine, TextLeft, TextRight,
// HeadTop, HeadLeft, HeadRight, HeadBottom, BottomLine1, BottomLine2.
constexpr StyleTable kPrinterPaperFrames = {{
    {"{border}│°|{73*·}|°│", "│°|{73*·}|°│"},
    {"{border}│°|{73* }|°│", "│°|{73* }|°│"},
    {"{border}│°|{bbsSysop}{bbs}{border}|°│", "│°|{bbs}|°│"},
    {"{border}│°|{bbsSysop}{sysop}{border}|°│", "│°|{sysop}|°│"},
    {"{border}│°|", "│°|"},
    {"{border}|°│", "|°│"},
    {"{border}│°|{headline}{73* }{border}|°│", "│°|{73* }|°│"},
    {"{border}│°|{headline}{16* }", "│°|{16* }"},
    {"{headline}{16* }{border}|°│", "{16* }|°│"},
    {"{border}│°|{headline}{73* }{border}|°│", "│°|{73* }|°│"},
    {"{border}│°|{73* }|°│", "│°|{73* }|°│"},
    {"{border}│°|{73*·}|°│", "│°|{73*·}|°│"},
}};

// The ANSI top and bottom lines stay empty: the rebuild draws marquee rows there.
constexpr StyleTable kMarquisFrames = {{
    {"", "{39*█ }█"},
    {"", "{39* █} "},
    {"{SideA}{bbsSysop}{73* }{SideA}", "█ █{73* }█ █"},
    {"{SideB}{bbsSysop}{sysop}{SideB}", " █ {sysop} █ "},
    {"{SideA}", "█ █"},
    {"{SideA}", "█ █"},
    {"{SideB}{headline}{8* }╔{55*═}╗{8* }{SideB}", " █{9* }╔{55*═}╗{9* }█ "},
    {"{SideA}{headline}{8* }║{7* }", "█ █{8* }║{7* }"},
    {"{headline}{7* }║{8* }{SideA}", "{7* }║{8* }█ █"},
    {"{SideB}{headline}{8* }╚{55*═}╝{8* }{SideB}", " █{9* }╚{55*═}╝{9* }█ "},
    {"", "{39* █} "},
    {"", "{39*█ }█"},
}};

// HeadLeft and HeadRight take 19 columns each in every style, which leaves 79 - 38 = 41 for the
// headline. Here the ANSI half counts 3 + 16 and the ASCII half 2 + 17, so a change to one half
// needs the same total in the other.
constexpr StyleTable kNewsPaperFrames = {{
    {"{reset}", ""},
    {"{border} ┌{75*─}┐ ", " ┌{75*─}┐ "},
    {"{border} │ {bbsSysop}{bbs}{border} │ ", " │ {bbs} │ "},
    {"{border} │ {bbsSysop}{sysop}{border} │ ", " │ {sysop} │ "},
    {"{border} │ ", " │ "},
    {"{border} │ ", " │ "},
    {"{border} ├{75*─}┤ ", " ├{75*─}┤ "},
    {"{border} │ {headline}{16* }", " │{17* }"},
    {"{headline}{16* }{border} │ ", "{17* }│ "},
    {"{border} ├{75*─}┤ ", " ├{75*─}┤ "},
    {"{border} └{75*─}┘ ", " └{75*─}┘ "},
    {"{reset}", ""},
}};

// The edges are plain blanks after a reset; only the shaded lines carry the border colour.
constexpr StyleTable kBannerFrames = {{
    {"{border}{79*▒}", "{79*▒}"},
    {"{border}{79*░}", "{79*░}"},
    {"{reset}{3* }{bbsSysop}{bbs}{reset}{3* }", "{3* }{bbs}{3* }"},
    {"{reset}{3* }{bbsSysop}{sysop}{reset}{3* }", "{3* }{sysop}{3* }"},
    {"{reset}{3* }", "{3* }"},
    {"{reset}{3* }", "{3* }"},
    {"{reset}{3* }{headline}{8* }╔{55*═}╗{8* }{reset}{3* }", "{11* }╔{55*═}╗{11* }"},
    {"{reset}{3* }{headline}{8* }║{7* }", "{11* }║{7* }"},
    {"{headline}{7* }║{8* }{reset}{3* }", "{7* }║{11* }"},
    {"{reset}{3* }{headline}{8* }╚{55*═}╝{8* }{reset}{3* }", "{11* }╚{55*═}╝{11* }"},
    {"{border}{79*░}", "{79*░}"},
    {"{border}{79*▒}", "{79*▒}"},
}};

// The edges widen over the BBS and Sysop rows, from "  ▓" to " ▓▒" to "▓▒░", but each stays 3
// columns wide, blanks included, so the text area does not shift.
constexpr StyleTable kDriveInFrames = {{
    {"{border}{P1}", "{P1}"},
    {"{border}{P2}", "{P2}"},
    {"{border}  ▓{bbsSysop}{bbs}{border}▓  ", "  ▓{bbs}▓  "},
    {"{border} ▓▒{bbsSysop}{sysop}{border}▒▓ ", " ▓▒{sysop}▒▓ "},
    {"{border}▓▒░", "▓▒░"},
    {"{border}░▒▓", "░▒▓"},
    {"{border}▓▒░{headline}{73* }{border}░▒▓", "▓▒░{73* }░▒▓"},
    {"{border}▓▒░{headline}{3* }{11*═}╡ ", "▓▒░{3* }{11*═}╡ "},
    {"{headline} ╞{11*═}{3* }{border}░▒▓", " ╞{11*═}{3* }░▒▓"},
    {"{border}▓▒░{headline}{73* }{border}░▒▓", "▓▒░{73* }░▒▓"},
    {"{border}{79*█}", "{79*█}"},
    {"{border}{P3}", "{P3}"},
}};

// The ░ cells draw a shadow two columns right of the text area and one row below it: the text
// fills columns 4-76, the shadow row columns 6-78. That is why the BBS row still ends in ▓▓▓ and
// the shadow starts with the Sysop row.
constexpr StyleTable kThreeDeeFrames = {{
    {"{border}{79*▓}", "{79*▓}"},
    {"{border}{79*▓}", "{79*▓}"},
    {"{border}▓▓▓{bbsSysop}{bbs}{border}▓▓▓", "▓▓▓{bbs}▓▓▓"},
    {"{border}▓▓▓{bbsSysop}{sysop}{border}░░▓", "▓▓▓{sysop}░░▓"},
    {"{border}▓▓▓", "▓▓▓"},
    {"{border}░░▓", "░░▓"},
    {"{border}▓▓▓{headline}{8* }╔{55*═}╗{8* }{border}░░▓", "▓▓▓{8* }╔{55*═}╗{8* }░░▓"},
    {"{border}▓▓▓{headline}{8* }║{7* }", "▓▓▓{8* }║{7* }"},
    {"{headline}{7* }║{8* }{border}░░▓", "{7* }║{8* }░░▓"},
    {"{border}▓▓▓{headline}{8* }╚{55*═}╝{8* }{border}░░▓", "▓▓▓{8* }╚{55*═}╝{8* }░░▓"},
    {"{border}{5*▓}{73*░}▓", "{5*▓}{73*░}▓"},
    {"{border}{79*▓}", "{79*▓}"},
}};

// Blanks after a colour code show its background: the frame is blanks only.
constexpr StyleTable kSimpleFrames = {{
    {"{reset}", ""},
    {"{border}{79* }", "{79* }"},
    {"{border}{3* }{bbsSysop}{bbs}{border}{3* }", "{3* }{bbs}{3* }"},
    {"{border}{3* }{bbsSysop}{sysop}{border}{3* }", "{3* }{sysop}{3* }"},
    {"{border}{3* }", "{3* }"},
    {"{border}{3* }", "{3* }"},
    {"{border}{3* }{headline}{73* }{border}{3* }", "{79* }"},
    {"{border}{3* }{headline}{16* }", "{19* }"},
    {"{headline}{16* }{border}{3* }", "{19* }"},
    {"{border}{3* }{headline}{73* }{border}{3* }", "{79* }"},
    {"{border}{79* }", "{79* }"},
    {"{reset}", ""},
}};

// Indexed by config.style, so the order must follow the style codes.
constexpr const StyleTable* kStyleTables[kStyleCount] = {
    &kPrinterPaperFrames, &kMarquisFrames,  &kNewsPaperFrames, &kBannerFrames,
    &kDriveInFrames,      &kThreeDeeFrames, &kSimpleFrames};

// DriveIn's 79-column dot patterns: the columns that hold "·".
constexpr int kP1[] = {1, 4, 6, 10, 12, 17, 21, 25, 27, 30, 32, 36, 38, 41, 45, 48, 50, 55, 57, 61, 63, 66, 68, 71, 76, 79};
constexpr int kP2[] = {3, 7, 9, 14, 16, 19, 23, 28, 31, 34, 39, 42, 44, 49, 53, 58, 62, 65, 68, 74, 77};
// The columns of kP2 without 3, 16 and 77.
constexpr int kP3[] = {7, 9, 14, 19, 23, 28, 31, 34, 39, 42, 44, 49, 53, 58, 62, 65, 68, 74};

// Columns count from 1, so column 79 is index 78. There is no range check: a column outside 1-79
// in a table would write outside the string.
template <size_t N>
std::string DotPattern(const int (&columns)[N]) {
  std::string s(79, ' ');
  for (int c : columns) s[static_cast<size_t>(c - 1)] = '\xFA';  // ·
  return s;
}

// Refers to the template being filled, so the colour codes and marquee sides must be in place
// before the first Expand. Expanding writes only Ansi and Ascii, which no item reads.
struct ItemValues {
  const StyleTemplate& tpl;
  std::string bbs;    // centred bbsName
  std::string sysop;  // centred Sysop text
};

// The repeat form is tried first, so a named item must not contain '*'.
std::string ItemText(const std::string& item, const ItemValues& v) {
  const size_t star = item.find('*');
  if (star != std::string::npos) {
    const int n = std::atoi(item.substr(0, star).c_str());
    // Converted before repeating: in {55*═} the unit is three UTF-8 bytes but one code page 437
    // byte, giving 55 bytes. A unit may also be several characters, as in {39*█ }, which fills 78
    // columns.
    const std::string unit = Utf8ToCp437(item.substr(star + 1));
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
  }
  if (item == "border") return v.tpl.ColorCodes[kBorderCode];
  if (item == "bbsSysop") return v.tpl.ColorCodes[kBbsSysopCode];
  if (item == "headline") return v.tpl.ColorCodes[kHeadlineCode];
  if (item == "reset") return kAnsiReset;
  if (item == "SideA") return v.tpl.MarqueeSideA;
  if (item == "SideB") return v.tpl.MarqueeSideB;
  if (item == "bbs") return v.bbs;
  if (item == "sysop") return v.sysop;
  if (item == "P1") return DotPattern(kP1);
  if (item == "P2") return DotPattern(kP2);
  if (item == "P3") return DotPattern(kP3);
  return "";  // not reached: every item of the tables is one of the above
}

// Gathers literal bytes until an item or the end and converts them together, since a single byte
// of a multi-byte UTF-8 character cannot be converted alone. Looking for '{' bytewise is sound
// because UTF-8 never uses an ASCII byte inside a longer character.
std::string Expand(const char* pattern, const ItemValues& v) {
  std::string out;
  std::string literal;
  for (const char* p = pattern; *p;) {
    if (*p != '{') {
      literal += *p++;
      continue;
    }
    // The pending literal goes out before the item, or the two would change places in the row.
    out += Utf8ToCp437(literal);
    literal.clear();
    const char* close = p;
    while (*close && *close != '}') ++close;
    out += ItemText(std::string(p + 1, close), v);
    // Steps past the brace; with no closing brace it stays on the terminating NUL, so the loop
    // ends instead of reading on.
    p = *close ? close + 1 : close;
  }
  return out + Utf8ToCp437(literal);
}

}  // namespace

// 128 is the blink bit. The border's own blink and intensity are dropped by the two % 8, so the
// sum is at most 128 + 112 + 7 = 255. Border 30 (yellow on blue) gives 128 + 16 * 6 + 1 = 225.
TextAttr MarqueeInverseAttr(TextAttr border) {
  return static_cast<TextAttr>(128 + 16 * (border % 8) + (border / 16) % 8);
}

// Each block brings its own colour code, and the last one stays in force after the run, so
// whatever follows must set its colour again. A count of 0 gives an empty run but still renews the
// two codes.
std::string BuildMarqueeRun(StyleTemplate& tpl, int count, bool swapped, const NewsConfig& config) {
  tpl.MarqueeNormal = AnsiColorCode(config.colors.border);
  tpl.MarqueeInverse = AnsiColorCode(MarqueeInverseAttr(config.colors.border));
  std::string run;
  for (int i = 0; i < count; ++i) {
    // With swapped true the even positions are inverse, so three blocks come out as I N I; with
    // false they are N I N.
    const bool inverse = (i % 2 == 0) == swapped;
    run += inverse ? tpl.MarqueeInverse : tpl.MarqueeNormal;
    run += kFullBlock;
  }
  return run;
}

void BuildStyleTemplate(StyleTemplate& tpl, const NewsConfig& config) {
  // Done before the style check, so the colour codes are renewed even when the frames are left as
  // they were.
  for (int slot = 1; slot <= 6; ++slot) tpl.ColorCodes[slot - 1] = AnsiColorCode(ColorSlot(config.colors, slot));
  if (config.style >= kStyleCount) return;
  const bool marquis = config.style == kMarquis;
  if (marquis) {
    // Side A and side B are opposites, so rows that alternate between them form a checkerboard.
    // Other styles leave old runs in place, which is harmless to them as only the Marquis table
    // names these items.
    tpl.MarqueeSideA = BuildMarqueeRun(tpl, 3, true, config);
    tpl.MarqueeSideB = BuildMarqueeRun(tpl, 3, false, config);
  }
  // The Marquis table has no {bbs} item and its BBS row is blank, so the Sysop row has to carry
  // both names.
  const std::string sysopText =
      marquis ? config.bbsName + " - " + config.sysopName : "SYSOP: " + config.sysopName;
  const ItemValues values{tpl, Centre(config.bbsName, kCentreWidth), Centre(sysopText, kCentreWidth)};
  const StyleTable& table = *kStyleTables[config.style];
  // Row i goes to field i through the member pointers, so the tables and kFrameFields must keep
  // the same order; a swapped pair would still compile and draw the wrong piece.
  for (size_t i = 0; i < table.size(); ++i) {
    tpl.Ansi.*kFrameFields[i] = Expand(table[i].ansi, values);
    tpl.Ascii.*kFrameFields[i] = Expand(table[i].ascii, values);
  }
}

}  // namespace gzt
