#include "screens/viewer.h"

#include <cerrno>

#include "sys/find_on_path.h"
#include "sys/line_reader.h"
#include "sys/program_exit.h"
#include "kit/popups.h"

namespace gzt {

namespace {
constexpr char kEsc = '\x1B';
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

bool ViewFile(Kit& kit, const std::string& fileName, Console& device) {
  // A bulletin is a plain file, or a link of the Sysop's own to one. A device
  // or a FIFO at its name (/dev/zero, planted by another user) would be read
  // for good, the program deaf to keys and hang-ups; a link of another user
  // could show any file: none of them is a bulletin, as a directory is not.
  LineReader in;
  int err = 0;
  if (fileName.empty() || !in.Open(fileName, &err)) {
    OpenInfoBox(kit, " File Not Found ", fileName, "Please use ReBuild");
    // What is there instead, on row 1 for as long as the box shows.
    if (err != ENOENT && !in.refusal().empty()) kit.screen.Write(1, 1, in.refusal().substr(0, 80), 0x0E);
    kit.DelayMs(kNotFoundMs);
    if (err != ENOENT && !in.refusal().empty()) ClearHelpLine(kit);
    ClosePopup(kit);
    return true;
  }
  // A page is what the terminal shows above the "-More-" row: 24 lines on
  // 25 rows, 23 on 24.
  const int pageSize = kit.BottomRow() - 1;
  int pageLines = 0;
  bool stopped = false;
  while (!stopped && !in.AtEnd()) {
    const std::string line = in.ReadLine();
    device.Write(line);
    device.Write("\r\n");
    if (!IsContinuationLine(line)) ++pageLines;
    if (pageLines >= pageSize) {
      stopped = AskMore(kit);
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
