// Whether the bulletins show what the news file holds.
#pragma once
#include "config/news_config.h"

namespace gzt {

// True when the news file (as the rebuild finds it) holds something and was
// changed after one of the two bulletins was written: by this session, by
// another one, or because a scheduled rebuild failed. A bulletin that does
// not exist shows nothing stale (the viewer already says to rebuild), so it
// does not count.
bool BulletinsOutOfDate(const NewsConfig& config);

}  // namespace gzt
