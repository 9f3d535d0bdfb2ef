// Where a file lives, for the files made beside it (temporaries, journals,
// session files), and flushing a directory's entries to disk.
#pragma once
#include <string>

namespace gzt {

// The directory part of a path, with its trailing '/', or empty for a bare
// name (the current directory).
std::string DirectoryOf(const std::string& path);

// The directory itself as open() takes it: "." for a bare name.
std::string DirectoryToOpen(const std::string& path);

// Flushes the entries of the directory holding path (a rename, a new or a
// removed name reaches the disk). 0 when done, else the errno value.
int SyncDirectoryOf(const std::string& path);

}  // namespace gzt
