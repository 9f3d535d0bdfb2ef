#include "screens/front_end.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

#include "editor/commands.h"
#include "editor/engine.h"
#include "editor/key_table.h"
#include "editor/line_ops.h"
#include "editor/store_wrap.h"
#include "store/control_bytes.h"
#include "editor/undo.h"
#include "store/news_file.h"
#include "store/news_limits.h"
#include "sys/centre.h"
#include "sys/program_exit.h"
#include "kit/popups.h"

namespace gzt {

namespace {
constexpr TextAttr kMessageAttr = 0x0E;
constexpr TextAttr kEditWindowAttr = 0x13;
constexpr size_t kMessageNameMax = 79;

// The editor's exit codes in the engine's key table.
constexpr EditCommand kSaveCommand = static_cast<EditCommand>(35);
constexpr EditCommand kSaveAndLeaveCommand = static_cast<EditCommand>(36);
constexpr EditCommand kQuitCommand = static_cast<EditCommand>(37);
constexpr EditCommand kHelpCommand = static_cast<EditCommand>(38);

struct Binding {
  EditCommand command;
  int keyCount;
  KeyWord first, second;
};
// Binding a sequence again only sets its command, so adding these before
// every edit never grows the table.
const Binding kEditorBindings[] = {
    {kSaveCommand, 1, key::F2, 0},
    {kSaveCommand, 2, CtrlKey('K'), KeyOfChar('S')},
    {kSaveAndLeaveCommand, 1, key::CtrlF2, 0},
    {kSaveAndLeaveCommand, 2, CtrlKey('K'), KeyOfChar('X')},
    // WordStar's "save and done".
    {kSaveAndLeaveCommand, 2, CtrlKey('K'), KeyOfChar('D')},
    {kQuitCommand, 1, key::AltF2, 0},
    {kQuitCommand, 2, CtrlKey('K'), KeyOfChar('Q')},
    {kHelpCommand, 1, key::F1, 0},
};

// The description after the text: headline, stamps, names.
constexpr size_t kDescriptionRoom = 1024;

// The window leaves a blank column on each side of a text area of 74
// columns: a full line of 73 and the cursor after it show without the view
// moving sideways.
WindowSpec EditWindow() {
  return PopupWindow(kEditWindowLeft, 6, kEditWindowRight, 24, " Edit News  \xFE <Esc> Quit \xFE <F1> Help \xFE <F2> Save ");
}

// The message text inside the window: white on blue, control bytes white on
// red, insert and word wrap on, lines of up to 73 columns.
EditorLayout MessageLayout() {
  EditorLayout l;
  l.left = kEditWindowLeft + 2;
  l.top = 7;
  l.right = kEditWindowRight - 2;
  l.bottom = 23;
  l.textAttr = 0x1F;
  l.controlAttr = 0x4F;
  l.insertMode = true;
  l.autoIndent = false;
  l.wordWrap = true;
  l.tabSize = 8;
  l.margin = 73;
  l.maxLines = 32767;
  return l;
}

void StopOnLoadResult(Kit& kit, int result, const std::string& name) {
  switch (result) {
    case kLoadBadPath: StopWithMessage(kit, name + " is an invalid pathname");
    case kLoadReadError: StopWithMessage(kit, "Error reading " + name);
    case kLoadTooLarge: StopWithMessage(kit, name + " is too large to edit");
    case kLoadCloseError: StopWithMessage(kit, "Error closing " + name);
    default: break;
  }
}

// The engine's editing loop, run here one command at a time so that a session
// ending in the middle of it still finds the line being typed in the buffer.
EditCommand RunEditorKeepingLine(Kit& kit, const EditorSettings& settings, EditorState& state) {
  EditorRun run(kit, settings, state);
  // A first key waiting for its second shows in the status line.
  const auto prefixShown = [&](uint8_t prefix) {
    state.pendingPrefix = prefix;
    if (settings.statusHook) settings.statusHook(kit, state);
  };
  try {
    BeginRun(run);
    for (;;) {
      PrepareCommand(run);
      const ReadResult command = ReadCommand(kit, settings.keyTable, prefixShown);
      if (CarryOut(run, command)) {
        EndRun(run);
        return command.command;
      }
    }
  } catch (const SessionEnded&) {
    StoreLine(run, true);
    throw;
  }
}

// A row-1 message that waits for a key with the cursor showing after it.
void ShowAndWait(Kit& kit, const std::string& text) {
  Screen& s = kit.screen;
  const CursorShape shape = s.cursorShape;
  const int col = s.cursorCol, row = s.cursorRow;
  ShowEditorMessage(kit, text);
  s.cursorShape = CursorShape::Normal;
  kit.Beep();
  kit.FlushKeys();
  kit.ReadKey();
  ClearHelpLine(kit);
  s.cursorShape = shape;
  s.GotoXY(col, row);
}

// Bytes GZT.DAT can give the text being edited, or 0 when that is not known
// here (a text kept from an earlier session may replace a message or be a
// new one): the news file's limit less what it holds besides this message,
// and the new message's own marker, stamp and headline lines. The store
// checks again when it writes.
uint32_t RoomForText(const MessageTable& table, int entry, const std::string& headline) {
  if (entry == kSavedTextEntry) return 0;
  const NewsFileFacts facts = ReadNewsFileFacts();
  const bool replacing = entry >= 1 && entry < static_cast<int>(table.size()) && entry != kImportEntry;
  // A new message's stamp is date " at " time, 23 characters.
  const std::string stamp = replacing ? table[static_cast<size_t>(entry)].Stamp : std::string(23, ' ');
  uint64_t others = facts.size;
  if (replacing) {
    const uint64_t own = MessageHeadBytes(stamp, headline) + table[static_cast<size_t>(entry)].TextSize;
    others = others > own ? others - own : 0;
  }
  const uint64_t used = others + MessageHeadBytes(stamp, headline);
  // At least one byte: 0 would mean no limit.
  return used >= kNewsFileMaxBytes ? 1u : static_cast<uint32_t>(kNewsFileMaxBytes - used);
}

// A number in a three-character field: left-aligned, its first 3 digits.
void AppendField3(std::string* s, long n) {
  char digits[24];
  const size_t len = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  s->append(digits, std::min<size_t>(len, 3));
  if (len < 3) s->append(3 - len, ' ');
}

// " Line: 12  Column: 5   31% ": the line, the column and how full the
// buffer is, 28 characters, appended. (Drawn on every key: no temporaries.)
void AppendStatusFields(std::string* s, int currentLine, int cursorColumn, uint32_t textLength, uint16_t capacity) {
  *s += " Line: ";
  AppendField3(s, currentLine);
  *s += " Column: ";
  AppendField3(s, cursorColumn);
  const uint32_t usable = capacity > 2 ? capacity - 2u : 1u;
  char digits[24];
  const size_t len = static_cast<size_t>(
      std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(textLength) * 100 / usable).ptr - digits);
  *s += ' ';
  if (len < 3) s->append(3 - len, ' ');
  s->append(digits, std::min<size_t>(len, 3));
  *s += "% ";
}
}  // namespace

