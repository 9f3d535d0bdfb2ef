// Functions of a library opened with dlopen only when a feature asks for it
// (libansilove for pictures, libxml2 for the feed), so that every start of
// the program does not load them.
#pragma once
#include <dlfcn.h>

#include <cstring>

namespace gzt {

// Looks up name in handle and stores it as the function pointer its type
// (taken from the library's own header) says; false when it is missing.
template <typename Function>
bool ResolveSymbol(void* handle, const char* name, Function* out) {
  void* address = ::dlsym(handle, name);
  if (!address) return false;
  static_assert(sizeof address == sizeof *out, "function and data pointers differ in size");
  std::memcpy(out, &address, sizeof *out);
  return true;
}

}  // namespace gzt
