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
bool OutOfDate(const NewsConfig& config, BulletinSession& bulletins) {
  const NewsConfig c = UsableConfig(config);
  if (!bulletins.writtenWith) bulletins.writtenWith = c;
  return BulletinsOutOfDate(c, *bulletins.writtenWith);
}

// The Setup form's place and colours as the menu opens it.
constexpr SetupFormLook kSetupLook{9, 7, 0x13, 0x13, 0x4F};
// The colour picker's anchor beside the menu.
constexpr int kPickerX = 49, kPickerY = 8;

void SetupCommand(App& a) { RunSetupForm(a.kit, a.config, kSetupLook); }

template <OutputStyle style>
CommandOutcome SelectStyleCommand(App& a) {
  SelectStyle(a.kit, a.config, style, StyleDisplayName(style));
  return CommandOutcome::Continue;
}

// The colour commands' slots (ColorSlot numbers) and picker titles.
struct ColorCommand {
  int slot;
  const char* title;
};
constexpr ColorCommand kColorCommands[] = {
    {1, " Select Border Color "},       {2, " Select BBS/Sysop Color "},
    {3, " Select Color for Date/Time "}, {4, " Select HeadLine Color "},
    {5, " Select First Line Color "},   {6, " Select Second Line Color "},
};

template <int slot>
CommandOutcome PickColorCommand(App& a) {
  const ColorCommand& c = kColorCommands[slot - 1];
  TextAttr& value = ColorSlot(a.config.colors, c.slot);
  value = PickColor(a.kit, kPickerX, kPickerY, value, a.config, c.slot, c.title);
  return CommandOutcome::Continue;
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

// A command after which the menu is asked again.
template <void (*command)(App&)>
CommandOutcome GoOn(App& a) {
  command(a);
  return CommandOutcome::Continue;
}

// The message commands with the parts of the session each needs.
void AddCommand(App& a) { AddNewMessage(a.kit, a.news, a.editor); }
void EditCommand(App& a) { EditMessage(a.kit, a.news, a.editor); }
void DeleteCommand(App& a) { DeleteMessage(a.kit, a.news); }
void ImportCommand(App& a) { ImportText(a.kit, a.news, a.editor); }

template <bool center>
CommandOutcome Rebuild(App& a) {
  RebuildCommand(a.kit, a.config, a.bulletins, center);
  return CommandOutcome::Continue;
}

constexpr CommandEntry kCommands[] = {
    {kCmdExit, ExitCommand},
    {kCmdAddMessage, GoOn<AddCommand>},
    {kCmdEdit, GoOn<EditCommand>},
    {kCmdDelete, GoOn<DeleteCommand>},
    {kCmdViewAnsi, GoOn<ViewAnsiCommand>},
    {kCmdViewAscii, GoOn<ViewAsciiCommand>},
    {kCmdImportText, GoOn<ImportCommand>},
    {kCmdDriveIn, SelectStyleCommand<kDriveIn>},
    {kCmdSetup, GoOn<SetupCommand>},
    {kCmdThreeDee, SelectStyleCommand<kThreeDee>},
    {kCmdPrinterPaper, SelectStyleCommand<kPrinterPaper>},
    {kCmdNewsPaper, SelectStyleCommand<kNewsPaper>},
    {kCmdMarquis, SelectStyleCommand<kMarquis>},
    {kCmdBanner, SelectStyleCommand<kBanner>},
    {kCmdSimple, SelectStyleCommand<kSimple>},
    {kCmdBorderColor, PickColorCommand<1>},
    {kCmdBbsSysopColor, PickColorCommand<2>},
    {kCmdDateTimeColor, PickColorCommand<3>},
    {kCmdHeadlineColor, PickColorCommand<4>},
    {kCmdLine1Color, PickColorCommand<5>},
    {kCmdLine2Color, PickColorCommand<6>},
    {kCmdCenterText, Rebuild<true>},
    {kCmdLeftJustify, Rebuild<false>},
};

}  // namespace

CommandAction FindCommand(uint32_t key) {
  for (const auto& c : kCommands)
    if (c.key == (key & 0xFFFF)) return c.action;
  return nullptr;
}

CommandOutcome DispatchCommand(App& app, uint32_t key) {
  if (CommandAction action = FindCommand(key)) return action(app);
  return CommandOutcome::Continue;
}