std::string EditorStatusText(int currentLine, int cursorColumn, uint32_t textLength, uint16_t capacity,
                             const std::string& headline) {
  std::string s;
  AppendStatusFields(&s, currentLine, cursorColumn, textLength, capacity);
  AppendCentred(&s, std::string_view(headline).substr(0, kHeadlineMax), static_cast<int>(kHeadlineMax));
  return s;
}

void ShowEditorMessage(Kit& kit, const std::string& text) {
  ClearHelpLine(kit);
  kit.screen.Write(1, 1, text, kMessageAttr);
  kit.screen.GotoXY(static_cast<int>(text.size()) + 2, 1);
}

bool ConfirmYesNo(Kit& kit, const std::string& question) {
  Screen& s = kit.screen;
  const CursorShape shape = s.cursorShape;
  ShowEditorMessage(kit, question);
  s.cursorShape = CursorShape::Normal;
  int answer = 0;
  while (answer != 'Y' && answer != 'N') answer = std::toupper(KeyChar(kit.ReadKey()));
  ClearHelpLine(kit);
  s.cursorShape = shape;
  return answer == 'Y';
}

void StopWithMessage(Kit& kit, const std::string& text) {
  kit.WindowClear(kEditWindowAttr);
  kit.WindowWrite(1, 1, text, kEditWindowAttr);
  kit.Present();
  throw ProgramExit{1, {text}};
}

