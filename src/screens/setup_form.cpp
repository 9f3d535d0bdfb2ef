#include "screens/setup_form.h"

#include "config/config_checks.h"
#include "config/output_path.h"
#include "config/config_file.h"
#include "config/page_length.h"
#include "kit/form.h"
#include "sys/program_exit.h"
#include "kit/popups.h"

namespace gzt {

namespace {

constexpr TextAttr kHelpAttr = 0x0E;
constexpr const char* kTitle = " SetUp - <Esc> when done ";
constexpr int kOutputPathField = 2;
constexpr int kAnsiFileField = 3;
constexpr int kAsciiFileField = 4;

// Prompts, fields, the field being edited, control characters: on a colour
// display, and on a monochrome one (a terminal without colours).
constexpr FormColors kSetupColors{0x1F, 0x1E, 0x74, 0x0E};
constexpr FormColors kMonoSetupColors{0x0F, 0x70, 0x70, 0x70};

struct SetupField {
  const char* prompt;
  const char* help;
  size_t maxLength;  // the record's maximum
  int width;         // the columns on screen; a longer text scrolls
};
constexpr SetupField kSetupFields[] = {
    {"       BBS Name:", "Enter the BBS name", kBbsNameMax, 30},
    {"     Sysop Name:", "Enter the Sysop name ", kSysopNameMax, 25},
    {"    Output Path:", "Enter the directory for output files", kOutputPathMax, 40},
    {" ANSI File Name:", "Enter the output ANSI filename", kFileNameMax, 13},
    {"ASCII File Name:", "Enter the output ASCII filename", kFileNameMax, 13},
    {"   Initial Code:", "Enter Control Code to be placed at the beginning of the output files", kControlCodeMax, 40},
    {" Control Code 1:", "Enter first Control Code to be placed between output messages", kControlCodeMax, 40},
    {" Control Code 2:", "Enter second Control Code to be placed between output messages", kControlCodeMax, 40},
    {" Control Code 3:", "Enter third Control Code to be placed between output messages", kControlCodeMax, 40},
    {"    Page Length:", "Enter the rows your BBS shows between pauses (empty: page-fit off)", kPageLengthWidth,
     static_cast<int>(kPageLengthWidth)},
};
constexpr int kFieldCount = sizeof kSetupFields / sizeof kSetupFields[0];
// The nine strings come first; the page length, a number, last, on the row
// of the style beside it.
constexpr int kPageLengthField = 9;
constexpr int kStringFieldCount = kPageLengthField;
constexpr int kPageLengthError = 11;
constexpr const char* kPageLengthMessage = "Page length: a number of rows up to 255, or empty for off ";

bool ValidatePageLength(const std::string& text, int& code, std::string& message) {
  if (ParsePageLength(text)) return true;
  code = kPageLengthError;
  message = kPageLengthMessage;
  return false;
}

// The nine strings the form edits, in field order.
std::string* Bound(NewsConfig& c, int field) {
  std::string* const all[kStringFieldCount] = {&c.bbsName,         &c.sysopName,       &c.outputPath,
                                         &c.ansiFileName,    &c.asciiFileName,   &c.controlCodes[0],
                                         &c.controlCodes[1], &c.controlCodes[2], &c.controlCodes[3]};
  return all[field];
}

void WriteHelp(Kit& kit, int field) {
  kit.screen.Write(1, 1, std::string(79, ' '), kHelpAttr);
  kit.screen.Write(1, 1, kSetupFields[field].help, kHelpAttr);
}

void ReportFormError(Kit& kit, int code, const std::string& message) {
  PressAnyKey(kit, message);
  if (code >= 0 && code <= 3) {
    // The form ends the program after a fatal error of its own.
    kit.screen.cursorShape = CursorShape::Normal;
    kit.screen.Clear(kit.startAttr);
    kit.Present();
  }
}

}  // namespace

void RunSetupForm(Kit& kit, NewsConfig& config, const SetupFormLook& look) {
  const int x = look.x, y = look.y;
  Form form;
  form.colors = kit.HasColors() ? kSetupColors : kMonoSetupColors;
  form.preEdit = [&kit](int field) { WriteHelp(kit, field); };
  form.onError = [&kit](int code, const std::string& message) { ReportFormError(kit, code, message); };
  form.beepOnError = true;
  form.firstKeyReplaces = true;
  form.wrap = true;
  // The title says "<Esc> when done": Esc keeps what was typed, in the field
  // in hand as well.
  form.escStores = true;
  // A line break typed into a field would shift every later line of gzt.cnf.
  form.refusedBytes = kLineBreakingBytes;

  std::string working[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i) {
    const bool pageLength = i == kPageLengthField;
    working[i] = pageLength ? PageLengthText(config.pageLength) : *Bound(config, i);
    FieldCheck check;
    if (i == kOutputPathField) check = ValidateOutputPath;
    // The bulletins are written in the output directory under these names.
    if (i == kAnsiFileField || i == kAsciiFileField) check = ValidateFileName;
    if (pageLength) check = ValidatePageLength;
    const int row = pageLength ? y + 13 : y + 2 + i;
    AddFormField(form, kSetupFields[i].prompt, x + 2, row, x + 19, row, kSetupFields[i].width, working[i], check,
                 static_cast<int>(kSetupFields[i].maxLength));
  }

  WindowSpec w;
  w.left = x;
  w.top = y;
  w.right = x + 60;
  w.bottom = y + 14;
  w.windowAttr = look.windowAttr;
  w.frameAttr = look.frameAttr;
  w.titleAttr = look.titleAttr;
  w.title = kTitle;
  if (!kit.OpenWindow(w)) throw ProgramExit{1, {"The Setup window does not fit on the screen."}};
  kit.WindowWrite(2, 11, "Refer to your BBS hostware manual for the definition of ", 0x13);
  kit.WindowWrite(2, 12, "the control codes that will work with your software. ", 0x13);
  kit.WindowWrite(29, 13, "Current Style = " + StyleName(config.style), 0x13);

  // A session ending under the form drops the field in hand (nobody is
  // there to see its check); those left earlier are kept; then the hang-up
  // goes on up.
  bool ended = false;
  SessionEnded why{0};
  try {
    RunForm(kit, form, 0);
  } catch (const SessionEnded& e) {
    ended = true;
    why = e;
  }

  std::string& path = working[kOutputPathField];
  const std::optional<std::string> cleaned = CleanOutputPath(path);
  if (cleaned && cleaned->size() <= kOutputPathMax) path = *cleaned;
  for (int i = 0; i < kStringFieldCount; ++i) *Bound(config, i) = CutTo(working[i], kSetupFields[i].maxLength);
  config.pageLength = ParsePageLength(working[kPageLengthField]).value_or(config.pageLength);

  kit.CloseWindow();
  if (ended) throw why;
}

}  // namespace gzt
