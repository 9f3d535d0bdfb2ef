#include "store/news_parse.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "store/news_file.h"
#include "sys/line_reader.h"
#include "sys/program_exit.h"

namespace gzt {

namespace {

void Parse(LineReader& in, ParsedNewsFile& file) {
  std::string line;
  while (!in.AtEnd()) {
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

// The file's bytes from offset on.
std::string BytesFrom(const std::string& path, uint64_t offset) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

bool ReadNewsFile(const std::string& path, ParsedNewsFile& file, int* err) {
  file = ParsedNewsFile{};
  LineReader in;
  if (!in.Open(path, err, LineEnds::CrOrLf)) return false;
  Parse(in, file);
  file.size = in.Position();
  // The bytes past a 0x1A still count for the size limits.
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > file.size) {
    file.tail = BytesFrom(path, file.size);
    if (file.tail.find_first_not_of('\x1A') == std::string::npos) file.tail.clear();
    file.size = static_cast<uint64_t>(st.st_size);
  }
  int closeErr = 0;
  if (!in.Close(&closeErr)) StopOnIoError("closing", path, closeErr);
  return true;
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
  return out + file.tail;
}

}  // namespace gzt
