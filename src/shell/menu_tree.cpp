/*
 * Lays out the whole main menu as two constant tables, one of boxes and one of items, and turns
 * them into a live Menu. BuildMainMenu starts from an empty menu, adds the boxes and then the
 * items, whose links to boxes are written as names in the tables and stored as box numbers. The
 * two setters then adjust that menu in place before a choice is asked for, finding their item by
 * its command key rather than by its place. When the key is not in the menu they change nothing.
 */
#include "shell/menu_tree.h"

#include <cstring>

namespace gzt {

namespace {

// Code page 437 bytes, in the order top left, bottom left, top right, bottom right, horizontal,
// vertical.
constexpr FrameChars kBarFrame{0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};       // ╔ ╚ ╗ ╝ ═ ║
// The upper corners are tees, so a box opened from the bar looks joined to the line it hangs from.
constexpr FrameChars kPullDownFrame{0xCB, 0xC8, 0xCB, 0xBC, 0xCD, 0xBA};  // ╦ ╚ ╦ ╝ ═ ║
constexpr FrameChars kStyleFrame{0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};     // ╒ ╘ ╕ ╛ ═ │

struct BoxRow {
  const char* name;
  bool horizontal;
  int left, top;
  FrameChars frame;
  int width;  // 0: from the items
  const char* header;
};

// A row's place here is its box number, from 0 for the bar to 5 for Color Select. The bar must
// stay first, with News as its first item: start-up takes the first help text from there.
constexpr BoxRow kBoxes[] = {
    {"bar", true, 1, 2, kBarFrame, 78, " Gazetron " GAZETRON_VERSION " "},
    {"News", false, 9, 4, kPullDownFrame, 20, ""},
    {"Rebuild", false, 19, 10, kBarFrame, 0, ""},
    {"Config", false, 21, 4, kPullDownFrame, 17, ""},
    {"Output Style", false, 26, 6, kStyleFrame, 0, ""},
    {"Color Select", false, 10, 5, kBarFrame, 22, "Color Select"},
};

struct ItemRow {
  const char* box;
  const char* text;
  // Columns along the bar (8, 20, 66), but rows in the vertical boxes, from 1 down.
  int position;
  // Counts from 1, blanks included: 2 in " News " is the N, and 7 in "View ASCII" is the S, as
  // "View ANSI" has the V.
  int hotKeyIndex;
  // Must be unique in the table, because FindItem stops at the first match.
  uint32_t key;
  const char* help;
  const char* opens;  // name of the box the item opens, or nullptr
};

constexpr const char* kRebuildHelp = "(Re)Build the ANSI and ASCII Gazetron output files";
constexpr const char* kRebuildHelpOutOfDate =
    "(Re)Build the ANSI and ASCII Gazetron output files: they are OUT OF DATE";

// The Output Style items by style code.
constexpr uint32_t kStyleItemKeys[] = {kCmdPrinterPaper, kCmdMarquis, kCmdNewsPaper, kCmdBanner,
                                       kCmdDriveIn,      kCmdThreeDee, kCmdSimple};

// In the order the items are added; a box's items follow the item that opens it.
constexpr ItemRow kItems[] = {
    {"bar", " News ", 8, 2, kCmdNews, "Gazetron Menu", "News"},
    {"News", "Add New Message", 1, 1, kCmdAddMessage, "Add a new message to the Gazetron ", nullptr},
    {"News", "Edit", 2, 1, kCmdEdit, "Edit a message already in the Gazetron (select by HeadLine)", nullptr},
    {"News", "Delete", 3, 1, kCmdDelete, "Delete an existing message from the Gazetron (select by HeadLine)",
     nullptr},
    {"News", "Import Text", 4, 1, kCmdImportText, "Read a text file from disk into a new Gazetron message",
     nullptr},
    {"News", "Rebuild Output", 5, 1, kCmdRebuildBox, kRebuildHelp, "Rebuild"},
    {"Rebuild", "Center Text", 1, 1, kCmdCenterText, "Center the message text in the Gazetron output files",
     nullptr},
    {"Rebuild", "Left Justify", 2, 1, kCmdLeftJustify,
     "Left Justify the message text in the Gazetron output files", nullptr},
    {"News", "View ANSI", 6, 1, kCmdViewAnsi, "View the current ANSI Gazetron file", nullptr},
    {"News", "View ASCII", 7, 7, kCmdViewAscii, "View the current ASCII Gazetron file", nullptr},
    {"bar", " Config ", 20, 2, kCmdConfig, "Configure/Setup Gazetron Options", "Config"},
    {"Config", "Output Style", 1, 1, kCmdOutputStyleBox, "Select Gazetron output style", "Output Style"},
    {"Output Style", "PrinterPaper", 1, 1, kCmdPrinterPaper, "Select PrinterPaper output style", nullptr},
    {"Output Style", "Marquis", 2, 1, kCmdMarquis, "Select Marquis output style", nullptr},
    {"Output Style", "NewsPaper", 3, 1, kCmdNewsPaper, "Select NewsPaper output style", nullptr},
    {"Output Style", "Banner", 4, 1, kCmdBanner, "Select Banner output style", nullptr},
    {"Output Style", "DriveIn", 5, 1, kCmdDriveIn, "Select DriveIn output style", nullptr},
    {"Output Style", "ThreeDee", 6, 1, kCmdThreeDee, "Select ThreeDee output style", nullptr},
    {"Output Style", "Simple", 7, 1, kCmdSimple, "Select Simple output style", nullptr},
    {"Config", "Setup", 2, 1, kCmdSetup, "Setup up Path/File/BBS/Sysop names and codes for Gazetron to use",
     nullptr},
    {"Config", "ANSI Colors", 3, 1, kCmdColorBox, "Change default ANSI colors used in the Gazetron ANSI file",
     "Color Select"},
    {"Color Select", "Border Color", 1, 1, kCmdBorderColor, "Select the color for the border", nullptr},
    {"Color Select", "Sysop/BBS Line", 2, 1, kCmdBbsSysopColor, "Select the color for the Sysop - BBS info line",
     nullptr},
    {"Color Select", "Date/Time Line", 3, 1, kCmdDateTimeColor,
     "Select the color for the \"Created on:\" - Message # Line", nullptr},
    {"Color Select", "HeadLine", 4, 1, kCmdHeadlineColor, "Select the color for the HeadLine Line", nullptr},
    {"Color Select", "1-Line Color", 5, 1, kCmdLine1Color, "Select the first color to be alternated in the message",
     nullptr},
    {"Color Select", "2-Line Color", 6, 1, kCmdLine2Color,
     "Select the second color to be alternated in the message", nullptr},
    {"bar", " Exit ", 66, 2, kCmdExit, "Exit Gazetron", nullptr},
};

// Names must match exactly. The -1 for an unknown name is also what marks an item that opens no
// box.
int BoxIndex(const char* name) {
  for (size_t i = 0; i < sizeof kBoxes / sizeof kBoxes[0]; ++i)
    if (std::strcmp(kBoxes[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

void BuildMainMenu(Menu& menu) {
  // Building again therefore doubles nothing. It also drops the beforeHelp hook, which PrepareMenu
  // sets again when it finds none.
  menu = Menu{};
  menu.colors = MenuColors{0x13, 0x4F, 0x1F, 0x74, 0x1E, 0x0E, 0x19, 0x39};
  // Commands ask their questions on this row too; the bar starts on row 2 to leave it free.
  menu.helpRow = 1;
  menu.shadow = true;
  for (const BoxRow& b : kBoxes) {
    MenuBox box;
    box.horizontal = b.horizontal;
    box.left = b.left;
    box.top = b.top;
    box.frame = b.frame;
    box.width = b.width;
    box.header = b.header;
    AddMenuBox(menu, box);
  }
  for (const ItemRow& r : kItems) {
    MenuItem it;
    it.text = r.text;
    it.position = r.position;
    it.hotKeyIndex = r.hotKeyIndex;
    it.key = r.key;
    it.help = r.help;
    // "Color Select" becomes 5, for example, and a plain command such as Edit gets -1.
    it.submenu = r.opens ? BoxIndex(r.opens) : -1;
    AddMenuItem(menu, BoxIndex(r.box), it);
  }
  ResetMenuHighlights(menu);
}

namespace {
// The box holding the item with the key, and the item's place in it.
bool FindItem(Menu& menu, uint32_t key, int& box, int& item) {
  for (size_t b = 0; b < menu.boxes.size(); ++b)
    for (size_t i = 0; i < menu.boxes[b].items.size(); ++i)
      if (menu.boxes[b].items[i].key == key) {
        box = static_cast<int>(b);
        item = static_cast<int>(i);
        return true;
      }
  // Here box and item still hold what the caller put in them.
  return false;
}
}  // namespace

// Sets one text or the other on every call, so the warning goes away again after a rebuild.
void SetRebuildHelp(Menu& menu, bool outOfDate) {
  int box = 0, item = 0;
  if (FindItem(menu, kCmdRebuildBox, box, item))
    menu.boxes[static_cast<size_t>(box)].items[static_cast<size_t>(item)].help =
        outOfDate ? kRebuildHelpOutOfDate : kRebuildHelp;
}

void HighlightStyle(Menu& menu, int style) {
  // The code indexes the key table below, so it is checked first.
  if (style < 0 || style >= static_cast<int>(sizeof kStyleItemKeys / sizeof kStyleItemKeys[0])) return;
  int box = 0, item = 0;
  if (!FindItem(menu, kStyleItemKeys[style], box, item)) return;
  // While the box is open the highlight belongs to the Sysop, and moving it would pull it off the
  // item just used.
  for (int open : menu.open)
    if (open == box) return;
  // Style 4, for example, gives kCmdDriveIn, the fifth item of its box, so the highlight becomes
  // 4.
  menu.boxes[static_cast<size_t>(box)].highlighted = item;
}

}  // namespace gzt
