// The memo editing engine: edits a caller's text buffer in a caller's
// rectangle of the screen until a quit or exit command.
#pragma once
#include <string>

#include "editor/editor_state.h"

namespace gzt {

// Fills the state for the text already in the buffer. The text ends at its
// first 0x1A; a buffer without one where a text may end (within capacity - 2
// bytes), or starting with it, is made the empty text. A lone LF becomes a
// CR LF line end as long as there is room, and a blank after that.
// Where and how the engine edits a text: the area (screen columns and rows),
// its colours, the modes it starts in and the text's limits.
struct EditorLayout {
  int left = 1, top = 1, right = 80, bottom = 25;
  TextAttr textAttr = 0x07;
  TextAttr controlAttr = 0x70;
  bool insertMode = true;
  bool autoIndent = false;
  bool wordWrap = true;
  int tabSize = 8;
  int margin = 0;    // 0: the width of the area
  int maxLines = 0;  // 0 or above 32,767: 32,767
};
void SetUpEditor(const EditorSettings& settings, EditorState& state, const EditorLayout& layout, int capacity,
                 uint8_t* buffer);

// Edits until a quit or exit command and returns it. Position, view and
// modes stay in the state, so a later call continues where this one ended.
EditCommand RunEditor(Kit& kit, const EditorSettings& settings, EditorState& state);

// The pieces of RunEditor, for driving the loop one command at a time.
void BeginRun(EditorRun& run);
// Everything before a command is read: cursor limits, horizontal
// scrolling, drawing, the cursor, the status hook.
void PrepareCommand(EditorRun& run);
void EndRun(EditorRun& run);

// Writes the first textLength bytes of the buffer (the closing 0x1A
// included) to a new or emptied file. 0 written; 6 not created; 7 short or
// failed write; 8 failed close.
int WriteTextFile(EditorState& state, const std::string& fileName);

// The error hook of this program: the message on the message row, a key,
// then the row blanked.
void ShowEditorError(Kit& kit, const EditorSettings& settings, const EditorState& state, int code);

}  // namespace gzt
