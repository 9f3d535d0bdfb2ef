// The news as an Atom 1.0 feed (RFC 4287), for the callers' feed readers:
// the BBS name as its title, the Sysop as its author, one entry per message.
#pragma once
#include <ctime>
#include <string>

#include "config/news_config.h"
#include "store/news_parse.h"

namespace gzt {

struct FeedSource {
  const ParsedNewsFile* news = nullptr;
  const NewsConfig* config = nullptr;
  // The site the feed belongs to (http or https), for its links and ids;
  // empty gives tag: ids.
  std::string siteUrl;
  // The moment of a message whose stamp cannot be read, and of a feed with
  // no message: the news file's last change.
  std::time_t fallbackTime = 0;
  std::string version;  // Gazetron's, for the generator element
};

// A message's id: the same for the same stamp, headline and text, whatever
// else changes in the file; another one once any of them is edited. The
// n-th (from 1) message with the same content gets a suffix from the second on.
std::string EntryId(const FeedSource& source, const ParsedMessage& m, int sameBefore);

// The feed document, UTF-8, written by libxml2's text writer (opened at run
// time); empty, with the reason in *error, when that fails or is missing.
std::string AtomFeedBytes(const FeedSource& source, std::string* error);
// The same with libxml2 taken from the shared library `library`.
std::string AtomFeedBytesWith(const std::string& library, const FeedSource& source, std::string* error);

enum class FeedOutcome {
  Written,
  CannotCreate,   // errno in *errorNumber
  WriterMissing,  // libxml2 is not installed: *error says so
  WriterFailed,
};
// Writes the feed to a temporary file beside `fileName` and renames it over
// it once complete. Write errors stop the program (ProgramExit).
FeedOutcome WriteAtomFeed(const FeedSource& source, const std::string& fileName, int* errorNumber,
                          std::string* error);

}  // namespace gzt