RebuildOutcome RebuildOutputFilesCommand(Kit& kit, BulletinSession& bulletins, const NewsConfig& usable) {
  const RebuildResult result = RebuildOutputFiles(bulletins.styleTemplate, usable, bulletins.centerText);
  if (result.outcome == RebuildOutcome::IoFailure) {
    const std::vector<std::string>& lines = result.stop.lines;
    const std::string head = lines.size() > 1 ? lines[0] + ": " : std::string();
    std::string rest;
    for (size_t i = head.empty() ? 0 : 1; i < lines.size(); ++i) rest += (rest.empty() ? "" : ": ") + lines[i];
    PressAnyKey(kit, FitOnRow(head, rest, ""));
    return RebuildOutcome::NotWritten;
  }
  // Nothing forces an exit: the previous bulletins are unchanged (a bulletin
  // goes in place only whole), and the Sysop can fix the output path in
  // Setup, or make room, and rebuild again.
  if (result.outcome == RebuildOutcome::CannotCreate) {
    PressAnyKey(kit, FitOnRow(result.reason + ": ", result.file + ": " + std::strerror(result.error), ""));
    return RebuildOutcome::NotWritten;
  }
  const RebuildOutcome outcome = result.outcome;
  const int messages = result.messages;
  if (outcome == RebuildOutcome::EmptyNewsFile) {
    OpenInfoBox(kit, "Empty DAT file", "Use Add New Message", "Nothing to Rebuild");
    kit.DelayMs(kEmptyNoticeMs);
    ClosePopup(kit);
    return outcome;
  }
  bulletins.writtenWith = usable;
  kit.PostNotice("Built " + usable.ansiFileName + " and " + usable.asciiFileName + ": " +
                     std::to_string(messages) + (messages == 1 ? " message" : " messages"));
  return outcome;
}

void RebuildCommand(Kit& kit, const NewsConfig& config, BulletinSession& bulletins, bool center) {
  bulletins.centerText = center;
  bulletins.rebuiltThisSession = true;
  FileLock lock;
  const std::string newsName = LocateNewsFile();
  if (!LockNewsFile(kit, lock, newsName)) return;
  // A half-copied news file is never published.
  if (lock.held()) {
    const LeftOver left = FinishInterruptedUpdate(newsName);
    ShowLeftOver(kit, left);
    if (left == LeftOver::Blocked || (left == LeftOver::SetAside && left.damaged) || !DamageMark(newsName).empty()) {
      PressAnyKey(kit, FitOnRow("Nothing rebuilt: ", newsName, " may be damaged; change it first."));
      return;
    }
  }
  // A value of gzt.cnf that fails its check (shown at start) gives way to its
  // default, so nothing is written outside the output directory.
  const NewsConfig c = UsableConfig(config);
  OpenInfoBox(kit, " Rebuilding ", c.outputPath + c.ansiFileName, c.outputPath + c.asciiFileName);
  RebuildOutputFilesCommand(kit, bulletins, c);
  ClosePopup(kit);
}

CommandOutcome ExitCommand(App& app) {
  const NewsConfig c = UsableConfig(app.config);
  if (OutOfDate(app.config, app.bulletins)) {
    ClearHelpLine(app.kit);
    const bool rebuild =
        AskYesNo(app.kit, "The bulletins are out of date. Rebuild them now?", 1, 1, kQuestionAttr, 'Y');
    ClearHelpLine(app.kit);
    if (rebuild) {
      // Without a rebuild in this session, the last one is the one the
      // bulletin shows, perhaps written by a scheduled job.
      const BulletinSession& b = app.bulletins;
      const bool center = b.rebuiltThisSession ? b.centerText : BulletinJustification(c).value_or(b.centerText);
      RebuildCommand(app.kit, app.config, app.bulletins, center);
    }
  }
  return CommandOutcome::Exit;
}

void PrepareMenu(App& app) {
  // Another session's change makes the bulletins out of date as well: the
  // help line looks again at every key.
  const auto rebuildHelp = [&app](Menu& menu) {
    SetRebuildHelp(menu, OutOfDate(app.config, app.bulletins));
  };
  rebuildHelp(app.menu);
  if (!app.menu.beforeHelp) app.menu.beforeHelp = rebuildHelp;
  HighlightStyle(app.menu, app.config.style);
}

}  // namespace gzt
