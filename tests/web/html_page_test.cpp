// The web page of the ANSI bulletin: the cells of the whole listing, and the
// page byte for byte.
#include "web/html_page.h"

#include <gtest/gtest.h>

#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

std::string RowText(const CellRow& row) {
  std::string s;
  for (const Cell& c : row) s += static_cast<char>(c.ch);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// A listing longer than the screen: every row that scrolled off is kept, in
// order, and the rows end with the last one drawn on (the final line end
// opens none).
TEST(ListedRowsTest, KeepsTheRowsThatScrollOffAndEndsWithTheLastDrawn) {
  std::string ansi;
  for (int i = 1; i <= 40; ++i) ansi += "line " + std::to_string(i) + "\r\n";
  ansi += "\x1b[0m\r\n\x1b[0m\r\n";  // as a bulletin ends: resets alone
  const std::vector<CellRow> rows = ListedRows(ansi);
  ASSERT_EQ(rows.size(), 40u);
  for (int i = 1; i <= 40; ++i) EXPECT_EQ(RowText(rows[static_cast<size_t>(i - 1)]), "line " + std::to_string(i));
}

// A marquee row broken below the screen's end: the cursor goes back up to
// the row being drawn, which has scrolled once, and goes on there; what the
// line end's scroll filled in the colour then in use stays below it.
TEST(ListedRowsTest, ABrokenRowIsWholeWhereverTheScreenScrolls) {
  std::string ansi;
  for (int i = 1; i <= 30; ++i) ansi += "x\r\n";
  ansi += "\x1b[0;41m\x1b[30mAB\r\n\x1b[A\x1b[2C\x1b[0;44m\x1b[1;33mCD\x1b[0m\r\n";
  const std::vector<CellRow> rows = ListedRows(ansi);
  ASSERT_EQ(rows.size(), 31u);
  const CellRow& row = rows[30];
  EXPECT_EQ(RowText(row), "ABCD");
  EXPECT_EQ(row[0].attr, 0x40);
  EXPECT_EQ(row[3].attr, 0x1E);
  EXPECT_EQ(row[4].attr, 0x07);
}

TEST(HtmlPageTest, WorkedExampleIsByteExact) {
  const std::string page = HtmlPageBytes(ListedRows(test::TextFixture("worked_example.ans.txt")), "Corvalis BBS");
  EXPECT_EQ(page, test::Fixture("worked_example.html"));
}

TEST(HtmlPageTest, CellsBecomeEscapedTextInClassesOfTheirColours) {
  // Blinking bright red blocks on blue, markup characters, a control glyph,
  // and a half block.
  const std::string page =
      HtmlPageBytes(ListedRows("\x1b[5;44m\x1b[1;31m\xDB\xDB\x1b[0;40m\x1b[37m<&>\x01\xDF\r\n"), "  <B&B>  ");
  EXPECT_NE(page.find("<title>&lt;B&amp;B&gt; News</title>"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"r\"><span class=\"f12 b1 k q\">\u2588\u2588</span>"
                      "<span class=\"f7 b0\">&lt;&amp;&gt;\u263A</span><span class=\"f7 b0 qu\">\u2580</span>"
                      "<span class=\"f7 b0\">" + std::string(73, ' ') + "</span></div>\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("http"), std::string::npos) << "nothing fetched from elsewhere";
  EXPECT_NE(page.find("prefers-reduced-motion:reduce){.k{animation:none!important}}"), std::string::npos);
  EXPECT_NE(HtmlPageBytes({}, "   ").find("<title>News</title>"), std::string::npos);
}

}  // namespace
}  // namespace gzt
