// Paragraphs that stay paragraphs: editing with word wrap on leaves the
// layout a writer would have made, every line within the margin, and the
// paragraph reflowed only up to its end. A margin of 20 keeps the tables
// readable; one case uses the editor's own 73.
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "support/crlf_lines.h"

namespace gzt::test {
namespace {

// "The quick brown fox jumps over the lazy dog and runs far away from the
// farmer who sleeps", wrapped at 20, then a second paragraph.
const std::string kPara = "The quick brown fox\n"
                          "jumps over the lazy\n"
                          "dog and runs far\n"
                          "away from the farmer\n"
                          "who sleeps\n"
                          "\n"
                          "Next paragraph stays";

Options Margin(int m) {
  Options o;
  o.margin = m;
  return o;
}
Keys K(char c) { return Ctrl('K') + T(std::string(1, c)); }
Keys Replace(const std::string& text, const std::string& by, const std::string& options) {
  return Ctrl('Q') + T("a") + Ctrl('Y') + T(text) + Keys{key::Enter} + Ctrl('Y') + T(by) + Keys{key::Enter} +
         Ctrl('Y') + T(options) + Keys{key::Enter};
}

class ReflowTest : public CommandTest {
 protected:
  void CheckWithin(const std::vector<EditCase>& cases) {
    Check(cases);
    // Check leaves the last case's text: its lines keep the margin too.
    for (const std::string& l : CrLfLines(Text())) EXPECT_LE(static_cast<int>(l.size()), st.margin) << l;
  }
};

TEST_F(ReflowTest, EditingSequencesKeepTheParagraph) {
  const Options m20 = Margin(20);
  const Keys bs = {key::Backspace}, enter = {key::Enter}, del = {key::Del};
  CheckWithin({
      {"typing at the end of a full line pushes into the next line", kPara, 1, 20, T(" cat"),
       "The quick brown fox\ncat jumps over the\nlazy dog and runs\nfar away from the\nfarmer who sleeps\n\n"
       "Next paragraph stays",
       2, 4, m20},
      {"inserting mid-paragraph flows to the paragraph's end only", kPara, 3, 9, T("very "),
       "The quick brown fox\njumps over the lazy\ndog and very runs\nfar away from the\nfarmer who sleeps\n\n"
       "Next paragraph stays",
       3, 14, m20},
      {"deleting words pulls the next lines up", kPara, 2, 1, Ctrl('T') + Ctrl('T'),
       "The quick brown fox\nthe lazy dog and\nruns far away from\nthe farmer who\nsleeps\n\nNext paragraph stays", 2, 1,
       m20},
      {"a shortened first word goes up to the line before", kPara, 2, 6, bs + bs + bs + bs,
       "The quick brown fox\nj over the lazy dog\nand runs far away\nfrom the farmer who\nsleeps\n\n"
       "Next paragraph stays",
       2, 2, m20},
      {"joining lines by backspace", kPara, 3, 1, bs,
       "The quick brown fox\njumps over the\nlazydog and runs far\naway from the farmer\nwho sleeps\n\n"
       "Next paragraph stays",
       3, 5, m20},
      {"joining lines by Del at the end", kPara, 2, 20, del,
       "The quick brown fox\njumps over the\nlazydog and runs far\naway from the farmer\nwho sleeps\n\n"
       "Next paragraph stays",
       3, 5, m20},
      {"Enter inside a line: the new line takes words from the next", kPara, 2, 7, enter,
       "The quick brown fox\njumps\nover the lazy dog\nand runs far away\nfrom the farmer who\nsleeps\n\n"
       "Next paragraph stays",
       3, 1, m20},
      {"a line ended by Enter keeps its end", "Menu:\nFiles 1200\nMsgs 300", 2, 11, T(" new"),
       "Menu:\nFiles 1200 new\nMsgs 300", 2, 15, m20},
      {"an indented line starts a paragraph of its own", "Menu of the week:\n  - Files: 1200 new\n  - Msgs: 300", 2,
       20, T(" today"), "Menu of the week:\n  - Files: 1200 new\ntoday\n  - Msgs: 300", 3, 6, m20},
      {"replacing longer flows the paragraph", kPara, 1, 1, Replace("the farmer", "THE GREAT farmer", "gn"),
       "The quick brown fox\njumps over the lazy\ndog and runs far\naway from THE GREAT\nfarmer who sleeps\n\n"
       "Next paragraph stays",
       5, 7, m20},
      {"replacing shorter flows the paragraph", kPara, 1, 1, Replace("quick brown", "red", "gn"),
       "The red fox jumps\nover the lazy dog\nand runs far away\nfrom the farmer who\nsleeps\n\nNext paragraph stays",
       1, 8, m20},
      {"replacing past 127 never splits a line with a blank", S(60, 'a') + " x", 1, 1, Replace("x", S(39, 'y'), "gn"),
       S(60, 'a') + "\n" + S(39, 'y'), 2, 40},
      {"a block moved into a paragraph flows with it", "Big news: today\n\n" + kPara, 1, 1,
       K('b') + Keys(10, key::Right) + K('k') + Keys{key::Down, key::Down, key::Home} + K('v'),
       "today\n\nBig news: The quick\nbrown fox jumps over\nthe lazy dog and\nruns far away from\nthe farmer who\n"
       "sleeps\n\nNext paragraph stays",
       3, 1, m20},
  });
}

// The case a Sysop met: 33 characters typed at the start of a five-line
// paragraph used to leave one word on each line after the first.
TEST_F(ReflowTest, TypingAtTheStartOfAFullParagraph) {
  const std::string words =
      "the sysop keeps the board running day and night while the callers read the news of the week and "
      "leave their messages for the others to read in the morning when the lines are quiet again and the "
      "modems sleep for an hour or two before the next wave of callers arrives from all over the county "
      "and beyond the hills where the old board used to be";
  // Greedy at 73: the paragraph as word wrap would have typed it.
  auto wrap = [](const std::string& text) {
    std::string out, cur, word;
    std::istringstream in(text);
    while (in >> word) {
      if (cur.empty()) cur = word;
      else if (cur.size() + 1 + word.size() <= 73) cur += " " + word;
      else out += cur + "\n", cur = word;
    }
    return out + cur;
  };
  const std::string typed = "Breaking news: the sysop has upgraded the modem pool to 33.6k. ";
  Load(L(wrap(words)));
  Run(Ctrl('Q') + T("r") + T(typed));
  EXPECT_EQ(Text(), L(wrap(typed + words)));
  EXPECT_EQ(st.currentLine, 1);
  EXPECT_EQ(st.cursorColumn, typed.size() + 1);
}

}  // namespace
}  // namespace gzt::test
