// Paragraphs that stay paragraphs: after a change with word wrap on, the
// lines it touched flow again within their paragraph, as a word processor
// keeps them. A paragraph ends at an empty line or at a line indented
// differently (any indent, without auto-indent). Text pushed past the margin
// goes on in the next line of the paragraph; a line made shorter takes words
// from the next line when it was full before the change (a line ended early
// on purpose, by Enter, is left so).
#pragma once
#include "editor/editor_state.h"

namespace gzt {

// Reflows the lines the last command changed (as the undo history sees the
// change); the cursor stays with its character.
void ReflowChangedLines(EditorRun& run);

}  // namespace gzt
