// The command loop's dispatch table: command key -> action.
#pragma once
#include <cstdint>

#include "bulletin/rebuild.h"
#include "shell/app.h"

namespace gzt {

// What a command tells the command loop: go on asking the menu, or end the
// run (Exit, once it has done what it does).
enum class CommandOutcome { Continue, Exit };

using CommandAction = CommandOutcome (*)(App&);

struct CommandEntry {
  uint32_t key;
  CommandAction action;
};

// The action for a command key, or nullptr for keys that do nothing.
CommandAction FindCommand(uint32_t key);
// Runs the command of a key (only its low 16 bits count); unknown keys do
// nothing and go on.
CommandOutcome DispatchCommand(App& app, uint32_t key);

// The rebuild itself, as the command shows it: the "Empty DAT file" notice
// for a news file without lines; a failure to write (an output file that
// cannot be made, a full disk) on row 1 with the file and the reason, the
// Sysop staying in the program (NotWritten). Once built, the bulletins count
// as written with `usable`.
RebuildOutcome RebuildOutputFilesCommand(Kit& kit, BulletinSession& bulletins, const NewsConfig& usable);

// The two rebuild commands: set centerText, show the " Rebuilding " box,
// rebuild with the usable form of config.
void RebuildCommand(Kit& kit, const NewsConfig& config, BulletinSession& bulletins, bool center);

// Exit: when the bulletins are out of date, first asks on row 1 whether to
// rebuild them (Y, the default, rebuilds with the justification last used).
// Always CommandOutcome::Exit.
CommandOutcome ExitCommand(App& app);

// Before the menu is asked for a choice: the help line of "Rebuild Output"
// says whether the bulletins are out of date, and the Output Style box opens
// on the configured style.
void PrepareMenu(App& app);

}  // namespace gzt
