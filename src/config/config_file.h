// gzt.cnf: sixteen CR LF lines, read once at start and written once at exit.
//
// Colour lines hold the raw attribute byte. Two values cannot stand alone on
// a line: 13 (it would end the line) and 26 (it would end the file). They are
// written as the byte below them followed by '+' (12 '+' for 13, 25 '+' for
// 26); a colour line of exactly two characters ending in '+' reads as its
// first byte plus one. Every other value is one byte, as before.
#pragma once
#include <cstdint>
#include <string>

#include "sys/file_result.h"
#include "sys/line_reader.h"

#include "config/news_config.h"
#include "sys/program_exit.h"

namespace gzt {

constexpr const char* kConfigFileName = "gzt.cnf";

// The bytes a text line of the file cannot hold: CR ends the line, Ctrl-Z
// ends the file, and LF would end the line for any reader that takes a bare
// LF as a line end (as files edited on Linux have them). The Setup fields
// refuse them; the colour lines have their own form for 13 and 26.
inline const std::string kLineBreakingBytes{"\r\n\x1a"};

// The most bytes gzt.cnf may hold: sixteen lines of at most 255 characters
// take about 4 KiB; a file hand-made with many groups of control codes may
// be longer, but a larger one is no configuration.
constexpr uint64_t kConfigFileReadCap = 64 * 1024;

// Which bytes end the lines of a gzt.cnf holding bytes: CR alone, unless no
// CR comes before its end mark (a file made with a Unix editor).
LineEnds ConfigLineEnds(const std::string& bytes);

// The current directory with '/' appended, or empty (also the current
// directory) when that would not fit the 40-character field.
std::string DefaultOutputPath();
NewsConfig DefaultConfig();

// The sixteen lines of the file, CR LF after each; with a page length set,
// then 0x1A and the page length's line (config/page_length.h).
std::string ConfigFileBytes(const NewsConfig& config);

// Fills the record from gzt.cnf, creating it with defaults when not found.
// Fatal errors throw ProgramExit.
void LoadConfig(NewsConfig& config);
// Writes the record to gzt.cnf (the one found on the path, else the current
// directory). Failures throw ProgramExit: a file that cannot be made "Error
// writing to file", then the file and the system's reason, exit code 1; a
// failed write its I/O error, exit code errno.
void SaveConfig(const NewsConfig& config);

// The gzt.cnf that SaveConfig writes.
std::string ConfigFileToSave();
// Writes the record to the named file, replaced whole (a failure leaves the
// old file as it was). NotWritten with the file, the system's error number,
// the file and the system's reason as the text, and in stop what SaveConfig
// ends the program with.
enum class ConfigWriteOutcome { Written, NotWritten };
struct ConfigWriteResult : FileResult<ConfigWriteOutcome> {
  ProgramExit stop;
};
ConfigWriteResult WriteConfigFile(const NewsConfig& config, const std::string& name);

}  // namespace gzt
