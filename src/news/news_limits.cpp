/*
 * Measures the news file and works out how many bytes a message will take in it, so that a change
 * can be refused before the file is touched. Lines are counted as InsertMessage and RewriteMessage
 * write them, cut to the same maximum lengths. The two sides must change together, or the room
 * checks go wrong.
 */
#include "news/news_limits.h"

#include <sys/stat.h>

#include <algorithm>

#include "news/news_file.h"
#include "screen/line_reader.h"
#include "screen/program_exit.h"

namespace gzt {

namespace {
constexpr uint64_t kLineEnd = 2;

// A text line of 100 characters counts as 73 + 2 = 75.
uint64_t StoredLineBytes(const std::string& line, size_t max) { return std::min(line.size(), max) + kLineEnd; }
}  // namespace

NewsFileFacts ReadNewsFileFacts() {
  NewsFileFacts facts;
  const std::string name = LocateNewsFile();
  struct stat st{};
  if (::stat(name.c_str(), &st) == 0) facts.size = static_cast<uint64_t>(st.st_size);
  LineReader in;
  int err = 0;
  if (!in.Open(name, &err)) return facts;
  // Markers past the index limits count too, unlike in LoadMessageIndex.
  while (!in.AtEnd())
    if (in.ReadLine() == kMessageMarker) ++facts.messages;
  if (!in.Close(&err)) StopOnIoError("closing", name, err);
  return facts;
}

uint64_t StoredTextBytes(const std::string& editedText) {
  LineReader in;
  int err = 0;
  if (!in.Open(editedText, &err)) return 0;
  uint64_t bytes = 0;
  while (!in.AtEnd()) bytes += StoredLineBytes(in.ReadLine(), kTextLineMax);
  if (!in.Close(&err)) StopOnIoError("closing", editedText, err);
  return bytes;
}

uint64_t MessageHeadBytes(const std::string& stamp, const std::string& headline) {
  return StoredLineBytes(kMessageMarker, kTextLineMax) + StoredLineBytes(stamp, kStampMax) +
         StoredLineBytes(headline, kHeadlineMax);
}

}  // namespace gzt
