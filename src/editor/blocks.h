// WordStar blocks: marking a stream of text from a begin to an end mark,
// copying, moving and deleting it, and undoing the last deletion of a line
// or a block.
#pragma once
#include "editor/editor_state.h"

namespace gzt {

void MarkBlockBegin(EditorRun& run, uint8_t);
void MarkBlockEnd(EditorRun& run, uint8_t);
// Copies the block to the cursor; the copy becomes the block.
void CopyBlock(EditorRun& run, uint8_t);
// Moves the block to the cursor, which must not lie inside it.
void MoveBlock(EditorRun& run, uint8_t);
// Deletes the block, keeping it for undo.
void DeleteBlock(EditorRun& run, uint8_t);
void ToggleBlockShown(EditorRun& run, uint8_t);
// Puts back the last deleted line (before the cursor's line) or block (at
// the cursor); one level.
void UndoDelete(EditorRun& run, uint8_t);
// Keeps the current line for undo before ^Y deletes it.
void KeepDeletedLine(EditorRun& run);

}  // namespace gzt
