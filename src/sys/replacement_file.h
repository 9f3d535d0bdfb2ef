// A file written anew without ever showing a half-written state: the bytes go
// to a temporary file in the same directory, which is flushed to disk and
// then replaces the real one by rename, the directory flushed after it. A
// kill or a power cut at any instant leaves the old file or the new one,
// whole. Until then the old file stays as it was; a file given up (destroyed
// before Commit) leaves no temporary behind, and one left by a killed
// process (it holds an flock while in use) is removed by the next Create of
// the same name.
#pragma once
#include <initializer_list>
#include <string>

#include "sys/file_writer.h"

namespace gzt {

// For a process without a screen (a batch job): SIGTERM, SIGHUP and SIGINT
// remove the temporaries of replacements not yet put in place, then end the
// process as the signal would.
void RemoveReplacementsOnSignal();

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();

  // False when the file cannot be made in that place (a directory in the
  // way, a missing or unwritable directory). The temporary is created new
  // and exclusively, never through a link. The new file gets the old one's
  // permission bits (never setuid, setgid or sticky) and group, where
  // allowed, read from the name itself: a symbolic link there is replaced,
  // and what it points to neither read nor changed. Otherwise it gets the
  // permissions a plain create gives. On failure errno tells why.
  bool Create(const std::string& name);
  // Flushes the temporary file to disk and closes it; write errors stop the
  // program.
  void Close();
  // Puts the new file in place of the old one, and flushes the directory.
  void Commit();
  // Puts each file in place, in order, then flushes each directory once:
  // files written together (both bulletins) cost one flush of their
  // directory, not one each.
  static void CommitTogether(std::initializer_list<ReplacementFile*> files);

  FileWriter out;

 private:
  std::string name_;
  std::string tempName_;
  int slot_ = -1;  // where a signal finds the temporary's name
  int holdFd_ = -1;  // holds the temporary's flock until it is in place

  void Rename();
};

}  // namespace gzt
