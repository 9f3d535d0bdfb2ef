#include "shell/shell.h"

#include "config/config_checks.h"
#include "screens/config_problems.h"
#include "config/config_file.h"
#include "screens/kept_texts.h"
#include "sys/program_exit.h"
#include "screens/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"

namespace gzt {

int RunGazetron(Kit& kit) {
  App app(kit);
  app.messageTable[0] = NewsMessage{};
  app.selectedIndex = 1;
  LoadConfig(app.config);
  // The bulletins as they stand are taken to be written with it.
  app.bulletinsWrittenWith = UsableConfig(app.config);
  int code = 0;
  // The windows a command has open beyond the menu's boxes, closed when a
  // hang-up unwinds it; at start-up there are no menu boxes yet.
  size_t menuWindows = 0;
  bool inCommand = true;
  try {
    app.newsFilePrepared = false;
    PrepareNewsStore(app);
    app.exitFlag = false;
    kit.screen.Clear(kit.startAttr);
    ShowConfigProblems(kit, app.config);
    OfferSavedTexts(app);
    BuildMainMenu(app.menu);
    inCommand = false;
    while (!app.exitFlag) {
      PrepareMenu(app);
      const uint32_t key = MenuChoose(kit, app.menu);
      menuWindows = kit.WindowCount();
      inCommand = true;
      DispatchCommand(app, key);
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
  MenuRemove(kit, app.menu);
  kit.screen.Clear(kit.startAttr);
  kit.Present();
  SaveConfig(app.config);
  if (code != 0) throw ProgramExit{code, {}};
  return 0;
}

}  // namespace gzt
