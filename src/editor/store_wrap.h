// The last safety net before a text is stored: the news file keeps lines of
// at most a given length, so every longer line is broken into lines below
// it, as word wrap breaks a line at the margin. No character is lost.
#pragma once
#include <string>

#include "editor/editor_state.h"

namespace gzt {

// The text (lines separated by CR LF, without the closing 0x1A) with every
// line longer than width broken at its last blank at or before column
// width + 1 (the blanks there make the line end), or after column width
// when it has none, as often as it takes.
std::string WrapLongLines(const std::string& text, int width);

// The same on the buffer of an editor that is not running: the text, the
// line count, the view, the cursor and the block marks follow. False, and
// nothing changes, when the broken text would not fit the buffer.
bool WrapLongLines(EditorState& st, int width);

}  // namespace gzt
