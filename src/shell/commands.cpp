#include "shell/commands.h"

#include <cstring>

#include "screens/color_picker.h"
#include "config/config_checks.h"
#include "screens/setup_form.h"
#include "screens/style_select.h"
#include "screens/message_commands.h"
#include "store/news_file.h"
#include "store/news_journal.h"
#include "screens/lock_question.h"
#include "screens/viewer.h"
#include "bulletin/bulletin_state.h"
#include "bulletin/rebuild.h"
#include "shell/menu_tree.h"
#include "kit/popups.h"

namespace gzt {

namespace {

constexpr TextAttr kQuestionAttr = 0x0E;  // as the other row-1 questions
constexpr int kEmptyNoticeMs = 2000;

// Stale against the news file or against the settings they were written with.
bool OutOfDate(App& app) {
  const NewsConfig c = UsableConfig(app.config);
  if (!app.bulletinsWrittenWith) app.bulletinsWrittenWith = c;
  return BulletinsOutOfDate(c, *app.bulletinsWrittenWith);
}

void SetupCommand(App& a) { RunSetupForm(a.kit, a.config, 9, 7, 0x13, 0x13, 0x4F); }
void SelectStyleCommand(App& a, int code, const char* name) { SelectStyle(a.kit, a.config, code, name); }
void PickColorCommand(App& a, int slot, const char* title) {
  TextAttr& value = ColorSlot(a.config.colors, slot);
  PickColor(a.kit, 49, 8, value, value, a.config, slot, title);
}


// The listing needs the whole screen; the menu comes back as it was.
void ViewAnsiCommand(App& a) {
  MenuTakeOff(a.kit, a.menu);
  ViewAnsiFile(a.kit, UsableConfig(a.config));
  MenuDrawAgain(a.kit, a.menu);
}

void ViewAsciiCommand(App& a) {
  MenuTakeOff(a.kit, a.menu);
  ViewAsciiFile(a.kit, UsableConfig(a.config));
  MenuDrawAgain(a.kit, a.menu);
}

constexpr CommandEntry kCommands[] = {
    {kCmdExit, ExitCommand},
    {kCmdAddMessage, AddNewMessage},
    {kCmdEdit, EditMessage},
    {kCmdDelete, DeleteMessage},
    {kCmdViewAnsi, ViewAnsiCommand},
    {kCmdViewAscii, ViewAsciiCommand},
    {kCmdImportText, ImportText},
    {kCmdDriveIn, [](App& a) { SelectStyleCommand(a, 4, "DriveIn"); }},
    {kCmdSetup, SetupCommand},
    {kCmdThreeDee, [](App& a) { SelectStyleCommand(a, 5, "ThreeDee"); }},
    {kCmdPrinterPaper, [](App& a) { SelectStyleCommand(a, 0, "PrinterPaper"); }},
    {kCmdNewsPaper, [](App& a) { SelectStyleCommand(a, 2, "NewsPaper"); }},
    {kCmdMarquis, [](App& a) { SelectStyleCommand(a, 1, "Marquis"); }},
    {kCmdBanner, [](App& a) { SelectStyleCommand(a, 3, "Banner"); }},
    {kCmdSimple, [](App& a) { SelectStyleCommand(a, 6, "Simple"); }},
    {kCmdBorderColor, [](App& a) { PickColorCommand(a, 1, " Select Border Color "); }},
    {kCmdBbsSysopColor, [](App& a) { PickColorCommand(a, 2, " Select BBS/Sysop Color "); }},
    {kCmdDateTimeColor, [](App& a) { PickColorCommand(a, 3, " Select Color for Date/Time "); }},
    {kCmdHeadlineColor, [](App& a) { PickColorCommand(a, 4, " Select HeadLine Color "); }},
    {kCmdLine1Color, [](App& a) { PickColorCommand(a, 5, " Select First Line Color "); }},
    {kCmdLine2Color, [](App& a) { PickColorCommand(a, 6, " Select Second Line Color "); }},
    {kCmdCenterText, [](App& a) { RebuildCommand(a, true); }},
    {kCmdLeftJustify, [](App& a) { RebuildCommand(a, false); }},
};

}  // namespace

CommandAction FindCommand(uint32_t key) {
  for (const auto& c : kCommands)
    if (c.key == (key & 0xFFFF)) return c.action;
  return nullptr;
}

void DispatchCommand(App& app, uint32_t key) {
  if (CommandAction action = FindCommand(key)) action(app);
}

RebuildOutcome RebuildOutputFilesCommand(App& app, const NewsConfig& usable) {
  RebuildOutcome outcome = RebuildOutcome::Built;
  int messages = 0;
  try {
    outcome = RebuildOutputFiles(app.styleTemplate, usable, app.centerText, Utf8CopyNames{}, nullptr, &messages);
  } catch (const OutputFileError& e) {
    // Nothing forces an exit: the previous bulletins are unchanged (a
    // bulletin goes in place only whole), and the Sysop can fix the output
    // path in Setup, or make room, and rebuild again.
    PressAnyKey(app.kit,
                FitOnRow(e.lines.front() + ": ", e.fileName + ": " + std::strerror(e.error), ""));
    return RebuildOutcome::NotWritten;
  } catch (const ProgramExit& e) {
    const std::string head = e.lines.size() > 1 ? e.lines[0] + ": " : std::string();
    std::string rest;
    for (size_t i = head.empty() ? 0 : 1; i < e.lines.size(); ++i) rest += (rest.empty() ? "" : ": ") + e.lines[i];
    PressAnyKey(app.kit, FitOnRow(head, rest, ""));
    return RebuildOutcome::NotWritten;
  }
  if (outcome == RebuildOutcome::EmptyNewsFile) {
    OpenInfoBox(app.kit, "Empty DAT file", "Use Add New Message", "Nothing to Rebuild");
    app.kit.DelayMs(kEmptyNoticeMs);
    ClosePopup(app.kit);
    return outcome;
  }
  app.bulletinsWrittenWith = usable;
  app.kit.PostNotice("Built " + usable.ansiFileName + " and " + usable.asciiFileName + ": " +
                     std::to_string(messages) + (messages == 1 ? " message" : " messages"));
  return outcome;
}

void RebuildCommand(App& app, bool center) {
  app.centerText = center;
  app.rebuiltThisSession = true;
  FileLock lock;
  const std::string newsName = LocateNewsFile();
  if (!LockNewsFile(app.kit, lock, newsName)) return;
  // A half-copied news file is never published.
  if (lock.held()) {
    const LeftOver left = FinishInterruptedUpdate(newsName);
    ShowLeftOver(app.kit, left);
    if (left == LeftOver::Blocked || (left == LeftOver::SetAside && left.damaged) || !DamageMark(newsName).empty()) {
      PressAnyKey(app.kit, FitOnRow("Nothing rebuilt: ", newsName, " may be damaged; change it first."));
      return;
    }
  }
  // A value of gzt.cnf that fails its check (shown at start) gives way to its
  // default, so nothing is written outside the output directory.
  const NewsConfig c = UsableConfig(app.config);
  OpenInfoBox(app.kit, " Rebuilding ", c.outputPath + c.ansiFileName, c.outputPath + c.asciiFileName);
  RebuildOutputFilesCommand(app, c);
  ClosePopup(app.kit);
}

void ExitCommand(App& app) {
  const NewsConfig c = UsableConfig(app.config);
  if (OutOfDate(app)) {
    ClearHelpLine(app.kit);
    const bool rebuild =
        AskYesNo(app.kit, "The bulletins are out of date. Rebuild them now?", 1, 1, kQuestionAttr, 'Y');
    ClearHelpLine(app.kit);
    if (rebuild) {
      // Without a rebuild in this session, the last one is the one the
      // bulletin shows, perhaps written by a scheduled job.
      RebuildCommand(app, app.rebuiltThisSession ? app.centerText
                                                 : BulletinJustification(c).value_or(app.centerText));
    }
  }
  app.exitFlag = true;
}

void PrepareMenu(App& app) {
  // Another session's change makes the bulletins out of date as well: the
  // help line looks again at every key.
  const auto rebuildHelp = [&app](Menu& menu) {
    SetRebuildHelp(menu, OutOfDate(app));
  };
  rebuildHelp(app.menu);
  if (!app.menu.beforeHelp) app.menu.beforeHelp = rebuildHelp;
  HighlightStyle(app.menu, app.config.style);
}

}  // namespace gzt
