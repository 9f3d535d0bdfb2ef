#include "shell/startup.h"

#include <limits.h>
#include <unistd.h>

#include "screens/message_commands.h"
#include "store/news_file.h"
#include "store/news_journal.h"
#include "screens/lock_question.h"
#include "sys/file_lock.h"
#include "sys/stale_temporaries.h"
#include "config/config_checks.h"
#include "config/config_file.h"
#include "sys/printable.h"

namespace gzt {

// The first call of the message selection only makes sure the news file
// exists; its results are not used. An update that a kill or a power cut
// interrupted once its journal was complete is finished before anything
// reads the file, and the Sysop is told; temporaries that killed sessions
// of this user left are removed.
void PrepareNewsStore(App& app) {
  SelectMessage(app.kit, app.news, kNewsFileName, SelectCall::StartUp);
  FileLock lock;
  const std::string newsName = LocateNewsFile();
  if (!LockNewsFile(app.kit, lock, newsName) || !lock.held()) return;
  const LeftOver left = FinishInterruptedUpdate(newsName);
  RemoveStalePickedTexts();
  lock.Release();
  // What Exits and rebuilds killed at their rename left: gone before the
  // Sysop lists a directory (Import Text) or the disk fills with them.
  const NewsConfig usable = UsableConfig(app.config);
  for (const std::string& name : {ConfigFileToSave(), usable.outputPath + usable.ansiFileName,
                                  usable.outputPath + usable.asciiFileName})
    RemoveUnheldTemporaries(name);
  ShowLeftOver(app.kit, left);
}

std::string CreatedFilesNotice(bool config, bool news, const std::string& dir, size_t width) {
  if (!config && !news) return "";
  const std::string what = config && news ? "created gzt.cnf and GZT.DAT in "
                           : config       ? "created gzt.cnf in "
                                          : "created GZT.DAT in ";
  std::string where = Printable(dir);
  const size_t room = width > what.size() + 4 ? width - what.size() : 4;
  if (where.size() > room) where = "..." + where.substr(where.size() - (room - 3));
  return what + where;
}

std::string WorkingDirectory() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return "./";
  std::string dir(buf);
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

}  // namespace gzt
