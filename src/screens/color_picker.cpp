#include "screens/color_picker.h"

#include "bulletin/style_template.h"
#include "sys/cp437.h"
#include "kit/popups.h"

namespace gzt {

namespace {

constexpr uint8_t kGridChar = 4;       // ♦
constexpr uint8_t kCursorChar = 8;     // ◘
constexpr uint8_t kStartChar = 254;    // ■
constexpr uint8_t kMarquisChar = 219;  // █
constexpr TextAttr kInstructionAttr = 0x1E;
constexpr TextAttr kPickerWindowAttr = 0x13;

// The sample's text rows (inner row, slot whose colour they take), from column 24.
struct SampleRow {
  int row;
  int slot;
  const char* text;  // UTF-8 here, code page 437 on screen
};
constexpr SampleRow kSampleRows[] = {
    {4, 2, "        BBS/Sysop Name Here        "},
    {5, 3, "     10/12/1991 at 12:01:01 am     "},
    {6, 4, "   ╔════════════════════════════╗  "},
    {7, 4, "   ║  HeadLine News Extra !!!   ║  "},
    {8, 4, "   ╚════════════════════════════╝  "},
    {9, 5, "    This is the first text line    "},
    {10, 6, "      This is the second line      "},
};
constexpr int kSampleCol = 24;

struct Instruction {
  int row, col;
  const char* text;
};
constexpr Instruction kInstructions[] = {
    {14, 19, "<═══                               "},
    {15, 20, " Use the cursor keys to move to the"},
    {16, 20, " color you want, Press <Enter> to select"},
};

// Grid steps of the keys, by the code the loop reads (the character, or the
// scan code of a key without one); no wrapping at the edges.
struct Step {
  uint8_t code;
  int dCol, dRow;
};
constexpr Step kSteps[] = {
    {0x4B, -1, 0},  {0x4D, +1, 0},  {0x48, 0, -1},  {0x50, 0, +1},  // Left Right Up Down
    {0x47, -1, -1}, {0x49, +1, -1}, {0x4F, -1, +1}, {0x51, +1, +1}, // Home PgUp End PgDn
};

constexpr uint8_t kEnterCode = 13, kEscCode = 27, kSpaceCode = 32;

void PutCell(Kit& kit, int col, int row, uint8_t ch, TextAttr attr) {
  kit.WindowWrite(col, row, std::string(1, static_cast<char>(ch)), attr);
}

void DrawGridCell(Kit& kit, int fg, int bg, uint8_t ch) {
  PutCell(kit, fg + 1, bg + 1, ch, static_cast<TextAttr>((bg << 4) + fg));
}

// The second Marquis colour: foreground and background swapped (three bits
// each), blinking.
TextAttr MarquisPartner(TextAttr c) {
  return static_cast<TextAttr>(((c & 0x07) << 4) | ((c >> 4) & 0x07) | 0x80);
}

// The chequered frame of Marquis, or the asterisks of a style without frame strings.
void DrawPatternBorder(Kit& kit, bool marquis, TextAttr c) {
  const uint8_t ch = marquis ? kMarquisChar : '*';
  const TextAttr c1 = c, c2 = marquis ? MarquisPartner(c) : c;
  for (int col = 21; col <= 61; ++col) {
    const bool odd = col % 2 == 1;
    for (int row : {2, 12}) PutCell(kit, col, row, ch, odd ? c1 : c2);
    for (int row : {3, 11}) PutCell(kit, col, row, ch, odd ? c2 : c1);
  }
  for (int row = 4; row <= 10; ++row) {
    const bool even = row % 2 == 0;
    for (int col : {21, 23, 59, 61}) PutCell(kit, col, row, ch, even ? c1 : c2);
    for (int col : {22, 60}) PutCell(kit, col, row, ch, even ? c2 : c1);
  }
}

constexpr int kSampleWidth = 41;  // columns 21-61

// A 79-column frame line in the sample's 41 columns: its first 21 and its last
// 20 characters, so both ends show as in the bulletin.
std::string Miniature(const std::string& line) {
  if (line.size() <= static_cast<size_t>(kSampleWidth)) return line;
  return line.substr(0, 21) + line.substr(line.size() - 20);
}

// A frame line across the sample; a style without that line leaves the
// window's own colour there.
void DrawFrameLine(Kit& kit, int row, const std::string& line, TextAttr c) {
  std::string mini = Miniature(line);
  const TextAttr attr = mini.empty() ? kPickerWindowAttr : c;
  mini.resize(kSampleWidth, ' ');
  kit.WindowWrite(21, row, mini, attr);
}

void DrawEdges(Kit& kit, int row, const std::string& left, const std::string& right, TextAttr c) {
  kit.WindowWrite(21, row, left.substr(0, 3), c);
  kit.WindowWrite(59, row, right.size() >= 3 ? right.substr(right.size() - 3) : right, c);
}

// The sample's frame in the configured style's characters (its ASCII half,
// which has the same visible characters as the ANSI file), in colour c.
void DrawBorder(Kit& kit, const NewsConfig& config, TextAttr c) {
  if (config.style == kMarquis || config.style >= kStyleCount) {
    DrawPatternBorder(kit, config.style == kMarquis, c);
    return;
  }
  StyleTemplate tpl;
  BuildStyleTemplate(tpl, config);
  const FrameSet& f = tpl.Ascii;
  DrawFrameLine(kit, 2, f.TopLine1, c);
  DrawFrameLine(kit, 3, f.TopLine2, c);
  DrawEdges(kit, 4, f.BbsLine, f.BbsLine, c);
  DrawEdges(kit, 5, f.TextLeft, f.TextRight, c);
  DrawEdges(kit, 6, f.HeadTop, f.HeadTop, c);
  DrawEdges(kit, 7, f.HeadLeft, f.HeadRight, c);
  DrawEdges(kit, 8, f.HeadBottom, f.HeadBottom, c);
  DrawEdges(kit, 9, f.TextLeft, f.TextRight, c);
  DrawEdges(kit, 10, f.TextLeft, f.TextRight, c);
  DrawFrameLine(kit, 11, f.BottomLine1, c);
  DrawFrameLine(kit, 12, f.BottomLine2, c);
}

void DrawSampleRows(Kit& kit, int slot, TextAttr attr) {
  for (const auto& r : kSampleRows)
    if (r.slot == slot) kit.WindowWrite(kSampleCol, r.row, Utf8ToCp437(r.text), attr);
}

void DrawSample(Kit& kit, const NewsConfig& atEntry, int slotNumber, TextAttr candidate) {
  DrawBorder(kit, atEntry, atEntry.colors.border);
  for (int slot = 2; slot <= 6; ++slot) DrawSampleRows(kit, slot, ColorSlot(atEntry.colors, slot));
  for (const auto& in : kInstructions) kit.WindowWrite(in.col, in.row, Utf8ToCp437(in.text), kInstructionAttr);
  if (slotNumber == 1) DrawBorder(kit, atEntry, candidate);
  else DrawSampleRows(kit, slotNumber, candidate);
}

}  // namespace

WindowSpec ColorPickerWindow(int x, int y, const std::string& title) {
  return PopupWindow(x - 42, y - 3, x + 23, y + 14, title);
}

TextAttr PickColor(Kit& kit, int x, int y, TextAttr current, const NewsConfig& config, int slotNumber,
                   const std::string& title) {
  TextAttr slot = current;
  const NewsConfig atEntry = config;
  kit.frame = kDoubleFrame;
  if (!kit.OpenWindow(ColorPickerWindow(x, y, title))) return current;

  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg) DrawGridCell(kit, fg, bg, kGridChar);

