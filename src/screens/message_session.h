// What the message commands keep from one command to the next for the
// session: the index as last loaded and what the Sysop picked from it.
#pragma once
#include <cstdint>

#include "store/news_message.h"
#include "store/news_parse.h"

namespace gzt {

struct MessageSession {
  MessageTable messageTable;
  HeadlineList headlineList;
  // The news file as last listed for picking: what the Sysop picked from.
  ParsedNewsFile listedNews;
  // The message the last Edit or Delete picked.
  uint16_t selectedIndex = 1;
  // Where the headline pick list opens: the session's last pick.
  uint16_t pickChoice = 1;
};

}  // namespace gzt
