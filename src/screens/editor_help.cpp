// The editor's help pages, in the help window over the edit window.
#include "screens/front_end.h"
#include "kit/popups.h"

namespace gzt {

namespace {

// One row of a help page. Pages are drawn over one another in the same window without clearing it,
// so a row must blank out whatever the page before left there.
struct HelpLine {
  // Counted from 1 inside the frame; 19 is the last row the window has. A page may skip a row, as
  // page 1 does with 17, and what stood there then stays.
  int row;
  // 0x1F marks headings, prompts and blank rows, 0x13 the key descriptions. Both have the same
  // blue background, so padding of different widths leaves no visible edge.
  TextAttr attr;
  int length;  // padded with blanks to this many characters
  // A \x escape takes in all hex digits that follow it, so a run of \xCD must be followed by a
  // blank, another escape or the closing quote, not by a digit or a letter from A to F.
  const char* text;
};

// The ═ of the underlines is code page 437 byte 0xCD.
constexpr HelpLine kHelpPage1[] = {
    {1, 0x1F, 56, " The Message Editor offers the following commands..."},
    {2, 0x1F, 71, " The Ctrl-Key is shown using \"^\""},
    {3, 0x1F, 71, " ^-Key or Key Combination  =  Effect"},
    {4, 0x1F, 71, " \xCD\xCD\xCD\xCD\xCD    \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD     \xCD\xCD\xCD\xCD\xCD\xCD"},
    {5, 0x13, 68, "  ^A       ^Left              Cursor word left"},
    {6, 0x13, 68, "  ^C       PgDn               Page down"},
    {7, 0x13, 68, "  ^D       Right              Cursor right"},
    {8, 0x13, 68, "  ^E       Up                 Cursor up"},
    {9, 0x13, 68, "  ^F       ^Right             Cursor word right"},
    {10, 0x13, 68, "  ^G       Del                Delete character"},
    {11, 0x13, 68, "  ^I       Tab                Tab right"},
    {12, 0x13, 68, "  ^M       Enter              New line"},
    {13, 0x13, 68, "  ^S       Left               Cursor left"},
    {14, 0x13, 68, "  ^X       Down               Cursor down one line"},
    {15, 0x13, 68, "  ^R       PgUp               Page up"},
    {16, 0x13, 68, "  ^M       Enter              Start new line"},
    {18, 0x1F, 63, "  Hit any key for more help ..."},
};
// Some rows are narrower than the window, which works only because the text of page 1 beneath them
// is shorter still: row 16 writes 49 characters over a line whose text ends at 44. A longer line
// on page 1 needs a larger length here.
constexpr HelpLine kHelpPage2[] = {
    {1, 0x1F, 69, " ^-Key or Key Combination  =  Effect"},
    {2, 0x1F, 69, " \xCD\xCD\xCD\xCD\xCD    \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD     \xCD\xCD\xCD\xCD\xCD\xCD"},
    {3, 0x13, 68, "  ^QD      End                Cursor to end of line"},
    {4, 0x13, 68, "  ^QS      Home               Cursor to start of line"},
    {5, 0x13, 68, "  ^QE      ^Home              Cursor to top of window"},
    {6, 0x13, 68, "  ^QX      ^End               Cursor to bottom of window"},
    {7, 0x13, 68, "  ^QR      ^PgUp              Cursor to start of message"},
    {8, 0x13, 68, "  ^QC      ^PgDn              Cursor to end of message"},
    {9, 0x1F, 72, ""},
    {10, 0x1F, 72, "  Keys = Effect                    Keys = Effect"},
    {11, 0x1F, 72, " \xCD\xCD\xCD\xCD\xCD   \xCD\xCD\xCD\xCD\xCD\xCD                   \xCD\xCD\xCD\xCD\xCD   \xCD\xCD\xCD\xCD\xCD\xCD"},
    {12, 0x13, 72, "  ^B     Reformat paragraph        ^OI    Toggle auto-indent"},
    {13, 0x13, 72, "  ^W     Scroll up one line        ^P[^?] Insert Ctrl char [^?]"},
    {14, 0x13, 72, "  ^Z     Scroll down one line      Alt-R  Reformat entire message"},
    {15, 0x13, 61, "  ^Y     Delete current line       ^T     Delete word right"},
    {16, 0x13, 49, "  <F2>   Save message              ^QL    Undo"},
    {17, 0x13, 61, "  ^QY    Delete to end of line     ^OW    Toggle word wrap"},
    {18, 0x13, 61, "  Esc    Quit editor"},
    {19, 0x1F, 61, "  Hit any key for more help ..."},
};
// Every row is written in full, so nothing of the page before shows through.
constexpr HelpLine kHelpPage3[] = {
    {1, 0x1F, 70, "  Keys = Effect"},
    {2, 0x1F, 70, " \xCD\xCD\xCD\xCD\xCD   \xCD\xCD\xCD\xCD\xCD\xCD"},
    {3, 0x13, 70, "  ^KB    Mark the start of a block"},
    {4, 0x13, 70, "  ^KK    Mark the end of a block"},
    {5, 0x13, 70, "  ^KC    Copy the block to the cursor"},
    {6, 0x13, 70, "  ^KV    Move the block to the cursor"},
    {7, 0x13, 70, "  ^KY    Delete the block"},
    {8, 0x13, 70, "  ^KH    Hide or show the block"},
    {9, 0x13, 70, "  ^QB    Cursor to the start of the block   ^QK  to its end"},
    {10, 0x13, 70, "  ^KW    Write the block to a file"},
    {11, 0x13, 70, "  ^KR    Read a file in at the cursor (it becomes the block)"},
    {12, 0x13, 70, "  ^QF    Find text"},
    {13, 0x13, 70, "  ^QA    Find and replace: Y, N, A(ll) or Q at each hit"},
    {14, 0x13, 70, "  ^L     Find or replace again"},
    {15, 0x1F, 70, "  Find options, typed after the text:"},
    {16, 0x13, 70, "  U ignore case   B backwards   W whole words"},
    {17, 0x13, 70, "  G whole message (from its start or end)   N replace without asking"},
    {18, 0x1F, 70, ""},
    {19, 0x1F, 70, "  Hit any key for more help ..."},
};
// The rows with empty text are needed: 11, 15 and 17 wipe lines of page 3 that would otherwise
// stand among these.
constexpr HelpLine kHelpPage4[] = {
    {1, 0x1F, 70, "  Keys = Effect"},
    {2, 0x1F, 70, " \xCD\xCD\xCD\xCD\xCD   \xCD\xCD\xCD\xCD\xCD\xCD"},
    {3, 0x13, 70, "  ^U     Undo the last change, again and again"},
    {4, 0x13, 70, "  ^^     Redo what ^U took back (Ctrl-6 on most keyboards)"},
    {5, 0x13, 70, "  ^N     Split the line at the cursor, which stays"},
    {6, 0x13, 70, "  ^QDel  Delete from the start of the line to the cursor"},
    {7, 0x13, 70, "  ^G Del At the end of a line: join the next line to it"},
    {8, 0x13, 70, "  ^K0-9  Set place marker 0 to 9"},
    {9, 0x13, 70, "  ^Q0-9  Cursor to place marker 0 to 9"},
    {10, 0x13, 70, "  ^KD    Save message and leave, as ^KX"},
    {11, 0x1F, 70, ""},
    {12, 0x13, 70, "  With word wrap on, a paragraph flows again as you type, delete,"},
    {13, 0x13, 70, "  replace or move blocks; it ends at an empty or an indented line."},
    {14, 0x13, 70, "  A line ended with Enter keeps its end. ^B reformats a paragraph."},
    {15, 0x1F, 70, ""},
    {16, 0x13, 70, "  The status line shows a pending ^K, ^Q or ^O, Ins or Ovr, and Wrap."},
    {17, 0x1F, 70, ""},
    {18, 0x1F, 70, ""},
    {19, 0x1F, 70, "  Hit any key to return to Editor ..."},
};

// Taking the page as an array reference lets the compiler supply its size, so pages may differ in
// their number of rows (17 on the first, 19 on the others) with no count to maintain.
template <size_t N>
void WritePage(Kit& kit, const HelpLine (&page)[N]) {
  for (const HelpLine& l : page) {
    std::string text = l.text;
    // Pads a short text but would also cut one longer than its length, so a reworded line must
    // still fit: an empty text with length 70 becomes 70 blanks.
    text.resize(static_cast<size_t>(l.length), ' ');
    kit.WindowWrite(1, l.row, text, l.attr);  // cut at the 70th column
  }
}

}  // namespace

// Three waits separate four pages. The last page is left standing without a wait, and
// EditMessageText then waits for the key and closes the window, which it must do only after a true
// result.
bool ShowEditorHelp(Kit& kit) {
  // Its bottom frame line stands on the terminal's bottom row, one row
  // higher on a terminal of 24 rows.
  const int bottom = kit.BottomRow();
  // 21 rows and 72 columns with the frame, so 19 rows of 70 characters inside, just what the
  // fullest pages use. With a bottom row of 25 the window spans rows 5 to 25, with 24 rows 4 to
  // 24.
  if (!kit.OpenWindow(PopupWindow(5, bottom - 20, 76, bottom, " Editor Help "))) return false;
  WritePage(kit, kHelpPage1);
  WaitKey(kit);
  WritePage(kit, kHelpPage2);
  WaitKey(kit);
  // Pages 3 and 4 fill all 19 rows at the full 70 columns, so they can follow any page; pages 1
  // and 2 cannot, and reordering the calls could leave old text showing.
  WritePage(kit, kHelpPage3);
  WaitKey(kit);
  WritePage(kit, kHelpPage4);
  return true;
}

}  // namespace gzt
