// WordStar blocks: marking a stream of text from a begin to an end mark,
// copying, moving and deleting it, writing it to a file, reading a file in,
// and the numbered places.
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
// ^Q B / ^Q K: the cursor to the block's begin or end mark.
void GoToBlockBegin(EditorRun& run, uint8_t);
void GoToBlockEnd(EditorRun& run, uint8_t);
// ^K 0-9 sets a numbered place at the cursor, ^Q 0-9 goes there; the digit
// is the command's character.
void SetPlace(EditorRun& run, uint8_t digit);
void GoToPlace(EditorRun& run, uint8_t digit);
// ^K W: the block to a file the Sysop names (asking before replacing one).
void WriteBlockCommand(EditorRun& run, uint8_t);
// ^K R: a file the Sysop names, read as Import Text reads one, at the
// cursor; it becomes the block.
void ReadFileCommand(EditorRun& run, uint8_t);

}  // namespace gzt
