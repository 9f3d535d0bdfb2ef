#pragma once
#include <string>

#include "shell/app.h"

namespace gzt {

// The news store's start-up call: makes sure the news file exists and
// finishes an update left interrupted.
void PrepareNewsStore(App& app);

// What a start made on its own, for the first screen's help line: which of
// gzt.cnf and GZT.DAT it created and in which directory (dir ends in '/'),
// in at most `width` columns; empty when it created neither. A directory too
// long for them keeps its end, after "...".
std::string CreatedFilesNotice(bool config, bool news, const std::string& dir, size_t width);

// The current directory with '/' at its end.
std::string WorkingDirectory();

}  // namespace gzt
