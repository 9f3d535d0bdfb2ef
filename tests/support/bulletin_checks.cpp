/*
 * Walks each line of a bulletin as a terminal would, to find how far right its characters go, and
 * fails the test where one passes column 79.
 */
#include "support/bulletin_checks.h"

#include <gtest/gtest.h>

#include <cctype>

#include "support/fixture_text.h"

namespace gzt::test {

int ReachedColumns(const std::string& line) {
  int column = 0, reached = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\x1b') {
      reached = std::max(reached, ++column);
      continue;
    }
    size_t j = i + 1;
    if (j < line.size() && line[j] == '[') ++j;
    int n = 0;
    bool digits = false;
    while (j < line.size() && !std::isalpha(static_cast<unsigned char>(line[j]))) {
      if (std::isdigit(static_cast<unsigned char>(line[j]))) {
        n = n * 10 + (line[j] - '0');
        digits = true;
      }
      ++j;
    }
    // Moving right puts nothing on the screen, so only column grows: after "ab" and ESC [ 5 C,
    // reached is still 2, and the next character makes it 8. Without digits the move is 1.
    if (j < line.size() && line[j] == 'C') column += digits ? n : 1;
    // j is on the sequence's final letter; the loop's ++i then steps past it.
    i = j;
  }
  return reached;
}

void ExpectBulletinColumns(const std::string& fileBytes, const std::string& what) {
  EXPECT_EQ(fileBytes.find('\t'), std::string::npos) << what << " holds a tab";
  const auto lines = SplitCrLf(fileBytes);
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_LE(ReachedColumns(lines[i]), 79) << what << " line " << i + 1;
}

}  // namespace gzt::test
