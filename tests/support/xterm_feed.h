// Feeds a libvterm terminal as xterm and tmux would take the bytes in one
// respect libvterm differs: restoring a saved cursor (ESC 8) also brings back
// the character set selected when it was saved (ESC ( 0 / ESC ( B). Tests
// then hold the program to the harder of the two behaviours.
#pragma once
#include <vterm.h>

#include <cstddef>
#include <string>

namespace gzt {

class XtermFeed {
 public:
  // Bytes may arrive in pieces: a sequence split between two calls is kept.
  void Feed(VTerm* vt, const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const char c = bytes[i];
      vterm_input_write(vt, &c, 1);
      if (state_ == kEsc) {
        state_ = c == '(' ? kDesignate : kNone;
        if (c == '7') saved_ = g0_;
        if (c == '8') {
          g0_ = saved_;
          const std::string designate = std::string("\x1b(") + g0_;
          vterm_input_write(vt, designate.data(), designate.size());
        }
      } else if (state_ == kDesignate) {
        g0_ = c;
        state_ = kNone;
      } else if (c == '\x1b') {
        state_ = kEsc;
      }
    }
  }

 private:
  enum { kNone, kEsc, kDesignate } state_ = kNone;
  char g0_ = 'B', saved_ = 'B';
};

}  // namespace gzt
