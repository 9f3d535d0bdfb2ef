/*
 * Turns a bulletin's ANSI bytes into a web page. The bytes are first listed through the console
 * device on an off-screen display, which leaves rows of character and attribute cells; these rows
 * become spans inside a page with its styles inline. WriteHtmlPage chains both steps and has the
 * whole page in memory before it creates a file. The class names written for each span must match
 * the style rules, which pass the colours on through the custom properties --f and --b.
 */
#include "web/html_page.h"

#include <cerrno>

#include "kit/console.h"
#include "kit/kit.h"
#include "sys/cp437.h"
#include "sys/replacement_file.h"
#include "term/null_terminal.h"

namespace gzt {

namespace {

constexpr TextAttr kStartAttr = 0x07;  // a cleared PC screen: light grey on black

// The VGA text palette, PC colour order.
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// The block elements are drawn as backgrounds, not glyphs: they then fill
// their cells whatever the font, so block rows meet without seams. The
// characters stay in the text.
const char* BlockClass(uint8_t ch) {
  // AppendRow compares these results by address. That works because a given byte always reaches
  // the same return statement and so yields the same literal.
  switch (ch) {
    case 0xDB: return "q";   // █
    case 0xDC: return "qd";  // ▄
    case 0xDD: return "ql";  // ▌
    case 0xDE: return "qr";  // ▐
    case 0xDF: return "qu";  // ▀
    default: return nullptr;
  }
}

// The cells are 0.6 of the font size wide in the fonts named (DejaVu Sans
// Mono 0.602, the others less), so 80 columns take 48.2 font sizes: the size
// is capped to fit the narrowest screen, a phone's included.
constexpr char kStyle[] =
    "html{background:#000}\n"
    "body{margin:0;padding:8px 0}\n"
    ".screen{display:block;width:80ch;margin:0 auto;"
    "font-family:\"DejaVu Sans Mono\",\"Cascadia Mono\",Consolas,\"Lucida Console\",\"Liberation Mono\",Menlo,"
    "\"Courier New\",monospace;font-size:min(16px,calc((100vw - 4px)/48.5));"
    "font-variant-ligatures:none;line-height:1.164;-webkit-text-size-adjust:none;text-size-adjust:none}\n"
    ".r{display:block;height:1.164em;white-space:pre;overflow:hidden}\n"
    ".r span{display:inline-block;height:100%;vertical-align:top;color:var(--f);background-color:var(--b)}\n"
    ".q,.qd,.ql,.qr,.qu{color:transparent!important;background-size:1ch 100%}\n"
    ".q{background-color:var(--f)!important}\n"
    ".qu{background-image:linear-gradient(var(--f) 50%,var(--b) 50%)}\n"
    ".qd{background-image:linear-gradient(var(--b) 50%,var(--f) 50%)}\n"
    ".ql{background-image:linear-gradient(90deg,var(--f) 50%,var(--b) 50%)}\n"
    ".qr{background-image:linear-gradient(90deg,var(--b) 50%,var(--f) 50%)}\n"
    ".k{animation:blink 0.9s step-end infinite}\n"
    ".k.q,.k.qd,.k.ql,.k.qr,.k.qu{animation-name:blink-block}\n"
    "@keyframes blink{50%{color:transparent}}\n"
    "@keyframes blink-block{50%{background:var(--b)}}\n"
    "@media (prefers-reduced-motion:reduce){.k{animation:none!important}}\n";

// Quotes pass through as they are: the output goes only into element content, the title and the
// spans, not into attribute values.
void AppendEscaped(std::string& out, char32_t u) {
  switch (u) {
    case U'&': out += "&amp;"; break;
    case U'<': out += "&lt;"; break;
    case U'>': out += "&gt;"; break;
    default: AppendUtf8(out, u); break;
  }
}

// There are sixteen foregrounds but only eight backgrounds, because bit 7 of an attribute stands
// for blinking and leaves three bits for the background.
std::string Palette() {
  std::string css;
  for (int i = 0; i < 16; ++i) css += ".f" + std::to_string(i) + "{--f:" + kPalette[i] + "}\n";
  for (int i = 0; i < 8; ++i) css += ".b" + std::to_string(i) + "{--b:" + kPalette[i] + "}\n";
  return css;
}

// Joins neighbouring cells into one span as long as both the attribute and the block class stay
// the same. Each run holds at least one cell, so the loop always moves on.
void AppendRow(std::string& out, const CellRow& row) {
  out += "<div class=\"r\">";
  size_t i = 0;
  while (i < row.size()) {
    const TextAttr attr = row[i].attr;
    const char* block = BlockClass(row[i].ch);
    size_t end = i + 1;
    while (end < row.size() && row[end].attr == attr && BlockClass(row[end].ch) == block) ++end;
    // Attribute 0x9E, for example, gives f14 and b1, and its top bit adds k: yellow blinking on
    // blue.
    out += "<span class=\"f" + std::to_string(attr & 0x0F) + " b" + std::to_string((attr >> 4) & 0x07);
    if (attr & 0x80) out += " k";
    if (block) out += std::string(" ") + block;
    out += "\">";
    for (; i < end; ++i) AppendEscaped(out, Cp437ToUnicode(row[i].ch));
    out += "</span>";
  }
  out += "</div>\n";
}

}  // namespace

std::vector<CellRow> ListedRows(const std::string& ansiBytes) {
  NullTerminal terminal;
  NullClock clock;
  Kit kit(terminal, clock);
  kit.screen.Clear(kStartAttr);
  kit.screen.GotoXY(1, 1);
  std::vector<CellRow> rows;
  Console console(kit, kStartAttr);
  // Has to be set before Write, since rows that scroll away during the listing are kept only
  // through this pointer.
  console.scrolledOff = &rows;
  console.Write(ansiBytes);
  // The rows still on the screen follow the scrolled ones, which keeps the list in reading order.
  // Screen positions count from 1, the cells of a row from 0.
  for (int r = 1; r <= kScreenHeight; ++r) {
    CellRow row;
    for (int c = 1; c <= kScreenWidth; ++c) row[static_cast<size_t>(c - 1)] = kit.screen.At(c, r);
    rows.push_back(row);
  }
  // Cuts the untouched rows at the bottom. The count covers the scrolled rows too: with 10
  // scrolled off and the last character on screen row 5, 15 rows remain.
  rows.resize(static_cast<size_t>(console.lastDrawnRow()));
  return rows;
}

std::string HtmlPageBytes(const std::vector<CellRow>& rows, const std::string& title) {
  // Blanks around the name are dropped, so "  Corvalis BBS " gives the title "Corvalis BBS News".
  // An empty or all-blank title leaves no name, and the page is called just "News".
  const size_t from = title.find_first_not_of(' ');
  const std::string name =
      from == std::string::npos ? std::string() : title.substr(from, title.find_last_not_of(' ') - from + 1);
  std::string escapedName;
  // Read as unsigned, so that bytes from 0x80 up stay code page positions instead of turning
  // negative.
  for (unsigned char c : name) AppendEscaped(escapedName, Cp437ToUnicode(c));
  std::string out =
      "<!DOCTYPE html>\n"
      "<html>\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"Gazetron\">\n"
      "<title>";
  out += escapedName.empty() ? "News" : escapedName + " News";
  out += "</title>\n<style>\n";
  out += kStyle;
  out += Palette();
  out += "</style>\n</head>\n<body>\n<main class=\"screen\">\n";
  for (const CellRow& row : rows) AppendRow(out, row);
  out += "</main>\n</body>\n</html>\n";
  return out;
}

PageOutcome WriteHtmlPage(const std::string& ansiBytes, const std::string& title, const std::string& fileName,
                          int* errorNumber) {
  const std::string bytes = HtmlPageBytes(ListedRows(ansiBytes), title);
  ReplacementFile file;
  // errno is picked up straight after the failure, before another call can change it. On success
  // *errorNumber is left as it was.
  if (!file.Create(fileName)) {
    *errorNumber = errno;
    return PageOutcome::CannotCreate;
  }
  file.out.Put(bytes);
  file.Close();
  file.Commit();
  return PageOutcome::Written;
}

}  // namespace gzt
