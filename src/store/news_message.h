// The in-memory index of the news file.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace gzt {

constexpr size_t kHeadlineMax = 40;
constexpr size_t kStampMax = 25;
constexpr int kMaxMessages = 55;
// Bytes that end a line (CR, LF) or the file (0x1A) when GZT.DAT is read,
// and NUL, which no text file holds.
inline const std::string kNewsLineBreakingBytes{"\r\n\x1a\0", 4};

struct NewsMessage {
  std::string Headline;
  std::string Stamp;
  uint16_t TextSize = 0;
  uint16_t TextOffset = 0;
};

// Entry 0 is the scratch entry of a message being created; 1-55 are the
// messages of the file in file order.
using MessageTable = std::array<NewsMessage, kMaxMessages + 1>;
// Entries 1-55 hold the headlines of the pick list (entry 0 unused).
using HeadlineList = std::array<std::string, kMaxMessages + 1>;

}  // namespace gzt
