// The editing commands: what each EditCommand does once it has been read.
#pragma once
#include "editor/editor_state.h"

namespace gzt {

// Carries out one command. True when the command ends editing (quit or an
// exit code for the caller).
bool CarryOut(EditorRun& run, ReadResult command);
// Typing one character, as the type command and ^P do.
void TypeCharacter(EditorRun& run, uint8_t c);
// Sets the cursor column, held within 1 .. maxLineLength + 1.
void SetCursorColumn(EditorRun& run, int column);

}  // namespace gzt
