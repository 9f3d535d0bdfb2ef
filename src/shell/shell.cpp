#include "shell/shell.h"

#include "config/config_file.h"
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
  while (!app.exitFlag) DispatchCommand(app, MenuChoose(kit, app.menu));
  MenuRemove(kit, app.menu);
  kit.screen.Clear(kit.startAttr);
  kit.Present();
  SaveConfig(app.config);
  return 0;
}

}  // namespace gzt
