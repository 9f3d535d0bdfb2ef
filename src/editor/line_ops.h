// Line operations of the engine: locating lines in the buffer, moving the
// current line in and out of the line string, line ends, scrolling the area.
// Lines and buffer positions are 1-based.
#pragma once
#include <string>

#include "editor/editor_state.h"

namespace gzt {

// Buffer position of the first byte of line n, found from the cached line.
int LineStart(EditorRun& run, int n);
// Bytes of line n up to its CR LF (or the closing 0x1A); 0 past the last line.
int LineLength(EditorRun& run, int n);
// The text of line n for display, at most 255 characters; empty past the end.
void FetchLine(EditorRun& run, int n, std::string& out);
// True when the text can grow by n bytes more than the pending change of
// the current line; otherwise reports a full buffer.
bool HasRoom(EditorRun& run, int n);
// Writes the line string back into the buffer when it changed.
void StoreLine(EditorRun& run, bool trim);
// Puts a line end into line n before column k, dropping the blanks before it.
void InsertBreak(EditorRun& run, int n, int k);
// Splits line n, not the current one, when it is longer than limit, as
// loading splits a line; false when there is no room for it.
bool SplitLongLine(EditorRun& run, int n, int limit);
// Makes line n the current line, splitting it first when it is too long.
// False when the line could not be split for want of room; it is then not
// entered and nothing changes.
bool LoadLine(EditorRun& run, int n, bool strict);
// Stores the current line, scrolls line n into the area and loads it.
// False when line n could not be entered (see LoadLine).
bool GoToLine(EditorRun& run, int n, bool strict = true);
// Scrolls the area by d lines (up for d > 0) and draws the uncovered rows.
void ScrollBy(EditorRun& run, int d);
// Shows line n in the top row and marks the area for drawing.
void SetTopLine(EditorRun& run, int n);
// Removes line n, which is not the last one, with its line end.
void DeleteLineAt(EditorRun& run, int n);
// Removes the line end in front of line n.
void JoinWithPrevious(EditorRun& run, int n);
// Joins line n to the line before with one blank in place of the line end,
// so the text never grows on the way.
void JoinWithBlank(EditorRun& run, int n);
// Buffer position of the cursor: its column in the current line, or the
// line's end when it stands past it. The line string must be stored.
int CursorPosition(EditorRun& run);
// Puts n bytes in at pos / takes n bytes out from pos / replaces n bytes at
// pos by m others (that hold no line end and leave none broken). The line
// string must be stored; the line count, the marks and the cache follow.
void InsertBytes(EditorRun& run, int pos, const uint8_t* bytes, int n);
void RemoveBytes(EditorRun& run, int pos, int n);
void ReplaceBytes(EditorRun& run, int pos, int n, const uint8_t* bytes, int m);
// Replaces n bytes at pos by m others that may hold line ends: the line
// count and the marks follow; the cache is left on a valid anchor (the view's
// top line start is the caller's to mend when the change lies before it).
void ReplaceRange(EditorRun& run, int pos, int n, const uint8_t* bytes, int m);
// Replaces the text from pos to its end by n bytes holding as many line
// ends; the marks stay where they are.
void ReplaceTextFrom(EditorRun& run, int pos, const uint8_t* bytes, int n);
// Line ends in the text before pos.
int LinesBefore(const EditorState& st, int pos);
// Makes the line holding pos current with the cursor on pos, keeping the
// view where it is when the line is in it. The line string must be stored.
// Returns where the place is now (entering a long line may split it); the
// cursor stands elsewhere only when that line cannot be entered.
int MoveCursorTo(EditorRun& run, int pos);
// True when a block is marked and shown.
bool BlockShown(const EditorState& st);
// Leading blanks of s once its trailing blanks are gone.
int IndentOf(const std::string& s);
// Removes trailing blanks.
void TrimRight(std::string& s);

// Display.
// Tell the screen what moved where the area shows it, so that the terminal
// can move it too: the lines from line n on moved by `by` lines (a line
// opened or joined before them); the current line's characters from column
// col on moved by `by` columns (a character typed or deleted).
void NoteLinesMoved(EditorRun& run, int n, int by);
void NoteLineShifted(EditorRun& run, int col, int by);
// The area's text scrolled sideways: it was shown from column offset + 1.
void NoteAreaScrolled(EditorRun& run, int offset);
void DrawRow(EditorRun& run, int row);
void DrawArea(EditorRun& run);
void PlaceCursor(EditorRun& run);
CursorShape ModeCursor(const EditorState& st);

}  // namespace gzt
