// How full the news file is. The index holds 55 messages and reaches the
// text of a message through 16-bit offsets, so the file must stay within
// 55 messages and 65,535 bytes for every message to remain editable. The
// message commands check these before the Sysop types; the store checks them
// again when it writes.
#pragma once
#include <cstdint>
#include <string>

#include "store/news_message.h"

namespace gzt {

constexpr uint64_t kNewsFileMaxBytes = 0xFFFF;

struct NewsFileFacts {
  uint64_t size = 0;  // bytes
  int messages = 0;   // messages, read as the index reads them
};

// Size and message count of the news file (located on the search path).
NewsFileFacts ReadNewsFileFacts();

// Bytes the text in the file textPath takes once stored in the news file:
// each line cut to 73 characters, plus CR LF.
uint64_t StoredTextBytes(const std::string& textPath);

// Bytes of a stored message's marker, stamp and headline lines.
uint64_t MessageHeadBytes(const std::string& stamp, const std::string& headline);

}  // namespace gzt
