// The news data file GZT.DAT: its sample content, the index built from it,
// and the two ways it is changed (a new message in front, one message
// replaced or removed). Each change is one transaction under the news file's
// lock, which the caller holds: the file is read again, the message the Sysop
// picked is found by its content, and the new file replaces the old one
// crash-safely (news_journal.h). Nothing here talks to the screen: outcomes
// are returned, and I/O failures stop the program through ProgramExit.
#pragma once
#include <string>
#include <vector>

#include "sys/file_result.h"
#include "store/news_journal.h"
#include "store/news_message.h"
#include "store/news_parse.h"

namespace gzt {

constexpr char kNewsFileName[] = "GZT.DAT";
constexpr char kNewsTempName[] = "GZT.$$$";
// The line that opens every message: bytes FE FD FE FD.
constexpr char kMessageMarker[] = "\xFE\xFD\xFE\xFD";
constexpr size_t kTextLineMax = 73;
// How long to wait for another process's change of the news file (its
// lock) before asking the Sysop, or giving up in a batch job.
constexpr int kNewsLockWaitMs = 2000;

// The name to open GZT.DAT by: where FindOnPath finds it, else the bare name.
std::string LocateNewsFile();

// Creates the news file with the sample messages in the current directory
// unless it is found somewhere on the search path. The new file is created
// exclusively: a GZT.DAT that is a symbolic link to a missing file is not
// followed; the program stops and says so.
void EnsureNewsFile(const std::string& fileName);

// Reads the news file into entries 1..count of both tables and returns count.
// Only messages the editor can reach through the 16-bit TextOffset and
// TextSize are indexed, at most 55; the rest stay in the file untouched. The
// second form also hands back the file as read, for picking a message.
int LoadMessageIndex(MessageTable& table, HeadlineList& headlines);
int LoadMessageIndex(MessageTable& table, HeadlineList& headlines, ParsedNewsFile& file);

// A message as the Sysop picked it: its place then and its lines as stored.
struct PickedMessage {
  int number = 0;
  std::string stamp;
  std::string headline;
  std::vector<std::string> lines;
};
PickedMessage PickOf(const ParsedNewsFile& file, int number);
// The number of the picked message in the file now (the nearest one to its
// old place among identical copies), or 0 when it was changed or removed.
int FindPicked(const ParsedNewsFile& file, const PickedMessage& picked);

enum class StoreOutcome {
  Stored,
  MessageGone,  // the picked message was changed or removed meanwhile
  TextMissing,  // the edited text cannot be opened
  NoRoom,       // the file would grow past 64 KiB
  TooMany,      // the file holds 55 messages already
  Refused,      // a byte that cannot go into GZT.DAT (reason says which)
  CannotWrite,  // the journal cannot be made, or an earlier one blocks the
                // change (reason names the file and the system's reason)
};

// reason: the text to show for Refused and CannotWrite; file and error: the
// file a CannotWrite concerns and the system's error number, where known.
struct StoreResult : FileResult<StoreOutcome> {
  // What an update interrupted earlier (a kill, a power cut) left, seen to
  // first.
  LeftOver leftOver;
};

// The picked message's text as the editor is to start from it: its lines,
// each ended by CR LF.
std::string PickedTextBytes(const PickedMessage& picked);

// Whether the picked message is still in the file unchanged. With the lock
// held.
bool PickedStillThere(const PickedMessage& picked, LeftOver& leftOver);

// Writes a new message (headline, stamp, the text of the file textPath, each
// line cut to 73 characters) ahead of all messages of the file. With the
// lock held. textPath is only read: the caller deletes it once stored.
StoreResult InsertMessage(const std::string& headline, const std::string& stamp, const std::string& textPath);

// Replaces the picked message (its stamp kept, the headline given, the text
// of textPath) or, with replace false, removes it (textPath unused). With the
// lock held; MessageGone when another session changed or removed it.
StoreResult RewriteMessage(const PickedMessage& picked, bool replace, const std::string& headline,
                           const std::string& textPath);

// Copies a file over another byte for byte, in place (the destination keeps
// its directory entry, owner and mode), flushed to disk before it returns.
void CopyFileBytes(const std::string& source, const std::string& destination);

}  // namespace gzt
