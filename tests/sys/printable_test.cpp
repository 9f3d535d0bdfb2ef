#include "sys/printable.h"

#include <gtest/gtest.h>

namespace gzt {
namespace {

TEST(Printable, EscapesEveryByteThatCouldStartOrBeAControl) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"GZT.ANS", "GZT.ANS"},
      {"/bbs/\x1b]0;owned\x07/", "/bbs/\\x1b]0;owned\\x07/"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\r\n\t\x7f", "\\x0d\\x0a\\x09\\x7f"},
      {"caf\xc3\xa9 \xe2\x95\x90 \xf0\x9f\x93\xb0", "caf\xc3\xa9 \xe2\x95\x90 \xf0\x9f\x93\xb0"},  // UTF-8 kept
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},         // C1 CSI written in UTF-8
      {"\x9b" "2J", "\\x9b2J"},                  // C1 CSI as one byte
      {"\xcd\xcd", "\\xcd\\xcd"},                // code page 437 frame bytes
      {"\xe2\x95", "\\xe2\\x95"},                // cut-off sequence
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},       // a surrogate
      {"\xc0\xaf", "\\xc0\\xaf"},                // over-long '/'
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.in), c.out);
}

}  // namespace
}  // namespace gzt
