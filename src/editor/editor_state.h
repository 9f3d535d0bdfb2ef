// The memo editing engine's records: the state of one text, the settings the
// engine shares for the whole program, and the state of one editing run.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "editor/key_table.h"
#include "kit/kit.h"

namespace gzt {

// Where the cursor and the view stood at a step of the undo history.
struct EditPlace {
  int16_t line = 1, topLine = 1;
  uint8_t column = 1;
};

// One change of the text: at pos (0-based) the bytes removed gave way to
// the bytes inserted.
struct UndoStep {
  uint32_t pos = 0;
  std::string removed, inserted;
  EditPlace before, after;
  uint8_t group = 0;  // steps of the same typing group merge (0: none)
};

// The undo history of one text. The text as it stood at the last command
// (shadow) is compared with the text after the next one, over the range the
// buffer's changes since then can have touched, so every command is undone
// the same way, whichever line operations it used.
struct UndoHistory {
  std::deque<UndoStep> steps;  // oldest first; steps[0, done) are done
  size_t done = 0;
  size_t bytes = 0;            // removed and inserted bytes the steps hold
  std::string shadow;          // the text (without the 0x1A) at the last command
  // Bytes at the start and at the end of the buffer's text that are as in
  // the shadow, as far as the changes since the last command tell.
  uint32_t sameHead = 0, sameTail = 0;
  EditPlace place;             // the cursor at the last command
  bool groupOpen = false;      // the last step may take the next one of its group
  bool dropped = false;        // old steps were let go to keep within the bounds
  // The text is as loaded or as last written after this many steps done
  // (cleanKnown false: that text is no longer in the history).
  size_t cleanAt = 0;
  bool cleanKnown = true;
};

// One text being edited: a caller's buffer shown in a caller's rectangle.
// Buffer positions and line numbers are 1-based.
struct EditorState {
  uint8_t left = 1, top = 1, right = 1, bottom = 1;  // the text area, inclusive
  uint8_t* buffer = nullptr;                         // not owned
  uint16_t capacity = 0;
  uint16_t maxLines = 0;
  uint16_t textLength = 1;  // bytes in use, the closing 0x1A included
  int16_t lineCount = 1;
  int16_t topLine = 1;
  uint16_t topLineStart = 1;
  int16_t currentLine = 1;
  uint16_t currentLineStart = 1;
  uint8_t cursorColumn = 1;  // may lie past the end of the line
  uint8_t columnOffset = 0;  // text columns scrolled out of view on the left
  int16_t cachedLine = 1;
  uint16_t cachedLineStart = 1;
  TextAttr textAttr = 0x07;
  TextAttr controlAttr = 0x70;
  bool insertMode = true;
  bool autoIndent = false;
  bool wordWrap = false;
  bool modified = false;
  uint8_t tabSize = 8;
  uint8_t margin = 1;

  // Buffer positions that move with the text as it changes (0: not set):
  // the block's begin and end, a place a command follows through the line
  // splits its own moves may cause, and the ten numbered places (^K 0-9
  // sets one, ^Q 0-9 goes there).
  std::array<uint16_t, 13> marks{};
  bool blockHidden = false;
  // Working storage of a deleted block.
  std::string deleted;
  // The last find, which ^L repeats.
  std::string findText, replaceText, findOptions;
  bool lastWasReplace = false;
  // Working storage of block copies and replacements.
  std::string clip;
  UndoHistory undo;
  // Bytes the text may hold before the caller can no longer store it (0:
  // no such limit); the caller's status line warns past it.
  uint32_t storeLimit = 0;
  // The first key of a two-key command while its second is awaited (0:
  // none), for the status line.
  uint8_t pendingPrefix = 0;
};

// The marks of EditorState.
constexpr size_t kBlockBegin = 0, kBlockEnd = 1, kTracked = 2, kFirstPlace = 3;

struct EditorSettings;

// Draws the caller's status line; called before every command.
using StatusHook = std::function<void(Kit&, const EditorState&)>;
// Shows an engine error (codes 1 to 4).
using ErrorHook = std::function<void(Kit&, const EditorSettings&, const EditorState&, int code)>;
// The help command's routine.
using HelpHook = std::function<void(Kit&, const EditorState&)>;

// What the engine shares for the whole program. The caller owns one and
// passes it to every run; bindings added to the key table stay in it.
struct EditorSettings {
  int maxLineLength = 127;  // the cursor column never exceeds this + 1
  int messageRow = 1;
  TextAttr messageAttr = 0x0E;
  TextAttr blockAttr = 0x74;  // the marked block and the hit a replace asks about
  EditorKeyTable keyTable = DefaultEditorKeyTable();
  StatusHook statusHook;
  ErrorHook errorHook;
  HelpHook helpHook;
  // Control characters ^P does not type (the caller's text may not hold
  // them): ^P and such a key is error kErrControlRefused.
  std::string refusedControlBytes;
};

// Error codes reported through the error hook.
constexpr int kErrBufferFull = 1;
constexpr int kErrLineSplit = 2;
constexpr int kErrLineLimitReached = 3;
constexpr int kErrLineLimitExceeded = 4;
constexpr int kErrNotFound = 5;
constexpr int kErrNoBlock = 6;
constexpr int kErrControlRefused = 7;
constexpr int kErrCannotWrite = 8;
constexpr int kErrCannotRead = 9;
constexpr int kErrNotText = 10;

// The longest line the line string holds.
constexpr int kMaxLineString = 255;

// The state of one run of the editing loop; it lives only while the engine
// runs. The line strings keep their storage for the whole run, so editing
// allocates nothing.
struct EditorRun {
  EditorRun(Kit& k, const EditorSettings& s, EditorState& e) : kit(k), settings(s), st(e) {
    line.reserve(kMaxLineString + 1);
    committedLine.reserve(kMaxLineString + 1);
    scratch.reserve(kMaxLineString + 1);
    rest.reserve(kMaxLineString + 1);
  }
  Kit& kit;
  const EditorSettings& settings;
  EditorState& st;
  std::string line;           // the working copy of the current line
  std::string committedLine;  // the current line as last loaded or stored
  std::string scratch, rest;  // working strings of word wrap
  int restoreColumn = 1;      // the column undo goes back to
  bool changesStored = false;
  bool redrawAll = true;
  // Lines from this one down to the area's bottom must be drawn again (0:
  // none): a change that moved the lines below it, but not the view.
  int redrawFromLine = 0;
  bool ok = true;
  // A range shown in the block colour instead of the block (0: none).
  int highlightBegin = 0, highlightEnd = 0;
  // The cursor position and shape the caller had before the run.
  int savedCursorCol = 1, savedCursorRow = 1;
  CursorShape savedCursorShape = CursorShape::Normal;
  // The command carried out last, for grouping undo steps, and the first
  // key of a two-key command while the second is awaited (0: none).
  EditCommand lastCommand = EditCommand::None;
  // The run began on a text as loaded or written: the first step recorded
  // (or none) leaves the text the caller has.
  bool startedClean = false;
  // Lines are entered whole up to the line string's limit: a command whose
  // change is reflowed afterwards makes no split of its own.
  bool looseLoad = false;

  int maxLineLength() const {
    int m = settings.maxLineLength;
    return m < 2 ? 2 : (m > kMaxLineString - 1 ? kMaxLineString - 1 : m);
  }
  int width() const { return st.right - st.left + 1; }
  int h() const { return st.bottom - st.top; }  // rows below the top row
};

// Reports an error through the error hook, when one is installed.
void ReportEditorError(EditorRun& run, int code);

}  // namespace gzt
