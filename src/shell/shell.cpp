#include "shell/shell.h"

#include "config/config_checks.h"
#include "screens/config_problems.h"
#include "config/config_file.h"
#include "screens/kept_texts.h"
#include "store/news_file.h"
#include "sys/find_on_path.h"
#include "sys/program_exit.h"
#include "kit/menu.h"
#include "kit/popups.h"
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"

namespace gzt {

namespace {

constexpr TextAttr kQuestionAttr = 0x0E;
constexpr size_t kQuestionWidth = 74;  // the default answer follows: " [Y]  "

// Exit's save of gzt.cnf. Where the file found cannot be written (a
// read-only directory on PATH, a full disk), the Sysop is offered the
// current directory's gzt.cnf instead, and otherwise the way back to the
// menu: no setting is lost unless the Sysop says so. A session that ended
// (hang-up, SIGTERM) has nobody to ask: the current directory is tried.
// False when the Sysop goes back to the menu.
bool SaveConfigAtExit(Kit& kit, const NewsConfig& config, bool canAsk) {
  const std::string name = ConfigFileToSave();
  ConfigWriteResult written = WriteConfigFile(config, name);
  if (written.outcome == ConfigWriteOutcome::Written) return true;
  std::string why = written.reason;
  const std::string here = kConfigFileName;
  if (name != here) {
    const bool tryHere =
        !canAsk || AskYesNo(kit, FitOnRow("Error writing to file ", why, ". Save it here? Y/N", kQuestionWidth), 1, 1,
                               kQuestionAttr, 'Y');
    ClearHelpLine(kit);
    if (tryHere) {
      written = WriteConfigFile(config, here);
      if (written.outcome == ConfigWriteOutcome::Written) return true;
      why = written.reason;
    }
  }
  if (canAsk) {
    const bool leave =
        AskYesNo(kit, FitOnRow("Error writing to file ", why, ". Leave unsaved? Y/N", kQuestionWidth), 1, 1,
                 kQuestionAttr, 'N');
    ClearHelpLine(kit);
    if (!leave) return false;
  }
  throw written.stop;
}

}  // namespace

int RunGazetron(Kit& kit) {
  App app(kit);
  app.news.messageTable[0] = NewsMessage{};
  app.news.selectedIndex = 1;
  // What is found before start-up, to tell the Sysop what it created.
  const bool hadConfig = FindOnPath(kConfigFileName).found;
  const bool hadNews = FindOnPath(kNewsFileName).found;
  LoadConfig(app.config);
  // The bulletins as they stand are taken to be written with it.
  app.bulletins.writtenWith = UsableConfig(app.config);
  int code = 0;
  // The windows a command has open beyond the menu's boxes, closed when a
  // hang-up unwinds it; at start-up there are no menu boxes yet.
  size_t menuWindows = 0;
  bool inCommand = true;
  bool started = false;
  for (;;) {
    try {
      if (!started) {
        PrepareNewsStore(app);
        kit.screen.Clear(kit.startAttr);
        ShowConfigProblems(kit, app.config);
        OfferSavedTexts(kit, app.news, app.editor);
        BuildMainMenu(app.menu);
        // A row-1 notice until the first key, after the first help text,
        // which stays as every start shows it (a notice has a blank at each end).
        const std::string first = app.menu.boxes[0].items[0].help + ": ";
        const std::string created =
            CreatedFilesNotice(!hadConfig && FindOnPath(kConfigFileName).found,
                               !hadNews && FindOnPath(kNewsFileName).found, WorkingDirectory(), 78 - first.size());
        if (!created.empty()) kit.PostNotice(first + created);
        started = true;
      } else {
        // Back from an Exit whose configuration could not be saved.
        MenuDrawAgain(kit, app.menu);
      }
      inCommand = false;
      for (CommandOutcome outcome = CommandOutcome::Continue; outcome != CommandOutcome::Exit;) {
        PrepareMenu(app);
        const uint32_t key = MenuChoose(kit, app.menu);
        menuWindows = kit.WindowCount();
        inCommand = true;
        outcome = DispatchCommand(app, key);
        inCommand = false;
      }
    } catch (const SessionEnded& e) {
      // A hang-up or SIGTERM while waiting for a key (from the first notice
      // at start on) ends the run as Exit does, so no configuration change is
      // lost; the exit code tells why.
      // Dialogs with a value in hand have put it back on the way here; the
      // boxes still open close as Esc would close them.
      if (inCommand)
        while (kit.WindowCount() > menuWindows) kit.CloseWindow();
      code = 128 + e.signal;
    }
    MenuTakeOff(kit, app.menu);
    kit.screen.Clear(kit.startAttr);
    kit.Present();
    bool saved = false;
    try {
      saved = SaveConfigAtExit(kit, app.config, code == 0);
    } catch (const SessionEnded& e) {
      // Hung up while asked: the current directory is tried as for any hang-up.
      code = 128 + e.signal;
      saved = SaveConfigAtExit(kit, app.config, false);
    }
    if (saved) break;
    kit.screen.Clear(kit.startAttr);
  }
  if (code != 0) throw ProgramExit{code, app.editor.exitNotes};
  return 0;
}

}  // namespace gzt
