// The WordStar keys of the editor, one row each with what it does, as one
// table: text and cursor before, keys, text and cursor after.
#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace gzt::test {
namespace {

//                           1234567890123
const std::string kText = "one two three\n"
                          "four five six\n"
                          "seven eight";

// The letter after the prefix goes in as ordinary typed text, not as a control key: Q('s') is
// Ctrl-Q and then a plain s. A char argument matches this overload exactly, so digits work as
// well, as in Q('3').
Keys Q(char c) { return Ctrl('Q') + T(std::string(1, c)); }
// Block commands and numbered places share this prefix: K('b') and K('k') mark a block's two ends,
// while K('3') sets a place that Q('3') returns to.
Keys K(char c) { return Ctrl('K') + T(std::string(1, c)); }
// For second keys that are key codes rather than characters, such as key::Del and key::Backspace,
// which T could not spell as text.
Keys Q(KeyWord k) { return Ctrl('Q') + Keys{k}; }

// Lines and columns count from 1, and the column after the last character is a valid cursor
// position: "one two three" has 13 characters, so ^Q D on a line of that length ends in column 14.
// Rows that set a place or mark a block and then return to it first move the cursor elsewhere;
// without that, a jump that did nothing would pass too.
TEST_F(CommandTest, WordStarKeys) {
  // Serves as both the text before and the text expected after, so a row of pure movement also
  // fails if its keys change a character.
  const std::string same = kText;
  // Some results need working out. In the ^K V row the marks stand at columns 1 and 5, so the
  // block is "one " with its blank, the character under the end mark staying out. In the ^K 7 row
  // four characters typed at the start of the text shift everything behind them; a place kept as a
  // fixed offset would come back at column 2 instead of 6. ^B joins 13, 13 and 11 characters with
  // two blanks, 39 in all, and leaves the cursor just past them in column 40.
  Check({
      // The cursor diamond and its neighbours.
      {"^S left", same, 1, 5, Ctrl('S'), same, 1, 4},
      {"^D right", same, 1, 5, Ctrl('D'), same, 1, 6},
      {"^E up", same, 2, 5, Ctrl('E'), same, 1, 5},
      {"^X down", same, 1, 5, Ctrl('X'), same, 2, 5},
      {"^A word left", same, 1, 9, Ctrl('A'), same, 1, 5},
      {"^F word right", same, 1, 5, Ctrl('F'), same, 1, 9},
      {"^R page up", same, 3, 2, Ctrl('R'), same, 1, 2},
      {"^C page down", same, 1, 2, Ctrl('C'), same, 3, 2},
      {"^Q S start of line", same, 2, 7, Q('s'), same, 2, 1},
      {"^Q D end of line", same, 2, 2, Q('d'), same, 2, 14},
      {"^Q R start of text", same, 3, 4, Q('r'), same, 1, 1},
      {"^Q C end of text", same, 1, 4, Q('c'), same, 3, 12},
      {"^Q E top of window", same, 3, 4, Q('e'), same, 1, 4},
      {"^Q X bottom of window", same, 1, 4, Q('x'), same, 3, 4},
      // Deleting.
      {"^G deletes the character", same, 1, 1, Ctrl('G'), "ne two three\nfour five six\nseven eight", 1, 1},
      {"^G at the end of a line joins the next", same, 1, 14, Ctrl('G'),
       "one two threefour five six\nseven eight", 1, 14},
      {"Del at the end of a line joins the next", same, 2, 14, {key::Del}, "one two three\nfour five sixseven eight",
       2, 14},
      {"^H deletes to the left", same, 1, 4, Keys{key::Backspace}, "on two three\nfour five six\nseven eight", 1, 3},
      {"^T deletes the word", same, 1, 5, Ctrl('T'), "one three\nfour five six\nseven eight", 1, 5},
      {"^Y deletes the line", same, 2, 3, Ctrl('Y'), "one two three\nseven eight", 2, 1},
      {"^Q Y deletes to the end of the line", same, 1, 4, Q('y'), "one\nfour five six\nseven eight", 1, 4},
      {"^Q Del deletes to the start of the line", same, 1, 5, Q(key::Del), "two three\nfour five six\nseven eight", 1,
       1},
      {"^Q Backspace as ^Q Del", same, 2, 6, Q(key::Backspace), "one two three\nfive six\nseven eight", 2, 1},
      // Lines.
      {"^N splits the line, the cursor stays", same, 1, 4, Ctrl('N'), "one\ntwo three\nfour five six\nseven eight", 1,
       4},
      {"^M (Enter) splits and moves down", same, 1, 5, {key::Enter}, "one\ntwo three\nfour five six\nseven eight", 2, 1},
      {"^V toggles overwrite", same, 1, 1, Ctrl('V') + T("ON"), "ONe two three\nfour five six\nseven eight", 1, 3},
      // Blocks and places.
      {"^K B ^K K ^K C copies the block", same, 1, 1, K('b') + Ctrl('F') + K('k') + Q('d') + K('c'),
       "one two threeone\nfour five six\nseven eight", 1, 14},
      {"^K V moves the block", same, 1, 1, K('b') + Ctrl('F') + K('k') + Ctrl('X') + Q('s') + K('v'),
       "two three\none four five six\nseven eight", 2, 1},
      {"^K Y deletes the block", same, 1, 1, K('b') + Ctrl('F') + K('k') + K('y'), "two three\nfour five six\nseven eight",
       1, 1},
      {"^Q B goes to the block's start", same, 1, 5, K('b') + Ctrl('X') + K('k') + Q('r') + Q('b'), same, 1, 5},
      {"^Q K goes to the block's end", same, 1, 5, K('b') + Ctrl('X') + K('k') + Q('r') + Q('k'), same, 2, 5},
      {"^K 3 sets a place, ^Q 3 goes back to it", same, 2, 6, K('3') + Q('c') + Q('3'), same, 2, 6},
      {"a place follows the text before it", same, 2, 6, K('7') + Q('r') + T("new ") + Q('c') + Q('7'),
       "new one two three\nfour five six\nseven eight", 2, 6},
      {"^Q 5 without a place set does nothing", same, 2, 6, Q('5'), same, 2, 6},
      // Undo and redo.
      {"^U undoes", same, 1, 5, Ctrl('T') + Ctrl('U'), same, 1, 5},
      {"^^ redoes", same, 1, 5, Ctrl('T') + Ctrl('U') + Keys{KeyOfChar(0x1E)}, "one three\nfour five six\nseven eight",
       1, 5},
      {"^Q L restores the line", same, 1, 5, T("XY") + Q('l'), same, 1, 5},
      // Reformatting.
      {"^B reformats the paragraph", same, 1, 1, Ctrl('B'), "one two three four five six seven eight", 1, 40},
  });
}

}  // namespace
}  // namespace gzt::test