  const TextAttr startValue = slot;
  const int startFg = startValue & 0x0F, startBg = startValue >> 4;
  int fg = startFg, bg = startBg;
  const Window& w = kit.TopWindow();
  for (;;) {
    slot = static_cast<TextAttr>((bg << 4) + fg);
    DrawGridCell(kit, fg, bg, kCursorChar);
    DrawSample(kit, atEntry, slotNumber, slot);
    kit.screen.GotoXY(w.innerLeft() + fg, w.innerTop() + bg);
    KeyWord k = 0;
    try {
      k = kit.ReadKey();
    } catch (const SessionEnded&) {
      // The session ended under the picker: the slot keeps the old colour,
      // as on Esc.
      kit.CloseWindow();
      throw;
    }
    const uint8_t code = KeyChar(k) != 0 ? KeyChar(k) : KeyScan(k);
    DrawGridCell(kit, fg, bg, fg == startFg && bg == startBg ? kStartChar : kGridChar);
    if (code == kEscCode) {
      fg = startFg;
      bg = startBg;
      slot = startValue;
    } else {
      for (const auto& s : kSteps) {
        if (s.code != code) continue;
        if (fg + s.dCol >= 0 && fg + s.dCol <= 15) fg += s.dCol;
        if (bg + s.dRow >= 0 && bg + s.dRow <= 15) bg += s.dRow;
      }
    }
    if (code == kEnterCode || code == kEscCode || code == kSpaceCode) break;
  }
  kit.CloseWindow();
  return slot;
}

}  // namespace gzt
