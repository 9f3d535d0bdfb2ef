#include "shell/shell.h"

#include "config/config_file.h"
#include "screen/program_exit.h"
#include "shell/app.h"
#include "shell/commands.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"

namespace gzt {

int RunGazetron(Kit& kit) {
  App app(kit);
  app.messageTable[0] = NewsMessage{};
  app.selectedIndex = 1;
  LoadConfig(app.config);
  app.newsFilePrepared = false;
  PrepareNewsStore(app);
  app.exitFlag = false;
  kit.screen.Clear(kit.startAttr);
  BuildMainMenu(app.menu);
  int code = 0;
  try {
    while (!app.exitFlag) DispatchCommand(app, MenuChoose(kit, app.menu));
  } catch (const SessionEnded& e) {
    // A hang-up or SIGTERM while waiting for a key ends the run as Exit
    // does, so no configuration change is lost; the exit code tells why.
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
