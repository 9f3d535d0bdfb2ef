// The message editor as the message commands see it: the "Edit News"
// window around the memo editing engine, the editing buffer, loading a
// message's text, saving it to the session's own file (EditFile), the status
// line and help pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/edit_file.h"
#include "editor/editor_state.h"
#include "store/news_message.h"
#include "kit/kit.h"

namespace gzt {

// The entry number that names an imported file rather than a table entry.
constexpr int kImportEntry = 100;
// The entry number that names a saved text left by an earlier session: the
// named file's text as it is (no host-text conversion).
constexpr int kSavedTextEntry = 101;
// The editing buffer's size.
constexpr uint16_t kEditCapacity = 65521;

// What the editor keeps for the whole run: the editing buffer, allocated at
// the first edit and never freed, the one EditorState, and the engine's
// settings with the key table the editor's bindings are added to.
struct MessageEditor {
  std::vector<uint8_t> buffer;
  bool bufferAllocated = false;
  uint16_t capacity = 0;
  EditorState state;
  EditorSettings settings;
  // Lines for the end of the program: a text that a hang-up could not keep.
  std::vector<std::string> exitNotes;
};

// Edits the text of a table entry (0 a new message, 1-55 a message of the
// named news file) or, for kImportEntry and kSavedTextEntry, of the whole
// named file, in the "Edit News" window. Each save writes the text to file;
// true when that happened during the call. The status line shows the
// headline of the entry (entry 0 for an import or a saved text). Load
// failures end the program with a message; a failed save is shown and the
// Sysop goes on editing. When the session ends under the editor (hang-up,
// SIGTERM), the text as it stands is written to file before SessionEnded
// goes on to end the program.
[[nodiscard]] bool EditMessageText(Kit& kit, MessageEditor& editor, const MessageTable& table,
                                   const std::string& fileName, int entry, EditFile& file);

// Writes the buffer to file with "Saving message..." on row 1. On a failure
// row 1 says "Cannot save: <reason>. Press any key...", the buffer stays as
// it is and false is returned.
bool SaveMessageText(Kit& kit, EditorState& state, EditFile& file, const std::string& headline);

// The text of the buffer in the editor's form, without the closing 0x1A.
std::string EditorText(const EditorState& state);

// The edit window's left and right frame columns.
constexpr int kEditWindowLeft = 2, kEditWindowRight = 79;
// The status line: row 24 from this column, 76 characters.
constexpr int kStatusColumn = 3;
constexpr size_t kStatusMiddle = 35;

// The status hook: the status line at row 24, column 3, in 0x4F.
void ShowEditorStatus(Kit& kit, const EditorState& state, const std::string& headline);
// The status line: a pending first key (" ^K "), the line, column and fill
// percentage of EditorStatusText, the headline centred in 35 columns (or,
// when GZT.DAT could not take the text, warning in its place), then "Ins " or
// "Ovr ", "Wrap" while word wrap is on, and a blank. 76 characters.
std::string EditorStatusLine(const EditorState& state, const std::string& headline, const std::string& warning);
// What the text takes once stored in the news file: its lines broken at 73
// as a save breaks them, each ending in CR LF.
uint64_t StoredBytesOfText(const EditorState& state);
// Empty while GZT.DAT can take the text (or its room is not known), else
// what the status line shows instead of the headline.
std::string RoomWarning(const EditorState& state);

// Results of LoadMessageText.
constexpr int kLoadOk = 0;
constexpr int kLoadEmpty = 1;       // no name, or the file cannot be opened: start empty
constexpr int kLoadBadPath = 2;     // a directory of the name does not exist
constexpr int kLoadReadError = 3;   // fewer bytes than asked for
constexpr int kLoadTooLarge = 4;    // more than capacity - 3 bytes
constexpr int kLoadCloseError = 8;
constexpr int kLoadBinary = 9;      // an import that holds NUL bytes: no text to edit
constexpr int kLoadRefused = 10;    // not a plain file, or a link of another user: not read

// Reads the text to edit into buffer, ended by 0x1A: for an entry of the
// table, its TextSize bytes at TextOffset of the named file; for
// kImportEntry, the whole file up to its first 0x1A, with bare LF line ends,
// tabs and UTF-8 turned into the editor's form (a file holding a NUL byte
// anywhere is refused with kLoadBinary; one that is no plain file, or a link
// of another user, with kLoadRefused and the reason in *refusal). size is the
// source's size. An import and a saved text lose their control bytes that are
// no text (store/control_bytes.h); *leftOut says how many.
int LoadMessageText(uint8_t* buffer, uint16_t capacity, const std::string& name, const MessageTable& table,
                    int entry, uint32_t& size, std::string* refusal = nullptr, size_t* leftOut = nullptr);

// The 68-character status line: " Line: xxx Column: xxx 100% " with the
// line, the column and the fill percentage, then the headline centred in 40.
std::string EditorStatusText(int currentLine, int cursorColumn, uint32_t textLength, uint16_t capacity,
                             const std::string& headline);

// The help window over the edit window, page 1, a key, page 2, a key, page
// 3, a key, then page 4; the caller waits for the key that closes it and
// closes it. False when the
// window could not be opened (nothing to close then).
bool ShowEditorHelp(Kit& kit);

// Row 1: cleared, the text in yellow on black, the cursor two columns after it.
void ShowEditorMessage(Kit& kit, const std::string& text);
// Asks on row 1 until Y or N (either case); no default. True for Y. The
// cursor shows two columns after the question while it waits.
bool ConfirmYesNo(Kit& kit, const std::string& question);
// Clears the edit window's inner area, writes text there and ends the
// program with exit status 1; the text also goes to standard output, since
// restoring the terminal takes the screen away.
[[noreturn]] void StopWithMessage(Kit& kit, const std::string& text);

}  // namespace gzt
