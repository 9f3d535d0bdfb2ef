/*
 * Turns one table of system call names into strace's trace filter and tallies the log of such a
 * run by name, which gives a sweep its range of n for each call.
 */
#include "e2e/strace_calls.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gzt::e2e {

namespace {

const char* const kFileCalls[] = {"openat",    "write",    "pwrite64",  "fsync",  "fdatasync",
                                  "rename",    "renameat", "renameat2", "unlink", "unlinkat",
                                  "ftruncate", "fallocate", "fchmod",   "fchown"};

}  // namespace

std::string FileCallList() {
  std::string list;
  for (const char* c : kFileCalls) list += std::string(list.empty() ? "" : ",") + c;
  return list;
}

bool StraceWorks() {
  return std::system("strace -f -qq -o /dev/null -e trace=write /bin/true >/dev/null 2>&1") == 0;
}

std::map<std::string, int> CountCalls(const std::string& log) {
  std::map<std::string, int> counts;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0]))) words >> first;  // a pid
    // "4711 write(1, ..." counts as write. A call that strace splits counts once, since its second
    // half, "<... write resumed>", has no parenthesis in this word; signal and exit lines drop out
    // likewise.
    const size_t paren = first.find('(');
    if (paren != std::string::npos) ++counts[first.substr(0, paren)];
  }
  return counts;
}

}  // namespace gzt::e2e
