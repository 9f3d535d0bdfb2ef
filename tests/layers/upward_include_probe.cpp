// Compiled against the kit alone: the shell's session state is a layer above,
// so this include must not be found.
#include "shell/app.h"
