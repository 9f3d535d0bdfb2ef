// The one reading of the news file. Index, counts, rewrites and the rebuild
// all take messages from here, so they never disagree on which lines are a
// message's stamp and headline: a marker line opens a message, and the two
// lines after it are its stamp and headline whatever they hold (even the
// marker bytes). A line ends at CR LF, a lone CR or a bare LF.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sys/file_result.h"

namespace gzt {

struct ParsedMessage {
  std::string stamp;     // as read: at most 255 characters
  std::string headline;
  std::vector<std::string> lines;  // its text lines
  uint64_t markerOffset = 0;       // byte offsets in the file
  uint64_t textOffset = 0;         // the byte after the headline line's end
  uint64_t endOffset = 0;          // the next marker line, or the end
};

struct ParsedNewsFile {
  std::vector<std::string> preamble;  // lines ahead of the first marker
  std::vector<ParsedMessage> messages;
  uint64_t size = 0;  // bytes of the file on disk
  // What follows a 0x1A byte, where reading stops, from the 0x1A on (a file
  // hand-made, or a headline typed with ^P ^Z by an older version). Written
  // back as it is, so a change never drops the messages in it. Empty when
  // nothing but 0x1A bytes (a DOS end-of-file mark) follows.
  std::string tail;
};

// The most a news file may hold to be read at all: the index reaches 64 KiB,
// and a file made elsewhere may be larger (its further messages are
// published), but never without bound: a device or a runaway file at its name
// must not take all memory.
constexpr uint64_t kNewsFileReadCap = 1 << 20;

// Parses the bytes of a news file.
ParsedNewsFile ParseNewsBytes(std::string bytes);

// Reads and parses the named file into file. CannotOpen, with the file and
// errno, when it cannot be opened; when it is there but refused (not a plain
// file, a link of another user, larger than kNewsFileReadCap), reason is a
// sentence naming the file and the fault. A read error stops the program.
enum class NewsReadOutcome { Read, CannotOpen };
using NewsReadResult = FileResult<NewsReadOutcome>;
NewsReadResult ReadNewsFile(const std::string& path, ParsedNewsFile& file);

// The bytes of a news file as the program writes it: every line cut to 73
// characters and ended by CR LF.
std::string NewsFileBytes(const ParsedNewsFile& file);

// The first max characters of s.
inline std::string Cut(const std::string& s, size_t max) { return s.size() > max ? s.substr(0, max) : s; }

// A stored line as it comes back from the file.
std::string StoredLine(const std::string& line);

}  // namespace gzt