std::string EditorStatusLine(const EditorState& state, const std::string& headline, const std::string& warning) {
  std::string line = "    ";
  line.reserve(4 + 28 + kStatusMiddle + 9);
  if (state.pendingPrefix >= 1 && state.pendingPrefix < 32) {
    line[1] = '^';
    line[2] = static_cast<char>(state.pendingPrefix + 64);
  }
  AppendStatusFields(&line, state.currentLine, state.cursorColumn, state.textLength, state.capacity);
  AppendCentred(&line, std::string_view(warning.empty() ? headline : warning).substr(0, kStatusMiddle),
                static_cast<int>(kStatusMiddle));
  line += state.insertMode ? "Ins " : "Ovr ";
  line += state.wordWrap ? "Wrap " : "     ";
  return line;
}

uint64_t StoredBytesOfText(const EditorState& state) {
  const std::string text = WrapLongLines(EditorText(state), static_cast<int>(kTextLineMax));
  if (text.empty()) return 0;
  // Every stored line ends in CR LF; a text that ends in one has no line after it.
  const bool endsInLineEnd = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
  return text.size() + (endsInLineEnd ? 0 : 2);
}

std::string RoomWarning(const EditorState& state) {
  if (state.storeLimit == 0) return "";
  // Lines of 73 or fewer store as they are, plus the last line end: the
  // exact count is needed only near the limit.
  const uint64_t bytes = state.textLength + 2u;
  const uint64_t bound = bytes + bytes / 36 + 2;
  if (bound <= state.storeLimit) return "";
  const uint64_t stored = StoredBytesOfText(state);
  if (stored <= state.storeLimit) return "";
  return "GZT.DAT full: " + std::to_string(stored - state.storeLimit) + " bytes too many";
}

void ShowEditorStatus(Kit& kit, const EditorState& state, const std::string& headline) {
  kit.screen.Write(kStatusColumn, 24, EditorStatusLine(state, headline, RoomWarning(state)), 0x4F);
}

std::string EditorText(const EditorState& state) {
  const size_t length = state.textLength > 0 ? state.textLength - 1u : 0u;
  return std::string(reinterpret_cast<const char*>(state.buffer), length);
}

bool SaveMessageText(Kit& kit, EditorState& state, EditFile& file, const std::string& headline) {
  ShowEditorMessage(kit, "Saving message...");
  WrapLongLines(state, static_cast<int>(kTextLineMax));  // the news file keeps no more of a line
  const int err = file.Write(headline, EditorText(state));
  if (err != 0) {
    // The text stays in the buffer: the Sysop can make room and save again.
    // Named where it is not the current directory: GZT.DAT's own, found along PATH.
    const std::string where = SessionFileDirectory();
    const std::string why = std::strerror(err);
    const std::string text = where.empty() ? "Cannot save: " + why
                                           : FitOnRow("Cannot save: ", why + " (in " + where + ")", "", 62);
    ShowAndWait(kit, text + ". Press any key...");
    return false;
  }
  state.modified = false;
  ClearHelpLine(kit);
  kit.PostNotice("Saved: the message is stored when you leave the editor.");
  return true;
}

