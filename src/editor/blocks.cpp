/*
 * Carries out the block and place commands on the text buffer. The block is a pair of positions in
 * st.marks, counted from 1, with 0 for a mark not set. A command that works with positions first
 * calls StoreLine, so that the buffer holds the current line as edited; TakeBlock then copies the
 * block out, and InsertBytes and RemoveBytes change the buffer. Copy, move and file reading share
 * st.clip as their work string and end by marking the inserted text.
 */
#include "editor/blocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "editor/find.h"
#include "editor/host_text.h"
#include "editor/line_ops.h"
#include "sys/file_writer.h"

namespace gzt {

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

int LineEndsIn(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// The block's bytes, or false (with a message) when none is marked.
bool TakeBlock(EditorRun& run, std::string& into) {
  EditorState& st = run.st;
  if (!BlockShown(st)) {
    ReportEditorError(run, kErrNoBlock);
    return false;
  }
  int begin = st.marks[kBlockBegin], end = st.marks[kBlockEnd];
  // The end mark lies just past the block: marks 5 and 9 take the four bytes buffer[4] to
  // buffer[7].
  into.assign(reinterpret_cast<const char*>(st.buffer + begin - 1), static_cast<size_t>(end - begin));
  return true;
}

// Room in the buffer and under the line limit for bytes holding lines more
// line ends; a full buffer is reported.
bool RoomFor(EditorRun& run, size_t bytes, int lines) {
  const EditorState& st = run.st;
  // Two bytes stay spare beyond the text. Lines are checked too, since a short block of many line
  // ends can pass the byte test and still break the line limit.
  if (st.textLength + bytes + 2 <= st.capacity && st.lineCount + lines <= st.maxLines) return true;
  ReportEditorError(run, kErrBufferFull);
  return false;
}

// Positions are stored in 16 bits, so they must not exceed 65535. A hidden block is shown again.
void Mark(EditorState& st, int begin, int end) {
  st.marks[kBlockBegin] = static_cast<uint16_t>(begin);
  st.marks[kBlockEnd] = static_cast<uint16_t>(end);
  st.blockHidden = false;
}

// Sets one mark and leaves the other alone, so the two may be set in either order.
void SetMark(EditorRun& run, size_t which) {
  StoreLine(run, true);
  run.st.marks[which] = static_cast<uint16_t>(CursorPosition(run));
  run.st.blockHidden = false;
  run.redrawAll = true;
}

}  // namespace

void MarkBlockBegin(EditorRun& run, uint8_t) { SetMark(run, kBlockBegin); }
void MarkBlockEnd(EditorRun& run, uint8_t) { SetMark(run, kBlockEnd); }

void ToggleBlockShown(EditorRun& run, uint8_t) {
  run.st.blockHidden = !run.st.blockHidden;
  run.redrawAll = true;
}

void CopyBlock(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  std::string& clip = st.clip;
  // The order of the tests matters: TakeBlock fills clip, and RoomFor then measures it.
  if (!TakeBlock(run, clip) || !RoomFor(run, clip.size(), LineEndsIn(clip))) return;
  int pos = CursorPosition(run);
  InsertBytes(run, pos, Bytes(clip), static_cast<int>(clip.size()));
  Mark(st, pos, pos + static_cast<int>(clip.size()));
  MoveCursorTo(run, pos);
}

void MoveBlock(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  std::string& clip = st.clip;
  if (!TakeBlock(run, clip)) return;
  int begin = st.marks[kBlockBegin], end = st.marks[kBlockEnd];
  int pos = CursorPosition(run);
  // The end mark counts as inside as well, since a block moved to its own end would land where it
  // was.
  if (pos >= begin && pos <= end) return;  // into itself: the text stays as it is
  int n = static_cast<int>(clip.size());
  RemoveBytes(run, begin, n);
  // Removing the block pulls later text forward by n. With marks 5 and 9 and the cursor at 20, n
  // is 4, the text goes in at 16 and the new marks are 16 and 20. The total length ends unchanged,
  // so RoomFor is not asked.
  if (pos > begin) pos -= n;
  InsertBytes(run, pos, Bytes(clip), n);
  Mark(st, pos, pos + n);
  MoveCursorTo(run, pos);
}

void DeleteBlock(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  // Kept in st.deleted and not in st.clip, so a later copy or move does not overwrite it.
  if (!TakeBlock(run, st.deleted)) return;
  int begin = st.marks[kBlockBegin];
  // The cursor's position is parked in a mark while the text shrinks and read back from there
  // afterwards, so this step must come before RemoveBytes. The slot then returns to 0, not set.
  st.marks[kTracked] = static_cast<uint16_t>(CursorPosition(run));
  RemoveBytes(run, begin, static_cast<int>(st.deleted.size()));
  int pos = st.marks[kTracked];
  st.marks[kTracked] = 0;
  st.marks[kBlockBegin] = st.marks[kBlockEnd] = 0;
  MoveCursorTo(run, pos);
}

void GoToBlockBegin(EditorRun& run, uint8_t) {
  StoreLine(run, true);
  if (run.st.marks[kBlockBegin] != 0) MoveCursorTo(run, run.st.marks[kBlockBegin]);
}

void GoToBlockEnd(EditorRun& run, uint8_t) {
  StoreLine(run, true);
  if (run.st.marks[kBlockEnd] != 0) MoveCursorTo(run, run.st.marks[kBlockEnd]);
}

void SetPlace(EditorRun& run, uint8_t digit) {
  // Keeps the index within the ten places that start at kFirstPlace.
  if (digit < '0' || digit > '9') return;
  StoreLine(run, true);
  run.st.marks[kFirstPlace + (digit - '0')] = static_cast<uint16_t>(CursorPosition(run));
}

void GoToPlace(EditorRun& run, uint8_t digit) {
  if (digit < '0' || digit > '9') return;
  StoreLine(run, true);
  const int pos = run.st.marks[kFirstPlace + (digit - '0')];
  if (pos != 0) MoveCursorTo(run, pos);
}

void WriteBlockCommand(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  std::string& block = st.clip;
  if (!TakeBlock(run, block)) return;
  std::string name;
  if (!AskOnMessageRow(run, "Write block to file: ", name, 60) || name.empty()) return;
  struct stat info;
  // lstat looks at the name itself, so a symbolic link counts as existing even when its target is
  // gone. After a yes, O_NOFOLLOW makes open fail on that link and the write error is reported.
  const bool exists = ::lstat(name.c_str(), &info) == 0;
  if (exists && !AskYesOnMessageRow(run, name.substr(0, 50) + " exists. Overwrite it? (Y/N)")) return;
  // The file the Sysop named, never one a symbolic link leads to.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    ReportEditorError(run, kErrCannotWrite);
    return;
  }
  bool failed = WriteAll(fd, block) != 0;
  // A write error may surface as late as close, so its result counts too.
  if (::close(fd) != 0) failed = true;
  if (failed) ReportEditorError(run, kErrCannotWrite);
}

