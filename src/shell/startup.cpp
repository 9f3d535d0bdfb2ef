#include "shell/startup.h"

#include "news/news_file.h"

namespace gzt {

// The preparation-only first call of the message selection: the news file
// exists from here on.
void PrepareNewsStore(App& app) {
  EnsureNewsFile(kNewsFileName);
  app.newsFilePrepared = true;
}

}  // namespace gzt
