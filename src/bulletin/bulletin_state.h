// Whether the bulletins show what the news file holds.
#pragma once
#include <optional>

#include "config/news_config.h"

namespace gzt {

// True when the news file (as the rebuild finds it) holds something and was
// changed after one of the two bulletins was written: by this session, by
// another one, or because a scheduled rebuild failed. A bulletin that does
// not exist shows nothing stale (the viewer already says to rebuild), so it
// does not count.
bool BulletinsOutOfDate(const NewsConfig& config);

// True when the two configurations make the same bulletins of the same news
// file: the same names, output files, style, colours, control codes and
// page length.
bool SameBulletinSettings(const NewsConfig& a, const NewsConfig& b);

// Out of date as above, or because the configuration no longer is the one
// the bulletins were written with (a style, colour, name, control code or
// file name changed since) while a bulletin stands under the names of
// either.
bool BulletinsOutOfDate(const NewsConfig& config, const NewsConfig& writtenWith);

// How the ASCII bulletin as it stands lays out the message text, read back
// from the text lines of the news file it shows: true centred, false
// left-justified; nothing when the bulletin is missing or tells neither
// (no line whose two layouts differ is found in it, or as many of each).
std::optional<bool> BulletinJustification(const NewsConfig& config);

}  // namespace gzt
