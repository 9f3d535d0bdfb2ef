/*
 * Runs ExpandTabs over a table of texts and compares each result with the expected blanks.
 */
#include "sys/tab_stops.h"

#include <gtest/gtest.h>

namespace gzt {
namespace {

// A tab at zero-based column c becomes 8 - c % 8 blanks: one at column 7, a full eight at column
// 8.
TEST(TabStopsTest, TabsBecomeBlanksToTheNextMultipleOfEight) {
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"tab alone", "\t", std::string(8, ' ')},
      {"after one column", "a\tb", "a" + std::string(7, ' ') + "b"},
      {"after seven columns", "1234567\tx", "1234567 x"},
      {"on a stop already", "12345678\tx", "12345678" + std::string(8, ' ') + "x"},
      {"two in a row", "\t\tx", std::string(16, ' ') + "x"},
      {"columns start again after CR LF", "abc\r\n\tx", "abc\r\n" + std::string(8, ' ') + "x"},
      {"and after a bare LF", "abcdefghij\n\tx", "abcdefghij\n" + std::string(8, ' ') + "x"},
      {"code page 437 bytes take a column each", "\xDB\xDB\t|", "\xDB\xDB      |"},
      {"no tab", "plain\r\n", "plain\r\n"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    // ExpandTabs changes its argument in place, so it gets a copy of the const entry.
    std::string text = c.in;
    ExpandTabs(text);
    EXPECT_EQ(text, c.out) << c.what;
  }
}

}  // namespace
}  // namespace gzt
