/*
 * Measures in stored bytes what the news file holds now and what a new message would add, using
 * the same line cuts as the store, so callers can test the limits beforehand.
 */
#include "store/news_limits.h"

#include <algorithm>

#include "store/message_checks.h"
#include "store/news_file.h"
#include "store/news_parse.h"
#include "sys/line_reader.h"
#include "sys/program_exit.h"

namespace gzt {

namespace {
constexpr uint64_t kLineEnd = 2;

// The cut comes before the line end is added: a 100-character text line counts 73 + 2 = 75 bytes,
// an empty one 2.
uint64_t StoredLineBytes(const std::string& line, size_t max) { return std::min(line.size(), max) + kLineEnd; }
}  // namespace

NewsFileFacts ReadNewsFileFacts() {
  NewsFileFacts facts;
  ParsedNewsFile file;
  // A file that cannot be opened yields size 0 and no messages.
  if (ReadNewsFile(LocateNewsFile(), file).outcome != NewsReadOutcome::Read) return facts;
  facts.size = file.size;
  facts.messages = static_cast<int>(file.messages.size());
  return facts;
}

uint64_t StoredTextBytes(const std::string& textPath) {
  LineReader in;
  int err = 0;
  if (!in.Open(textPath, &err)) return 0;
  uint64_t bytes = 0;
  std::vector<std::string> lines;
  while (!in.AtEnd()) AppendStoredTextLines(in.ReadLine(), lines);
  for (const std::string& line : lines) bytes += StoredLineBytes(line, kTextLineMax);
  if (!in.Close(&err)) StopOnIoError("closing", textPath, err);
  return bytes;
}

uint64_t MessageHeadBytes(const std::string& stamp, const std::string& headline) {
  // The marker line takes 4 + 2 = 6 bytes.
  return StoredLineBytes(kMessageMarker, kTextLineMax) + StoredLineBytes(stamp, kStampMax) +
         StoredLineBytes(headline, kHeadlineMax);
}

}  // namespace gzt
