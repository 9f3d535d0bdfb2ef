// The command loop's dispatch table: command key -> action.
#pragma once
#include <cstdint>

#include "shell/app.h"

namespace gzt {

using CommandAction = void (*)(App&);

struct CommandEntry {
  uint32_t key;
  CommandAction action;
};

// The action for a command key, or nullptr for keys that do nothing.
CommandAction FindCommand(uint32_t key);
// Runs the command of a key (only its low 16 bits count); unknown keys do nothing.
void DispatchCommand(App& app, uint32_t key);

// The two rebuild commands: set centerText, show the " Rebuilding " box, rebuild.
void RebuildCommand(App& app, bool center);

}  // namespace gzt
