/*
 * Carries out editor commands. CarryOut finds the function for a command code in an index built
 * from kCommandTable, runs it, and with word wrap on reflows the paragraph after commands that
 * change text. The functions edit run.line, the working copy of the current line; StoreLine puts
 * it into the buffer before line ends are added or lines joined there, and LoadLine fetches a line
 * again afterwards. Columns count from 1, and the cursor may stand beyond the end of the line.
 */
#include "editor/commands.h"

#include <array>

#include "editor/blocks.h"
#include "editor/find.h"
#include "editor/line_ops.h"
#include "editor/reflow.h"
#include "editor/undo.h"
#include "editor/wrap.h"

namespace gzt {

namespace {

using C = EditCommand;

int Len(const EditorRun& run) { return static_cast<int>(run.line.size()); }
int Col(const EditorRun& run) { return run.st.cursorColumn; }
bool BlankAt(const EditorRun& run, int col) {  // 1-based; false outside the line
  return col >= 1 && col <= Len(run) && run.line[static_cast<size_t>(col - 1)] == ' ';
}
// Not the opposite of BlankAt: outside the line both are false, which ends the word loops at the
// line's edges.
bool NonBlankAt(const EditorRun& run, int col) {
  return col >= 1 && col <= Len(run) && run.line[static_cast<size_t>(col - 1)] != ' ';
}
void SetColumnAndRestore(EditorRun& run, int column) {
  SetCursorColumn(run, column);
  // Undo returns the cursor to restoreColumn, so it takes the column after clamping, not the one
  // asked for.
  run.restoreColumn = run.st.cursorColumn;
}

// The columns up to the cursor, past the end of the line, become blanks.
void ExtendToCursor(EditorRun& run) { run.line.resize(static_cast<size_t>(Col(run) - 1), ' '); }

void DoNothing(EditorRun&, uint8_t) {}

void Type(EditorRun& run, uint8_t c) { TypeCharacter(run, c); }

void ControlChar(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  if (st.controlAttr == st.textAttr) return;  // control characters would not show
  // The block shape shows that the next key is awaited as a character; the mode's own shape
  // returns as soon as it is read.
  run.kit.screen.cursorShape = CursorShape::Block;
  KeyWord k = run.kit.ReadKey();
  run.kit.screen.cursorShape = ModeCursor(st);
  uint8_t c = KeyChar(k);
  if (run.settings.refusedControlBytes.find(static_cast<char>(c)) != std::string::npos) {
    ReportEditorError(run, kErrControlRefused);
    return;
  }
  // What is stored must be what shows: a CR (Enter), LF or 0x1A would be
  // read back as a line or text end, and a key without a character has
  // none to store.
  if (c == 0 || c == 0x0D || c == 0x0A || c == 0x1A) {
    run.kit.Beep();
    return;
  }
  TypeCharacter(run, c);
}

void NewLine(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  // Measured before the line is changed or stored, as it also gives the new line's cursor column.
  int n = IndentOf(run.line);
  if (st.insertMode) {
    if (st.autoIndent && Col(run) <= Len(run) && n > 0) {
      // At the line limit no line end follows, so the blanks would stay and
      // pile up with every Enter.
      if (st.lineCount >= st.maxLines) {
        ReportEditorError(run, kErrLineLimitReached);
        return;
      }
      if (Len(run) + n > kMaxLineString) {  // only a line whose split was put off
        ReportEditorError(run, kErrBufferFull);
        return;
      }
      if (!HasRoom(run, n)) return;
      // The indent goes in at the cursor and the break then falls before it. For "  abcd" with the
      // cursor in column 5, n is 2: the line becomes "  ab  cd", splits into "  ab" and "  cd",
      // and the cursor lands in column 3 of the second.
      run.line.insert(static_cast<size_t>(Col(run) - 1), static_cast<size_t>(n), ' ');
    }
    StoreLine(run, true);
    // A break needs a place in the text, so a cursor beyond the end is brought back to just after
    // the last character.
    if (Col(run) > Len(run)) SetCursorColumn(run, Len(run) + 1);
    InsertBreak(run, st.currentLine, Col(run));
  }
  if (!run.ok) return;
  // In overtype mode no break was made, so Enter just goes to the next line.
  GoToLine(run, st.currentLine + 1);
  SetColumnAndRestore(run, st.autoIndent && st.insertMode ? n + 1 : 1);
  if (st.insertMode) run.redrawAll = true;
}

void Undo(EditorRun& run, uint8_t) {
  // Takes back the changes made to the current line since committedLine was set; text already
  // changed elsewhere in the buffer is not touched.
  run.line = run.committedLine;
  SetCursorColumn(run, run.restoreColumn);
}

void StartOfLine(EditorRun& run, uint8_t) { SetCursorColumn(run, 1); }
void EndOfLine(EditorRun& run, uint8_t) { SetCursorColumn(run, Len(run) + 1); }
void Left(EditorRun& run, uint8_t) {
  if (Col(run) > 1) SetCursorColumn(run, Col(run) - 1);
}
void Right(EditorRun& run, uint8_t) { SetCursorColumn(run, Col(run) + 1); }
void Up(EditorRun& run, uint8_t) {
  if (run.st.currentLine > 1) GoToLine(run, run.st.currentLine - 1);
}
void Down(EditorRun& run, uint8_t) {
  if (run.st.currentLine < run.st.lineCount) GoToLine(run, run.st.currentLine + 1);
}

void ScrollUp(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  if (st.topLine <= 1) return;
  ScrollBy(run, -1);
  // The window shows the lines from topLine to topLine + h(), so h() is one less than its rows. A
  // current line pushed below the window is replaced by the bottom one.
  if (st.currentLine > st.topLine + run.h()) GoToLine(run, st.topLine + run.h());
}

void ScrollDown(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  if (st.topLine >= st.lineCount) return;
  // A current line about to leave the area is written back first: once the
  // top line lies after it, a change to it would move the top line's start.
  if (st.currentLine == st.topLine) StoreLine(run, true);
  ScrollBy(run, 1);
  if (st.currentLine < st.topLine) GoToLine(run, st.topLine);
}

void PageUp(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  int h = run.h();
  if (st.topLine > 1) {
    if (h > st.currentLine) {
      SetTopLine(run, 1);
      GoToLine(run, 1);
    } else {
      int d = st.currentLine - st.topLine;
      SetTopLine(run, st.topLine - h);
      GoToLine(run, st.topLine + d);
    }
  } else {
    GoToLine(run, 1);
  }
}

void PageDown(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  int h = run.h();
  if (st.topLine >= st.lineCount) return;
  // A text that fits one window has no further page, so the last line becomes both top and
  // current.
  if (st.lineCount <= h + 1) {
    SetTopLine(run, st.lineCount);
    GoToLine(run, st.lineCount);
  } else {
    int d = st.currentLine - st.topLine;
    SetTopLine(run, st.topLine + h);
    GoToLine(run, st.topLine + d);
  }
}

void TopOfWindow(EditorRun& run, uint8_t) { GoToLine(run, run.st.topLine); }
void BottomOfWindow(EditorRun& run, uint8_t) { GoToLine(run, run.st.topLine + run.h()); }

void StartOfText(EditorRun& run, uint8_t) {
  SetTopLine(run, 1);
  GoToLine(run, 1);
  SetColumnAndRestore(run, 1);
  run.redrawAll = true;
}

void EndOfText(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  // Puts the last line on the bottom row when it is more than h() lines away: of 100 lines with h
  // 20, the window shows 80 to 100.
  if (st.currentLine < st.lineCount - run.h()) SetTopLine(run, st.lineCount - run.h());
  GoToLine(run, st.lineCount);
  SetColumnAndRestore(run, Len(run) + 1);
}

void WordLeft(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  if (Col(run) == 1) {
    if (st.currentLine == 1) return;
    if (GoToLine(run, st.currentLine - 1)) SetColumnAndRestore(run, Len(run) + 1);
    return;
  }
  // Starts left of the cursor, passes blanks and columns beyond the end, then the word itself, so
  // c ends just before its first letter. In "ab cd" column 6 leads to 4, and 4 leads to 1.
  int c = Col(run) - 1;
  while (c > 0 && (c > Len(run) || BlankAt(run, c))) --c;
  while (c > 0 && NonBlankAt(run, c)) --c;
  SetCursorColumn(run, c + 1);
}

void WordRight(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  if (Col(run) > Len(run)) {
    if (st.currentLine == st.lineCount) return;
    if (GoToLine(run, st.currentLine + 1)) SetColumnAndRestore(run, 1);
    return;
  }
  // Passes the rest of the word and the blanks after it: in "ab cd" column 1 leads to 4. From the
  // last word the cursor stops just past the end, and the next call goes on to the following line.
  int c = Col(run) + 1;
  while (c <= Len(run) && NonBlankAt(run, c)) ++c;
  while (c <= Len(run) && BlankAt(run, c)) ++c;
  SetCursorColumn(run, c);
}

void Backspace(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  if (Col(run) > 1) {
    SetCursorColumn(run, Col(run) - 1);
    // Beyond the end of the line there is no character to remove, so the cursor just moves left.
    if (Col(run) <= Len(run)) {
      run.line.erase(static_cast<size_t>(Col(run) - 1), 1);
      NoteLineShifted(run, Col(run), -1);
    }
    return;
  }
  if (st.currentLine == 1) return;
  if (!GoToLine(run, st.currentLine - 1)) return;
  // The cursor goes to the end of the upper line before the join, while Len still gives the old
  // length, so it stays at the seam.
  SetCursorColumn(run, Len(run) + 1);
  JoinWithPrevious(run, st.currentLine + 1);
  LoadLine(run, st.currentLine, true);
  run.redrawAll = true;
  run.restoreColumn = st.cursorColumn;
}

void JoinNextLine(EditorRun& run);

// At or past the end of the line the next line joins this one, as WordStar
// does.
void DeleteChar(EditorRun& run, uint8_t) {
  if (Col(run) <= Len(run)) {
    run.line.erase(static_cast<size_t>(Col(run) - 1), 1);
    NoteLineShifted(run, Col(run), -1);
    return;
  }
  if (run.st.currentLine == run.st.lineCount) return;
  // With the cursor just past the last character, JoinNextLine adds no blanks and the two texts
  // meet directly.
  SetCursorColumn(run, Len(run) + 1);
  JoinNextLine(run);
}

// ^Q DEL: from the start of the line up to the cursor.
void DeleteToLineStart(EditorRun& run, uint8_t) {
  // Limited to the line's length: column 5 removes four characters, and a cursor beyond the end
  // empties the line.
  int upTo = Col(run) - 1 < Len(run) ? Col(run) - 1 : Len(run);
  run.line.erase(0, static_cast<size_t>(upTo));
  SetCursorColumn(run, 1);
}

// ^N: a line end at the cursor, which stays where it is.
void SplitLine(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  if (Col(run) > Len(run)) {
    // Past the end: an empty line follows.
    StoreLine(run, true);
    InsertBreak(run, st.currentLine, Len(run) + 1);
  } else {
    // Blanks at the break belong to neither line: the new one starts with
    // its first word, not indented.
    size_t at = static_cast<size_t>(Col(run) - 1), blanks = 0;
    while (at + blanks < run.line.size() && run.line[at + blanks] == ' ') ++blanks;
    run.line.erase(at, blanks);
    StoreLine(run, true);
    const int line = st.currentLine, column = Col(run);
    InsertBreak(run, line, column);
    if (!run.ok) return;
    // run.line is fetched again as the first half, and the cursor is held to at most one column
    // past its end.
    LoadLine(run, line, true);
    SetColumnAndRestore(run, column > Len(run) + 1 ? Len(run) + 1 : column);
  }
  run.redrawAll = true;
}

void DeleteToEnd(EditorRun& run, uint8_t) {
  if (Col(run) <= Len(run)) run.line.resize(static_cast<size_t>(Col(run) - 1));
}

void DeleteLine(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  // The last line has no line after it to move up, so it is emptied and stays; the text keeps at
  // least one line.
  if (st.currentLine == st.lineCount) {
    run.line.clear();
    SetCursorColumn(run, 1);
    StoreLine(run, true);
    return;
  }
  DeleteLineAt(run, st.currentLine);
  SetCursorColumn(run, 1);
  // The line that followed now has this number, so it becomes the working copy.
  LoadLine(run, st.currentLine, true);
  run.redrawAll = true;
}

// ^T past the end of the line: the next line continues at the cursor column.
void JoinNextLine(EditorRun& run) {
  EditorState& st = run.st;
  if (st.currentLine == st.lineCount) return;
  if (!HasRoom(run, Col(run) - Len(run))) return;
  // A line of 5 characters with the cursor in column 8 is filled to 7, so the next line's text
  // starts at column 8. It must be stored before the join, which works on the buffer.
  ExtendToCursor(run);
  StoreLine(run, false);
  JoinWithPrevious(run, st.currentLine + 1);
  LoadLine(run, st.currentLine, true);
  run.redrawAll = true;
  run.restoreColumn = st.cursorColumn;
}

void DeleteWordRight(EditorRun& run, uint8_t) {
  if (Col(run) > Len(run)) {
    JoinNextLine(run);
    return;
  }
  int c = Col(run);
  while (c <= Len(run) && NonBlankAt(run, c)) ++c;
  while (c <= Len(run) && BlankAt(run, c)) ++c;
  // Removes the rest of the word with the blanks after it; on a blank, the run of blanks alone.
  run.line.erase(static_cast<size_t>(Col(run) - 1), static_cast<size_t>(c - Col(run)));
}

void Tab(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  // The next tab stop. With a tab size of 8 the stops are 9, 17 and so on: columns 1 to 8 lead to
  // 9, and 9 leads to 17. The tab size must not be 0.
  int t = st.tabSize * ((Col(run) - 1) / st.tabSize + 1) + 1;
  if (!st.insertMode || Col(run) > Len(run)) {
    SetCursorColumn(run, t);
    return;
  }
  int blanks = t - Col(run);
  // The widened line must stay below the margin; otherwise neither the text nor the cursor
  // changes.
  if (Len(run) + blanks < st.margin && HasRoom(run, blanks)) {
    run.line.insert(static_cast<size_t>(Col(run) - 1), static_cast<size_t>(blanks), ' ');
    SetCursorColumn(run, t);
  }
}

void ToggleInsert(EditorRun& run, uint8_t) {
  run.st.insertMode = !run.st.insertMode;
  run.kit.screen.cursorShape = ModeCursor(run.st);
}
void ToggleAutoIndent(EditorRun& run, uint8_t) { run.st.autoIndent = !run.st.autoIndent; }
void ToggleWordWrap(EditorRun& run, uint8_t) { run.st.wordWrap = !run.st.wordWrap; }

// Reformatting can leave more lines than the limit allows. The area is drawn first, so the message
// appears over the new layout.
void CheckLineLimit(EditorRun& run) {
  if (run.st.lineCount > run.st.maxLines) {
    DrawArea(run);
    ReportEditorError(run, kErrLineLimitExceeded);
  }
}
void Reformat(EditorRun& run, uint8_t) {
  ReformatParagraph(run);
  CheckLineLimit(run);
}
void ReformatText(EditorRun& run, uint8_t) {
  ReformatAll(run);
  CheckLineLimit(run);
}

void Help(EditorRun& run, uint8_t) {
  // The hook is optional; without one the command does nothing.
  if (run.settings.helpHook) run.settings.helpHook(run.kit, run.st);
}

using CommandFn = void (*)(EditorRun&, uint8_t);

struct CommandEntry {
  EditCommand command;
  CommandFn fn;
};
// Quit and the exit codes end editing instead.
constexpr CommandEntry kCommandTable[] = {
    {C::TypeChar, Type},
    {C::ControlChar, ControlChar},
    {C::NewLine, NewLine},
    {C::Undo, Undo},
    {C::StartOfLine, StartOfLine},
    {C::EndOfLine, EndOfLine},
    {C::Left, Left},
    {C::Right, Right},
    {C::Up, Up},
    {C::Down, Down},
    {C::ScrollUp, ScrollUp},
    {C::ScrollDown, ScrollDown},
    {C::PageUp, PageUp},
    {C::PageDown, PageDown},
    {C::TopOfWindow, TopOfWindow},
    {C::BottomOfWindow, BottomOfWindow},
    {C::StartOfText, StartOfText},
    {C::EndOfText, EndOfText},
    {C::WordLeft, WordLeft},
    {C::WordRight, WordRight},
    {C::Backspace, Backspace},
    {C::DeleteChar, DeleteChar},
    {C::DeleteToEnd, DeleteToEnd},
    {C::DeleteLine, DeleteLine},
    {C::DeleteWordRight, DeleteWordRight},
    {C::Tab, Tab},
    {C::ToggleInsert, ToggleInsert},
    {C::ToggleAutoIndent, ToggleAutoIndent},
    {C::ToggleWordWrap, ToggleWordWrap},
    {C::ReformatParagraph, Reformat},
    {C::ReformatAll, ReformatText},
    {C::Help, Help},
    {C::BlockBegin, MarkBlockBegin},
    {C::BlockEnd, MarkBlockEnd},
    {C::BlockCopy, CopyBlock},
    {C::BlockMove, MoveBlock},
    {C::BlockDelete, DeleteBlock},
    {C::BlockHide, ToggleBlockShown},
    {C::Find, FindCommand},
    {C::Replace, ReplaceCommand},
    {C::FindAgain, FindAgain},
    {C::UndoChange, UndoCommand},
    {C::RedoChange, RedoCommand},
    {C::SplitLine, SplitLine},
    {C::DeleteToLineStart, DeleteToLineStart},
    {C::GoToBlockBegin, GoToBlockBegin},
    {C::GoToBlockEnd, GoToBlockEnd},
    {C::SetPlace, SetPlace},
    {C::GoToPlace, GoToPlace},
    {C::WriteBlock, WriteBlockCommand},
    {C::ReadFile, ReadFileCommand},
};

// The commands whose change flows into the paragraph around it. Deleting a
// whole line, the line undo, undo and redo and the reformatting commands
// leave the layout as they make it.
bool Reflows(EditCommand c) {
  // A new command that changes text must be added here, or its change stays unwrapped until the
  // paragraph is reformatted or another listed command reflows it.
  switch (c) {
    case C::TypeChar:
    case C::ControlChar:
    case C::NewLine:
    case C::Backspace:
    case C::DeleteChar:
    case C::DeleteToEnd:
    case C::DeleteWordRight:
    case C::Tab:
    case C::BlockCopy:
    case C::BlockMove:
    case C::BlockDelete:
    case C::Replace:
    case C::FindAgain:
    case C::SplitLine:
    case C::DeleteToLineStart:
    case C::ReadFile: return true;
    default: return false;
  }
}

// The table by command code.
using CommandIndex = std::array<CommandFn, 256>;
const CommandIndex& Commands() {
  static const CommandIndex index = [] {
    CommandIndex i{};
    // Filled first, so a code missing from the table does nothing instead of calling a null
    // pointer. Command codes must stay below 256, the size of the index.
    i.fill(DoNothing);
    for (const CommandEntry& e : kCommandTable) i[static_cast<size_t>(e.command)] = e.fn;
    return i;
  }();
  return index;
}

}  // namespace

void SetCursorColumn(EditorRun& run, int column) {
  // One column past the longest line is allowed, so the cursor can stand after its last character.
  // The column is stored in 8 bits, so that maximum must not exceed 255.
  int maxColumn = run.maxLineLength() + 1;
  if (column > maxColumn) column = maxColumn;
  if (column < 1) column = 1;
  run.st.cursorColumn = static_cast<uint8_t>(column);
}

void TypeCharacter(EditorRun& run, uint8_t c) {
  EditorState& st = run.st;
  int col = Col(run), len = Len(run), maxLen = run.maxLineLength();
  if (col > maxLen) return;
  char ch = static_cast<char>(c);
  if (!st.insertMode) {
    if (col <= len) {
      run.line[static_cast<size_t>(col - 1)] = ch;
    } else if (c != ' ' && HasRoom(run, col - len)) {
      ExtendToCursor(run);
      run.line.push_back(ch);
    }
    SetCursorColumn(run, col + 1);
  } else if (len < maxLen) {
    if (col > len) {
      if (c == ' ') {
        SetCursorColumn(run, col + 1);
      } else if (HasRoom(run, col - len)) {
        ExtendToCursor(run);
        run.line.push_back(ch);
        SetCursorColumn(run, col + 1);
      }
    } else if (HasRoom(run, 1)) {
      run.line.insert(static_cast<size_t>(col - 1), 1, ch);
      // Reports the column and the direction of the shift, 1 here and -1 where a character is
      // erased.
      NoteLineShifted(run, col, 1);
      SetCursorColumn(run, col + 1);
    }
  }
  // Word wrap follows in CarryOut, over the whole paragraph.
}

// Returns true when the command ends editing, in which case nothing is run and lastCommand stays
// as it was.
bool CarryOut(EditorRun& run, ReadResult command) {
  EditCommand c = command.command;
  if (c == EditCommand::Quit || IsExitCommand(c)) return true;
  // Decided once before the command runs, so that looseLoad and the reflow after it go by the same
  // answer.
  const bool reflows = run.st.wordWrap && Reflows(c);
  run.looseLoad = reflows;
  Commands()[static_cast<size_t>(c)](run, command.ch);
  // Cleared before the reflow, so the flag covers just the command's own line loads.
  run.looseLoad = false;
  if (reflows) ReflowChangedLines(run);
  // Set last, so a command's function still finds the command before it here.
  run.lastCommand = c;
  return false;
}

}  // namespace gzt
