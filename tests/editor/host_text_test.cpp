#include "editor/host_text.h"

#include <gtest/gtest.h>

namespace gzt {
namespace {

TEST(HostTextTest, ConvertsLineEndsAndUtf8) {
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"CR LF untouched", "ab\r\ncd\r\n", "ab\r\ncd\r\n"},
      {"bare LF gets a CR", "ab\ncd\n", "ab\r\ncd\r\n"},
      {"mixed ends", "a\r\nb\nc", "a\r\nb\r\nc"},
      {"leading LF", "\nx", "\r\nx"},
      {"blank lines", "a\n\n\nb", "a\r\n\r\n\r\nb"},
      {"lone CR stays", "a\rb", "a\rb"},
      {"UTF-8 with code page 437 forms", "caf\xC3\xA9 \xE2\x95\x90 \xC2\xBD\n", "caf\x82 \xCD \xAB\r\n"},
      {"UTF-8 without a form becomes ?", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80", "? 5 ?"},
      {"byte order mark dropped", "\xEF\xBB\xBFhi\n", "hi\r\n"},
      {"code page 437 bytes are not UTF-8", "caf\x82 \xCD\xCD", "caf\x82 \xCD\xCD"},
      {"overlong form is not UTF-8", "\xC0\xAF\xE9", "\xC0\xAF\xE9"},
      {"truncated sequence is not UTF-8", "ok \xE2\x95", "ok \xE2\x95"},
      {"surrogate is not UTF-8", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"plain ASCII", "abc", "abc"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HostTextToEditorText(c.in), c.out);
  }
}

}  // namespace
}  // namespace gzt
