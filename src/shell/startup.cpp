#include "shell/startup.h"

namespace gzt {

// Becomes SelectMessage's preparation-only first call once the news store lands.
void PrepareNewsStore(App& app) { app.newsFilePrepared = true; }

}  // namespace gzt
