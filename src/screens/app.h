// What the shell owns for the whole run: the session's state. What a
// command did is its return value, never a field here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "config/news_config.h"
#include "screens/front_end.h"
#include "store/news_message.h"
#include "store/news_parse.h"
#include "bulletin/style_template.h"
#include "kit/kit.h"
#include "kit/menu.h"

namespace gzt {

struct App {
  explicit App(Kit& k) : kit(k) {}
  Kit& kit;
  NewsConfig config;
  bool centerText = false;
  // A rebuild command ran: centerText is the justification last used.
  bool rebuiltThisSession = false;
  // The configuration the bulletins were written with, as this session
  // knows it: the one loaded at start (taken when first asked), then the one
  // of each rebuild. A change of settings since makes them out of date.
  std::optional<NewsConfig> bulletinsWrittenWith;
  MessageTable messageTable;
  HeadlineList headlineList;
  // The news file as last listed for picking: what the Sysop picked from.
  ParsedNewsFile listedNews;
  // The message the last Edit or Delete picked.
  uint16_t selectedIndex = 1;
  // Where the headline pick list opens: the session's last pick.
  uint16_t pickChoice = 1;
  // The message editor's buffer, state and key table, kept for the whole run.
  MessageEditor editor;
  Menu menu;
  // The output builder's template, rebuilt at the start of every rebuild.
  StyleTemplate styleTemplate;
};

}  // namespace gzt
