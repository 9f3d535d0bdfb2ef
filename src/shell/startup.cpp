#include "shell/startup.h"

#include "news/message_commands.h"
#include "news/news_file.h"

namespace gzt {

// The first call of the message selection only makes sure the news file
// exists; its results are not used.
void PrepareNewsStore(App& app) {
  app.newsFilePrepared = false;
  uint16_t selected = app.selectedIndex;
  bool chosen = false;
  SelectMessage(app, kNewsFileName, selected, chosen);
}

}  // namespace gzt
