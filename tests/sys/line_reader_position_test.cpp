/*
 * Reads lines from memory and from a file, and checks that Position gives the offset of the next
 * line, even where the line returned was cut to 255 characters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sys/line_reader.h"
#include "support/test_env.h"

namespace gzt {
namespace {

// Position names the start of the next line whatever the line just read was.
TEST(LineReaderPositionTest, CountsEveryByteConsumed) {
  const std::string longLine(10000, 'x');
  const std::string bytes = "ab\r\ncd\r" + longLine + "\r\n\r\nlast\x1a" + "after";
  LineReader in;
  in.OpenBytes(bytes);
  struct Step {
    std::string line;
    uint64_t position;
  };
  // The long line returns 255 characters but consumes all 10000 and its CR LF: 7 + 10002 = 10009.
  // The last position, 10015, is that of the 0x1a byte, which ends the input without being
  // counted.
  const Step steps[] = {{"ab", 4}, {"cd", 7}, {std::string(255, 'x'), 10009}, {"", 10011}, {"last", 10015}};
  for (const auto& s : steps) {
    EXPECT_EQ(in.ReadLine(), s.line);
    EXPECT_EQ(in.Position(), s.position);
  }
  EXPECT_TRUE(in.AtEnd());
}

class LineReaderFileTest : public test::TempDirTest {};

TEST_F(LineReaderFileTest, PositionStaysExactAcrossBufferRefills) {
  std::string bytes;
  std::vector<uint64_t> starts;
  for (int i = 0; i < 3000; ++i) {
    starts.push_back(bytes.size());
    // Lengths run from 0 to 299, so some lines exceed 255, and every seventh line ends in CR
    // alone. Together they make 454071 bytes.
    bytes += std::string(static_cast<size_t>(i % 300), static_cast<char>('a' + i % 26)) + (i % 7 ? "\r\n" : "\r");
  }
  test::WriteFile("f", bytes);
  LineReader in;
  ASSERT_TRUE(in.Open("f", nullptr));
  for (size_t i = 0; i < starts.size(); ++i) {
    ASSERT_EQ(in.Position(), starts[i]);
    EXPECT_EQ(in.ReadLine(), std::string(std::min<size_t>(i % 300, 255), static_cast<char>('a' + i % 26)));
  }
  // After the last line the position equals the file's size, so no byte was missed or counted
  // twice.
  EXPECT_EQ(in.Position(), bytes.size());
  EXPECT_TRUE(in.AtEnd());
}

}  // namespace
}  // namespace gzt
