/*
 * Turns the bytes of a news file into a preamble and a list of messages, and such a structure back
 * into bytes. A byte string and a named file go through the same line loop; only the named file is
 * capped in size and has its tail kept. Writing cuts lines and makes every line end CR LF, so
 * offsets taken while reading may not fit the bytes written.
 */
#include "store/news_parse.h"

#include <unistd.h>

#include <cerrno>

#include <utility>

#include "store/news_file.h"
#include "sys/line_reader.h"
#include "sys/program_exit.h"
#include "sys/safe_open.h"

namespace gzt {

namespace {

void Parse(LineReader& in, ParsedNewsFile& file) {
  std::string line;
  while (!in.AtEnd()) {
    // Taken before the read, so a marker's offset is its first byte, which also ends the message
    // before it. With the marker at 0, stamp "A" and headline "B", each ended by CR LF, the text
    // starts at 12.
    const uint64_t lineStart = in.Position();
    in.ReadLine(line);
    if (line != kMessageMarker) {
      // Moved, not copied: the next ReadLine starts a new string anyway.
      if (file.messages.empty()) {
        file.preamble.push_back(std::move(line));
      } else {
        file.messages.back().lines.push_back(std::move(line));
      }
      continue;
    }
    if (!file.messages.empty()) file.messages.back().endOffset = lineStart;
    ParsedMessage m;
    m.markerOffset = lineStart;
    m.stamp = in.ReadLine();
    m.headline = in.ReadLine();
    m.textOffset = in.Position();
    file.messages.push_back(std::move(m));
  }
  if (!file.messages.empty()) file.messages.back().endOffset = in.Position();
}

}  // namespace

std::string StoredLine(const std::string& line) { return Cut(line, kTextLineMax); }

ParsedNewsFile ParseNewsBytes(std::string bytes) {
  ParsedNewsFile file;
  file.size = bytes.size();
  LineReader in;
  in.OpenBytes(std::move(bytes), LineEnds::CrOrLf);
  Parse(in, file);
  return file;
}

NewsReadResult ReadNewsFile(const std::string& path, ParsedNewsFile& file) {
  // Cleared first, so a refused file leaves no messages of an earlier read.
  file = ParsedNewsFile{};
  NewsReadResult result;
  OpenedFile opened = OpenForReading(path, kNewsFileReadCap);
  if (!opened) {
    result.outcome = NewsReadOutcome::CannotOpen;
    result.file = path;
    result.error = opened.err;
    if (opened.fault != OpenFault::System) result.reason = opened.reason;
    return result;
  }
  // Read whole, at most the cap: one read of the file, so the tail and the
  // size are those of the bytes parsed.
  std::string bytes;
  int readErr = 0;
  const bool read = ReadAllCapped(opened.fd, kNewsFileReadCap, &bytes, &readErr);
  // Closed before either error is looked at, so the refusal below leaves no descriptor open.
  const int closed = ::close(opened.fd);
  if (!read && readErr == EFBIG) {
    result.outcome = NewsReadOutcome::CannotOpen;
    result.file = path;
    result.error = EFBIG;
    result.reason = path + " grew past " + std::to_string(kNewsFileReadCap) + " bytes while it was read: not read";
    return result;
  }
  if (!read) StopOnIoError("reading", path, readErr);
  if (closed != 0) StopOnIoError("closing", path, errno);
  const uint64_t size = bytes.size();
  LineReader in;
  in.OpenBytes(bytes, LineEnds::CrOrLf);
  Parse(in, file);
  // The bytes past a 0x1A still count for the size limits.
  if (in.Position() < size) {
    file.tail = bytes.substr(in.Position());
    // A tail of 1A 1A is dropped; 1A 41 is kept whole, its 1A included.
    if (file.tail.find_first_not_of('\x1A') == std::string::npos) file.tail.clear();
  }
  file.size = size;
  return result;
}

std::string NewsFileBytes(const ParsedNewsFile& file) {
  std::string out;
  auto put = [&out](const std::string& line) {
    out += StoredLine(line);
    out += "\r\n";
  };
  for (const auto& line : file.preamble) put(line);
  for (const auto& m : file.messages) {
    put(kMessageMarker);
    put(m.stamp);
    put(m.headline);
    for (const auto& line : m.lines) put(line);
  }
  // The tail goes last and uncut: reading stops at its leading 0x1A, so lines put after it would
  // be lost to the index.
  return out + file.tail;
}

}  // namespace gzt
