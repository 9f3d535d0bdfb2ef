// The file that holds one edited text on disk. Every session writes its own:
// GZT{E}.XXXXXX beside the news file, created new and exclusively (so
// never through a planted link, never shared with another session), flushed
// to disk. It holds the text in the editor's save form (the text, then one
// 0x1A) and, after that 0x1A where every reader of the form stops, what the
// text is for: its headline and, for an edit, the stamp and headline of the
// message it replaces. So a text left by a session that ended before storing
// it (a hang-up, a full news file, a refused store) can be offered again.
//
// The session holds an advisory lock on its file while it works with it; a
// file nobody holds is one left behind.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace gzt {

// What an edited text is for.
struct TextPurpose {
  bool edit = false;        // false: a new message
  std::string stamp;        // the edited message as it was picked
  std::string oldHeadline;
  // Its text lines as picked, each ending CR LF; with them a later store can
  // tell the message another session changed meanwhile from the one picked.
  // Unknown in files written without them.
  std::optional<std::string> oldText = std::nullopt;
};

struct SavedText {
  std::string headline;
  TextPurpose purpose;
  std::string text;  // the editor's form, without the closing 0x1A
};

// The file's bytes, and reading them back; false when they are not a whole
// saved text (cut off, or some other file).
std::string SavedTextBytes(const SavedText& t);
bool ParseSavedText(const std::string& bytes, SavedText& out);

// Where the session files live: beside the news file (its directory with a
// trailing '/', or empty for the current directory).
std::string SessionFileDirectory();

// Where saved texts are written and looked for: the session file directory,
// then the current directory (when it is another one).
std::vector<std::string> SavedTextDirectories();

// Paths of the files in those directories that may be saved texts: GZT{E}.
// and six letters or digits, plain files of this user (never links).
std::vector<std::string> SavedTextNames();

class EditFile {
 public:
  EditFile() = default;
  explicit EditFile(TextPurpose p) : purpose(std::move(p)) {}
  ~EditFile();
  EditFile(const EditFile&) = delete;
  EditFile& operator=(const EditFile&) = delete;

  // Writes the text as a new file, then removes this session's previous
  // one. 0 when done, else the errno value; a failed write leaves nothing
  // behind and the previous file as it was. Where no new file can take it
  // (a full disk), the room reserved beforehand takes it.
  int Write(const std::string& headline, const std::string& text);
  // Secures room for one save of up to bytes while the Sysop types: a file
  // of the session's own (empty, its blocks allocated), which a save that
  // finds the disk full writes into. 0 when done, else the errno value.
  int Reserve(size_t bytes);
  // Takes a file left behind: locked without waiting and read. False when
  // another session holds it or it is no whole saved text.
  bool Adopt(const std::string& path, SavedText& content);
  // Removes the file (once its text is stored or the Sysop discarded it).
  // 0 when done, else the errno value.
  int Remove();
  // Lets go of the file and keeps it.
  void Release();

  bool written() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  TextPurpose purpose;

 private:
  std::string path_;
  int fd_ = -1;
  std::string reservePath_;
  int reserveFd_ = -1;
  size_t reserved_ = 0;
  int WriteIntoReserve(const std::string& bytes);
};

// Removes the room reserved by sessions that were killed (GZT{R}. files of
// this user that nobody holds).
void RemoveUnusedReserves();

}  // namespace gzt
