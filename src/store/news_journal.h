// Replacing GZT.DAT so that a kill or a power cut at any instant leaves
// either the old content, or the new content complete in the journal
// GZT.$$$, which the next update or start-up puts in place by itself.
//
// The new content goes to a temporary file of this process's own (created
// exclusively, GZT.$$$.XXXXXX), is flushed, and only then renamed to GZT.$$$:
// a GZT.$$$ is therefore always complete. It is also made read-only (mode
// 0400) before the rename: that mark tells it from a GZT.$$$ left by an
// older Gazetron, which a kill could have cut off. It is copied over GZT.DAT in place
// (GZT.DAT keeps its inode, owner and mode: hard links, a file found along
// PATH on another file system), flushed again, and the journal is removed.
// Every function here expects the news file's lock to be held.
#pragma once
#include <string>

namespace gzt {

constexpr char kSetAsideName[] = "GZT.$$$.old";

// Puts bytes in place of the content of the news file newsName.
void ReplaceNewsFile(const std::string& newsName, const std::string& bytes);

// What was left at GZT.$$$ by an earlier update.
enum class LeftOver {
  None,
  Finished,  // a complete journal, now in place
  SetAside,  // a plain file without the journal's mark, renamed to GZT.$$$.old
};

// Finishes an update whose journal was left complete. A GZT.$$$ that is not
// a journal of ours is never put in place (it may be cut off) nor thrown
// away (it may be an older version's only complete copy): it is set aside.
// Temporaries left by a process killed before its journal was complete are
// removed.
LeftOver FinishInterruptedUpdate(const std::string& newsName);

}  // namespace gzt
