// Reformatting the whole text in one pass gives what reformatting it
// paragraph by paragraph gives: the text, the cursor and the view.
#include <gtest/gtest.h>

#include <random>

#include "editor/wrap.h"
#include "editor_fixture.h"

namespace gzt::test {
namespace {

// Texts of words, runs of blanks, empty lines and lines of blanks.
std::string RandomText(std::mt19937& rng) {
  std::string t;
  int lines = 1 + static_cast<int>(rng() % 40);
  for (int l = 0; l < lines; ++l) {
    if (l) t += '\n';
    switch (rng() % 6) {
      case 0: break;  // empty
      case 1: t += std::string(rng() % 5, ' '); break;
      default: {
        std::string line = std::string(rng() % 4 == 0 ? rng() % 6 : 0, ' ');
        int length = static_cast<int>(rng() % 120);
        while (static_cast<int>(line.size()) < length) {
          line += std::string(1 + rng() % 14, static_cast<char>('a' + rng() % 26));
          line += std::string(rng() % 5 == 0 ? 2 + rng() % 3 : 1, ' ');
        }
        line.resize(static_cast<size_t>(length));
        t += line;
      }
    }
  }
  return t;
}

class ReformatAllTest : public EditorTest {
 protected:
  struct Result {
    std::string text;
    int line, column, top, lines;
    bool operator==(const Result& o) const {
      return text == o.text && line == o.line && column == o.column && top == o.top && lines == o.lines;
    }
  };
  // Alt-R from a place in the text; with a block mark set the pass goes
  // paragraph by paragraph (a mark at the end of the text moves nothing).
  Result Reformat(const std::string& text, const Options& o, int line, bool byParagraph) {
    Load(L(text), o);
    StartAt(line, 3);
    if (byParagraph) st.marks[kBlockBegin] = st.textLength;
    Run({key::AltR});
    return {Text(), st.currentLine, st.cursorColumn, st.topLine, st.lineCount};
  }
};

TEST_F(ReformatAllTest, OnePassGivesWhatTheParagraphsGive) {
  std::mt19937 rng(2026);
  for (int i = 0; i < 400; ++i) {
    std::string text = RandomText(rng);
    Options o;
    o.margin = 20 + static_cast<int>(rng() % 60);
    o.autoIndent = rng() % 3 == 0;
    int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    int line = 1 + static_cast<int>(rng() % static_cast<unsigned>(lines));
    SCOPED_TRACE("text " + std::to_string(i) + " margin " + std::to_string(o.margin));
    Result once = Reformat(text, o, line, false);
    Result each = Reformat(text, o, line, true);
    EXPECT_EQ(once.text, each.text);
    EXPECT_TRUE(once == each) << once.line << "/" << each.line << " col " << once.column << "/" << each.column
                              << " top " << once.top << "/" << each.top << " lines " << once.lines << "/"
                              << each.lines;
    if (!(once == each)) break;
  }
}

}  // namespace
}  // namespace gzt::test
