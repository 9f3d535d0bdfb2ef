// One change of the news file in the current directory exactly as the
// message commands make it once the Sysop has typed (the lock, the store's
// transaction), without a screen: the crash sweep kills it at each of its
// file-changing system calls. Usage: store_driver add|edit|delete N
// (N is the message edited or deleted; the edited text is edited.txt), or
// store_driver config 0: Exit's save of gzt.cnf with a changed BBS name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config_file.h"
#include "store/news_file.h"
#include "screens/lock_question.h"
#include "sys/file_lock.h"
#include "sys/program_exit.h"
#include "sys/system_clock.h"

constexpr char kEditedText[] = "edited.txt";

int main(int argc, char** argv) {
  using namespace gzt;
  if (argc != 3) return 64;
  const std::string op = argv[1];
  const int n = std::atoi(argv[2]);
  try {
    if (op == "config") {
      NewsConfig config;
      LoadConfig(config);
      config.bbsName = "Saved by the sweep";
      SaveConfig(config);
      return 0;
    }
    SystemClock clock;
    FileLock lock;
    if (!lock.Acquire(LocateNewsFile(), kNewsLockWaitMs, clock)) return 75;
    MessageTable table;
    HeadlineList headlines;
    ParsedNewsFile file;
    LoadMessageIndex(table, headlines, file);
    StoreResult r;
    if (op == "add") {
      r = InsertMessage("Added by the sweep", "12/21/26 at 12:00:00 am", kEditedText);
    } else if (op == "edit") {
      r = RewriteMessage(PickOf(file, n), true, "Edited by the sweep", kEditedText);
    } else if (op == "delete") {
      r = RewriteMessage(PickOf(file, n), false, "", "");
    } else {
      return 64;
    }
    return r.outcome == StoreOutcome::Stored ? 0 : 1;
  } catch (const ProgramExit& e) {
    for (const auto& l : e.lines) std::fprintf(stderr, "%s\n", l.c_str());
    return e.code;
  }
}
