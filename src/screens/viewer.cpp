#include "screens/viewer.h"

#include <sys/stat.h>

#include "sys/find_on_path.h"
#include "sys/line_reader.h"
#include "sys/program_exit.h"
#include "kit/popups.h"

namespace gzt {

namespace {
constexpr char kEsc = '\x1B';
constexpr int kPageLines = 24;
constexpr int kNotFoundMs = 2000;

// The program's clear-screen: blank in the start attribute, console homed.
void ClearScreen(Kit& kit, Console& con) { con.ClearScreen(kit.startAttr); }

void ViewOutputFile(Kit& kit, const std::string& fileName, bool emptyLineFirst) {
  const CursorShape shape = kit.screen.cursorShape;
  kit.screen.cursorShape = CursorShape::Normal;
  Console con(kit, kit.startAttr);
  ClearScreen(kit, con);
  if (emptyLineFirst) con.Write("\r\n");
  if (!ViewFile(kit, fileName, con)) {
    con.Write("Hit any key ...");
    WaitKey(kit);
  }
  ClearScreen(kit, con);
  kit.screen.cursorShape = shape;
}
}  // namespace

bool IsContinuationLine(const std::string& line) {
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] != kEsc || line[i + 1] != '[') continue;
    size_t j = i + 2;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
    if (j + 1 < line.size() && line[j] == 'C' && line[j + 1] == kEsc) return true;
  }
  return false;
}

namespace {

// A bulletin is a plain file (or a link to one). A device or a FIFO at its
// name (/dev/zero, planted by another user) would be read for good, the
// program deaf to keys and hang-ups: it is no bulletin, as a directory is not.
bool IsPlainFile(const std::string& name) {
  struct stat st{};
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool ViewFile(Kit& kit, const std::string& fileName, Console& device) {
  if (!IsPlainFile(fileName)) {
    OpenInfoBox(kit, " File Not Found ", fileName, "Please use ReBuild");
    kit.DelayMs(kNotFoundMs);
    ClosePopup(kit);
    return true;
  }
  LineReader in;
  int err = 0;
  if (!in.Open(fileName, &err)) StopOnIoError("opening", fileName, err);
  int pageLines = 0;
  bool stopped = false;
  while (!stopped && !in.AtEnd()) {
    const std::string line = in.ReadLine();
    device.Write(line);
    device.Write("\r\n");
    if (!IsContinuationLine(line)) ++pageLines;
    if (pageLines >= kPageLines) {
      AskMore(kit, stopped);
      if (stopped) {
        device.Write("\x1B[0m\r\n");
        ClearScreen(kit, device);
      }
      pageLines = 0;
    }
  }
  if (!in.Close(&err)) StopOnIoError("closing", fileName, err);
  return stopped;
}

void ViewAnsiFile(Kit& kit, const NewsConfig& config) {
  ViewOutputFile(kit, config.outputPath + config.ansiFileName, true);
}

void ViewAsciiFile(Kit& kit, const NewsConfig& config) {
  ViewOutputFile(kit, config.outputPath + config.asciiFileName, false);
}

}  // namespace gzt
