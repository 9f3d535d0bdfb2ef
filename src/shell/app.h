// What the shell owns for the whole run: the session's state, in the parts
// the commands are given. What a command did is its return value, never a
// field here.
#pragma once
#include <optional>

#include "bulletin/style_template.h"
#include "config/news_config.h"
#include "kit/kit.h"
#include "kit/menu.h"
#include "screens/front_end.h"
#include "screens/message_session.h"

namespace gzt {

// The bulletins as this session knows them.
struct BulletinSession {
  // The justification of the next rebuild.
  bool centerText = false;
  // A rebuild command ran: centerText is the justification last used.
  bool rebuiltThisSession = false;
  // The configuration the bulletins were written with, as this session
  // knows it: the one loaded at start (taken when first asked), then the one
  // of each rebuild. A change of settings since makes them out of date.
  std::optional<NewsConfig> writtenWith;
  // The output builder's template, rebuilt at the start of every rebuild.
  StyleTemplate styleTemplate;
};

struct App {
  explicit App(Kit& k) : kit(k) {}
  Kit& kit;
  NewsConfig config;
  BulletinSession bulletins;
  MessageSession news;
  // The message editor's buffer, state and key table, kept for the whole run.
  MessageEditor editor;
  Menu menu;
};

}  // namespace gzt
