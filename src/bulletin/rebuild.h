// Writing the ANSI and the ASCII bulletin files from the news file.
#pragma once
#include <string>

#include "config/news_config.h"
#include "bulletin/style_template.h"
#include "sys/file_result.h"
#include "sys/program_exit.h"

namespace gzt {

// Both output files anew from the whole news file, in the configured style,
// text centred or left-justified. Each file is written to a temporary file
// beside it and renamed over it once complete, so the BBS never shows a half
// bulletin and a failed rebuild leaves the previous files as they were.
// Reads the news file as the index does. An output file that cannot be made
// at all is CannotCreate, with its name, the system's error number and the
// program's words for it. A news file that cannot be read, or a bulletin
// that cannot be written whole (a full disk, a file size limit), is
// IoFailure, with the report a stop of the program would give (its code is
// the system's error number, or 1). Either way the previous bulletins stay as
// they were.
// NotWritten is the command's: the rebuild failed and it said so.
enum class RebuildOutcome { Built, EmptyNewsFile, BuiltWithoutCopies, CannotCreate, IoFailure, NotWritten };

struct RebuildResult : FileResult<RebuildOutcome> {
  int messages = 0;  // published, once built
  ProgramExit stop;  // IoFailure: the report, and the exit code a job ends with
};

RebuildResult RebuildOutputFiles(StyleTemplate& tpl, const NewsConfig& config, bool centerText);

// The same, writing UTF-8 copies of both bulletins in the same pass (see
// utf8_copy.h), each replaced as the bulletins are and put in place after
// them. A copy that cannot be made at all leaves both copies out: the
// bulletins are written all the same, the outcome is BuiltWithoutCopies with
// the name that failed and the system's error number. Empty names: no copies.
struct Utf8CopyNames {
  std::string ansiName, asciiName;
};
RebuildResult RebuildOutputFiles(StyleTemplate& tpl, const NewsConfig& config, bool centerText,
                                 const Utf8CopyNames& copies);

// A text line laid out in 73 columns.
std::string JustifyLine(const std::string& line, bool centred);

}  // namespace gzt
