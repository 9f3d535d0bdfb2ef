#pragma once
#include "screens/app.h"

namespace gzt {

// The news store's start-up call: makes sure the news file exists and
// finishes an update left interrupted.
void PrepareNewsStore(App& app);

}  // namespace gzt