bool EditMessageText(Kit& kit, MessageEditor& editor, const MessageTable& table, const std::string& fileName,
                     int entry, EditFile& file) {
  bool saved = false;
  if (!kit.OpenWindow(EditWindow())) throw ProgramExit{1, {"The Edit News window does not fit on the screen."}};
  if (!editor.bufferAllocated) {
    editor.buffer.assign(kEditCapacity, 0);
    editor.capacity = kEditCapacity;
    editor.bufferAllocated = true;
  }
  // The file is opened by its whole name; messages show at most 79 characters of it.
  const std::string name = fileName.substr(0, kMessageNameMax);
  uint32_t size = 0;
  std::string refusal;
  size_t leftOut = 0;
  const int result =
      LoadMessageText(editor.buffer.data(), editor.capacity, fileName, table, entry, size, &refusal, &leftOut);
  StopOnLoadResult(kit, result, name);
  if (result == kLoadRefused) {
    kit.CloseWindow();
    PressAnyKey(kit, refusal + (entry == kImportEntry ? " Not imported." : ""));
    return false;
  }
  if (result == kLoadBinary) {
    // Nothing of it would be text worth editing: the command ends unchanged.
    kit.CloseWindow();
    PressAnyKey(kit, name + " is not a text file (NUL bytes): not imported.");
    return false;
  }

  EditorSettings& settings = editor.settings;
  const bool wholeFile = entry == kImportEntry || entry == kSavedTextEntry;
  const std::string headline = table[wholeFile ? 0 : static_cast<size_t>(entry)].Headline;
  settings.statusHook = [headline](Kit& k, const EditorState& st) { ShowEditorStatus(k, st, headline); };
  settings.errorHook = ShowEditorError;
  settings.refusedControlBytes = NonTextControlBytes();
  settings.messageAttr = 0x0E;
  for (const Binding& b : kEditorBindings) BindKey(settings.keyTable, b.command, b.keyCount, b.first, b.second);
  SetUpEditor(settings, editor.state, MessageLayout(), editor.capacity, editor.buffer.data());
  editor.state.storeLimit = RoomForText(table, entry, headline);
  ClearHelpLine(kit);
  settings.maxLineLength = 127;
  if (leftOut > 0)
    PressAnyKey(kit, std::to_string(leftOut) + " control character" + (leftOut == 1 ? "" : "s") +
                         " (ESC and the like) left out: no text for a bulletin.");

  // What the file holds (or, before the first save, what the text was when
  // loaded): a session that ends keeps the text only when it differs.
  std::string written = EditorText(editor.state);
  // Room for the text is taken now, while there is some: a hang-up on a full
  // disk still keeps what was typed.
  const size_t keepRoom = editor.capacity + kDescriptionRoom + (file.purpose.oldText ? file.purpose.oldText->size() : 0);
  file.Reserve(keepRoom);
  const auto save = [&] {
    // A text GZT.DAT cannot take is not saved: the Sysop shortens it here.
    const std::string full = RoomWarning(editor.state);
    if (!full.empty()) {
      ShowAndWait(kit, "Not saved, " + full + ". Press any key...");
      return false;
    }
    if (!SaveMessageText(kit, editor.state, file, headline)) return false;
    saved = true;
    written = EditorText(editor.state);
    file.Reserve(keepRoom);
    return true;
  };
  try {
    for (bool done = false; !done;) {
      const EditCommand cmd = RunEditorKeepingLine(kit, settings, editor.state);
      if (cmd == kSaveCommand) {
        save();
      } else if (cmd == kSaveAndLeaveCommand) {
        done = save();
      } else if (cmd == kHelpCommand) {
        if (ShowEditorHelp(kit)) {
          WaitKey(kit);
          kit.CloseWindow();
        }
      } else if (cmd == EditCommand::Quit || cmd == kQuitCommand) {
        // A save that fails keeps the Sysop editing, the text unchanged.
        done = !editor.state.modified || !ConfirmYesNo(kit, "Keep changes? [Y/N]") || save();
      }
    }
  } catch (const SessionEnded&) {
    // A hang-up or SIGTERM: the text as it stands goes to the session's own
    // file, flushed, for the next start to offer; then the program ends.
    const std::string now = EditorText(editor.state);
    if (now != written) {
      const int err = file.Write(headline, now);
      if (err != 0)
        editor.exitNotes.push_back("The text being edited could not be kept in " +
                                   (SavedTextDirectories().front().empty() ? std::string("the current directory")
                                                                           : SavedTextDirectories().front()) +
                                   ": " + std::strerror(err));
    }
    throw;
  }
  kit.CloseWindow();
  return saved;
}

}  // namespace gzt
