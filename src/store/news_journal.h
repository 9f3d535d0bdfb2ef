// Replacing GZT.DAT so that a kill or a power cut at any instant leaves
// either the old content, or the new content complete in the journal
// GZT.$$$, which the next update, start-up or rebuild puts in place by itself.
//
// The journal lives beside the news file it belongs to (GZT.DAT found along
// PATH has its journal in that directory), so whatever start reaches that
// GZT.DAT finishes it, and no other news file can ever receive it. The new
// content goes to a temporary file of this process's own (created
// exclusively, GZT.$$$.XXXXXX beside GZT.DAT), behind a header that gives
// its length and checksum, is flushed, and only then renamed to GZT.$$$. Its
// completeness is proven by that header alone, never by its mode or owner,
// and it takes GZT.DAT's permission bits and group, so every user who may
// write GZT.DAT may finish it. It is written over GZT.DAT in place (GZT.DAT
// keeps its inode, owner and mode: hard links, a file on another file
// system), flushed again, and the journal is removed.
// Every function here expects the news file's lock to be held.
#pragma once
#include <optional>
#include <string>

namespace gzt {

// Where the journal of the news file newsName lives, and where a journal
// that cannot be proven complete is kept (the first of GZT.$$$.old,
// GZT.$$$.old-2, ... that does not exist yet).
std::string JournalName(const std::string& newsName);
std::string SetAsidePrefix(const std::string& newsName);

// The journal's bytes for a new news file content, and reading them back:
// nothing when they are not a whole journal.
std::string JournalBytes(const std::string& content);
std::optional<std::string> ParseJournal(const std::string& bytes);

// Puts bytes in place of the content of the news file newsName. Returns 0,
// or the errno value when the journal cannot be made beside the news file
// (the old content then stays as it was); failures after that stop the
// program.
int ReplaceNewsFile(const std::string& newsName, const std::string& bytes);

// What was left at the journal's name by an earlier update.
struct LeftOver {
  enum Kind {
    None,
    Finished,  // a complete journal, now in place
    SetAside,  // something that is no complete journal, moved to keptAs
    Blocked,   // a journal that cannot be read or removed, or something in
               // the way that cannot be moved: no change may go on
  };
  Kind kind = None;
  std::string journal;  // the journal's name
  std::string keptAs;   // SetAside: the name it is kept under
  // SetAside: a plain file was there (an older Gazetron's journal, or one
  // that lost bytes): the copy over GZT.DAT may have started from it, so
  // GZT.DAT may be damaged.
  bool damaged = false;
  std::string reason;  // Blocked: the file and the system's reason
  bool operator==(Kind k) const { return kind == k; }
  bool operator!=(Kind k) const { return kind != k; }
};

// Finishes an update whose journal was left complete. Anything at the
// journal's name that is not a complete journal is never put in place (it
// may be cut off) nor thrown away (it may be an older version's only
// complete copy): it is set aside under a name that never overwrites an
// earlier one. Temporaries of this user left beside the news file by a
// process killed before its journal was complete are removed.
LeftOver FinishInterruptedUpdate(const std::string& newsName);

// A plain file set aside beside the news file since the news file last
// changed: GZT.DAT may be damaged and is not to be published until it is
// changed (a store, or a touch once the Sysop has looked at it). Its name,
// or empty.
std::string DamageMark(const std::string& newsName);

// One line that tells the Sysop what was found, or empty for None.
std::string LeftOverText(const LeftOver& left);

}  // namespace gzt
