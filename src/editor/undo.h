// Undo and redo of every change to the text, many steps deep, grouped as a
// writer expects (a run of typing is one step) and bounded in memory.
#pragma once
#include <cstddef>

#include "editor/editor_state.h"

namespace gzt {

// At most this many bytes of removed and inserted text, and this many
// steps, are kept; the oldest steps go first. With the shadow copy of the
// text this bounds the history's memory (see the note in undo.cpp).
constexpr size_t kUndoMaxBytes = 512 * 1024;
constexpr size_t kUndoMaxSteps = 8192;

// Starts the history on the text now in the buffer.
void ResetUndo(EditorState& st);
// The buffer's text is about to change: at pos (1-based) removed bytes give
// way to inserted ones.
void NoteBufferChange(EditorState& st, int pos, int removed, int inserted);
// The buffer may have changed anywhere (outside the engine's operations).
void NoteTextReplaced(EditorState& st);

// Where the text (with the line string in place of its line) differs from
// the text at the last command: bytes [head, oldEnd) of the shadow gave way
// to bytes [head, newEnd) of the text now. False when nothing changed.
struct TextChange {
  int head = 0, oldEnd = 0, newEnd = 0, oldLength = 0, newLength = 0;
};
bool PendingChange(const EditorRun& run, TextChange& change);
// Byte i (0-based) of the text with the line string in place of its line,
// and the bytes [from, to) of it appended to out.
char EffectiveByte(const EditorRun& run, int i);
void AppendEffective(const EditorRun& run, int from, int to, std::string& out);

// Called once per command, before it is read: the change the last command
// made becomes a step of the history (or joins the step of its group).
void RecordUndoStep(EditorRun& run);
// The current place of the cursor and the view.
EditPlace CurrentPlace(const EditorState& st);

// The commands: take back the last step / do the step taken back again.
void UndoCommand(EditorRun& run, uint8_t);
void RedoCommand(EditorRun& run, uint8_t);
// True when the steps done leave the text as loaded or last written.
bool AtCleanText(const EditorState& st);
// Steps that can be undone / redone.
size_t UndoSteps(const EditorState& st);
size_t RedoSteps(const EditorState& st);

}  // namespace gzt