void ReadFileCommand(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  std::string name;
  if (!AskOnMessageRow(run, "Read file: ", name, 60) || name.empty()) return;
  std::string bytes;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  bool failed = fd < 0;
  if (!failed) {
    // Reading stops once bytes exceeds the capacity, so a huge file takes up at most one chunk
    // more than that.
    char chunk[8192];
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      bytes.append(chunk, static_cast<size_t>(n));
      // No more than the buffer could take.
      if (bytes.size() > st.capacity) break;
    }
    ::close(fd);
  }
  if (failed) {
    ReportEditorError(run, kErrCannotRead);
    return;
  }
  // As Import Text reads a file: up to its first 0x1A, no binary files,
  // host line ends, tabs and UTF-8 made the editor's.
  const size_t eof = bytes.find('\x1A');
  if (eof != std::string::npos) bytes.resize(eof);
  if (IsPlainlyBinary(bytes)) {
    ReportEditorError(run, kErrNotText);
    return;
  }
  std::string& text = st.clip;
  // Room is checked on the converted text, because the conversion can change both its length and
  // its line ends.
  text = HostTextToEditorText(bytes);
  if (!RoomFor(run, text.size(), LineEndsIn(text))) return;
  const int pos = CursorPosition(run);
  InsertBytes(run, pos, Bytes(text), static_cast<int>(text.size()));
  // What was read becomes the block, as WordStar marks it.
  Mark(st, pos, pos + static_cast<int>(text.size()));
  MoveCursorTo(run, pos);
}

}  // namespace gzt
