// The service the kit takes from its platform: a terminal that shows the
// virtual screen and delivers key words. The real one lives in
// terminfo_terminal; tests use test_terminal.
#pragma once
#include <cstdint>

#include "term/keys.h"
#include "term/screen.h"

namespace gzt {

// Thrown by a terminal's key wait when the session ends under the program:
// SIGHUP (the line or ssh connection dropped), SIGTERM, or input closed.
struct SessionEnded {
  int signal;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Makes the real terminal show the screen (characters, colours, cursor).
  virtual void Present(const Screen& screen) = 0;
  // The screen to show while the program waits for its next key: a terminal
  // that can tell a key is already waiting reads it first and shows only the
  // screen after the burst. By default shown at once.
  virtual void PresentWhenIdle(const Screen& screen) { Present(screen); }
  // Waits for one key, without busy-waiting, and returns its key word.
  // Throws SessionEnded when the session ends while waiting.
  virtual KeyWord ReadKey() = 0;
  // True when a key is waiting to be read.
  virtual bool KeyPressed() = 0;
  // The short error tone.
  virtual void Beep() = 0;
  // False on a terminal that shows no colours (a monochrome display).
  virtual bool HasColors() const { return true; }
  // The terminal's height in rows; the screens fit 24 of them (what row 25
  // holds moves up), a taller terminal shows all 25.
  virtual int Rows() const { return kScreenHeight; }
};

}  // namespace gzt
