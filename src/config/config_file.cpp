#include "config/config_file.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "config/page_length.h"
#include "sys/find_on_path.h"
#include "sys/line_reader.h"
#include "sys/program_exit.h"
#include "sys/replacement_file.h"
#include "sys/safe_open.h"

namespace gzt {

namespace {
constexpr char kCarry = '+';

std::string ColorLine(TextAttr a) {
  if (a == 13 || a == 26) return std::string(1, static_cast<char>(a - 1)) + kCarry;
  return std::string(1, static_cast<char>(a));
}

TextAttr ReadColorLine(const std::string& line, TextAttr fallback) {
  if (line.empty()) return fallback;
  auto first = static_cast<TextAttr>(static_cast<unsigned char>(line[0]));
  if (line.size() == 2 && line[1] == kCarry && (first == 12 || first == 25))
    return static_cast<TextAttr>(first + 1);
  return first;
}

}  // namespace

// The program writes CR LF and keeps raw colour bytes (LF among them) in its
// lines, so its files are read by CR alone. A file hand-made with a Unix
// editor holds no CR at all: read so, it would be one line, the whole file
// the BBS name and every other value lost (and saved so at Exit). Its lines
// end at LF. Only the bytes before the end mark count: what follows a 0x1A
// is never read.
LineEnds ConfigLineEnds(const std::string& bytes) {
  const size_t end = bytes.find('\x1a');
  const size_t cr = bytes.find('\r');
  return cr == std::string::npos || cr > end ? LineEnds::CrOrLf : LineEnds::Cr;
}

std::string DefaultOutputPath() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return "";
  std::string dir(buf);
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  return dir.size() <= kOutputPathMax ? dir : "";
}

NewsConfig DefaultConfig() {
  NewsConfig c;
  c.bbsName = "Corvalis BBS";
  c.sysopName = "Ansel Quorry";
  c.outputPath = DefaultOutputPath();
  c.ansiFileName = "GZT.ANS";
  c.asciiFileName = "GZT.ASC";
  c.style = kThreeDee;
  c.colors = ColorSet{};
  return c;
}

std::string ConfigFileBytes(const NewsConfig& c) {
  std::string out;
  auto line = [&out](const std::string& s) { out += s + "\r\n"; };
  line(c.bbsName);
  line(c.sysopName);
  line(c.outputPath);
  line(c.ansiFileName);
  line(c.asciiFileName);
  line(StyleName(c.style));
  for (int slot = 1; slot <= 6; ++slot) line(ColorLine(ColorSlot(c.colors, slot)));
  for (const auto& code : c.controlCodes) line(code);
  return out + ConfigTailBytes(c);
}

void LoadConfig(NewsConfig& config) {
  FoundFile found = FindOnPath(kConfigFileName);
  std::string name = found.fullName;
  if (!found.found) {
    // Made whole or not at all: a file cut off by a full disk would be read
    // as the configuration at the next start.
    ReplacementFile file;
    if (!file.Create(kConfigFileName))
      throw ProgramExit{1, {FileErrorText("ExistOnPath but other error", "create",
                                          InCurrentDirectory(kConfigFileName), errno)}};
    file.out.Put(ConfigFileBytes(DefaultConfig()));
    file.Close();
    file.Commit();
    name = kConfigFileName;
  }
  // Read whole, and only a plain file of a configuration's size: a FIFO at the
  // name would stop the program for good, /dev/zero fill its memory, and a
  // link of another user have its target's lines saved at Exit for all to read.
  std::string bytes;
  OpenedFile opened;
  if (!ReadPlainFile(name, kConfigFileReadCap, &bytes, &opened)) {
    // The system's reason after the program's words, unless a line of its
    // own below says what is there instead.
    const std::string first = opened.fault == OpenFault::System
                                  ? FileErrorText("ExistOnPath but other error", "open", name, opened.err)
                                  : "ExistOnPath but other error";
    ProgramExit stop{1, {first, "FullName=" + name, "IoResult=" + std::to_string(opened.err)}};
    if (opened.fault != OpenFault::System) stop.lines.push_back(opened.reason);
    throw stop;
  }
  LineReader in;
  int err = 0;
  in.OpenBytes(bytes, ConfigLineEnds(bytes));
  for (auto& code : config.controlCodes) code.clear();
  config.bbsName = CutTo(in.ReadLine(), kBbsNameMax);
  config.sysopName = CutTo(in.ReadLine(), kSysopNameMax);
  config.outputPath = CutTo(in.ReadLine(), kOutputPathMax);
  config.ansiFileName = CutTo(in.ReadLine(), kFileNameMax);
  config.asciiFileName = CutTo(in.ReadLine(), kFileNameMax);
  StyleFromName(in.ReadLine(), config);
  const ColorSet defaults;
  for (int slot = 1; slot <= 6; ++slot)
    ColorSlot(config.colors, slot) = ReadColorLine(in.ReadLine(), ColorSlot(defaults, slot));
  // Further lines come in groups of four control codes; the last group wins.
  while (!in.AtEnd())
    for (auto& code : config.controlCodes) code = CutTo(in.ReadLine(), kControlCodeMax);
  if (!in.Close(&err)) StopOnIoError("closing", name, err);
  config.pageLength = PageLengthFromConfigBytes(bytes);
}

std::string ConfigFileToSave() { return FindOnPath(kConfigFileName).fullName; }

ConfigWriteResult WriteConfigFile(const NewsConfig& config, const std::string& name) {
  ConfigWriteResult result;
  const auto fail = [&](int err) {
    result.outcome = ConfigWriteOutcome::NotWritten;
    result.file = name;
    result.error = err;
    result.reason = name + ": " + std::strerror(err);
  };
  // Replaced whole, so a full disk or a file size limit during the save
  // leaves the previous configuration intact instead of a truncated file.
  try {
    ReplacementFile file;
    if (!file.Create(name)) {
      fail(errno);
      result.stop = ProgramExit{1, {"Error writing to file", result.reason}};
      return result;
    }
    file.out.Put(ConfigFileBytes(config));
    file.Close();
    file.Commit();
  } catch (const ProgramExit& e) {
    // A failed write or close ends with its I/O error as the exit code.
    fail(e.code);
    result.stop = e;
  }
  return result;
}

void SaveConfig(const NewsConfig& config) {
  const ConfigWriteResult written = WriteConfigFile(config, ConfigFileToSave());
  if (written.outcome != ConfigWriteOutcome::Written) throw written.stop;
}

}  // namespace gzt
