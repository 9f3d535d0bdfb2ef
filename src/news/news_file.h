// The news data file GZT.DAT: its sample content, the index built from it,
// and the two ways it is changed (a new message in front, one message
// replaced or removed), always written in full to GZT.$$$ first.
#pragma once
#include <string>

#include "news/news_message.h"
#include "screen/kit.h"

namespace gzt {

constexpr char kNewsFileName[] = "GZT.DAT";
constexpr char kEditTempName[] = "GZT{E}.$$$";
constexpr char kNewsTempName[] = "GZT.$$$";
// The line that opens every message: bytes FE FD FE FD.
constexpr char kMessageMarker[] = "\xFE\xFD\xFE\xFD";
constexpr size_t kTextLineMax = 73;

// The name to open GZT.DAT by: where FindOnPath finds it, else the bare name.
std::string LocateNewsFile();

// Creates the news file with the sample messages in the current directory
// unless it is found somewhere on the search path.
void EnsureNewsFile(const std::string& fileName);

// Reads the news file into entries 1..count of both tables and returns count.
// Only messages the editor can reach through the 16-bit TextOffset and
// TextSize are indexed, at most 55; the rest stay in the file untouched.
int LoadMessageIndex(MessageTable& table, HeadlineList& headlines);

// Writes a new message (headline of entry 0, a fresh stamp, the text of the
// file editedText in the editor's save form) ahead of all messages of the
// file, under the " Updating " box. Holds the news file's lock meanwhile;
// false (nothing changed) when another process holds it and the Sysop gives
// up waiting. editedText is never removed here: its owner removes it once
// the message is stored.
bool InsertMessage(Kit& kit, MessageTable& table, const std::string& editedText = kEditTempName);

// Copies the news file with message number index (1-based, file order)
// replaced (stamp and headline of its entry, text of editedText) or left out.
// Locks like InsertMessage; false when the Sysop gave up waiting.
bool RewriteMessage(Kit& kit, MessageTable& table, int index, bool replace,
                    const std::string& editedText = kEditTempName);

// Copies a file over another byte for byte, in place (the destination keeps
// its directory entry).
void CopyFileBytes(const std::string& source, const std::string& destination);

}  // namespace gzt
