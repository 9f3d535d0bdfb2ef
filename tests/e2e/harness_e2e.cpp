// The harness itself: what the other tests rely on when they wait.
#include <gtest/gtest.h>

#include "e2e/pty_harness.h"

namespace gzt::e2e {
namespace {

// A prompt as the program's "Press any key" makes it: written, then the
// keys typed before it thrown away, then one key awaited. Between the
// prompt and the throw-away the program is held up, running (as a loaded
// machine holds it up).
const char* const kHeldUpPrompt = R"(
import os, sys, termios, time, tty
tty.setraw(0)
sys.stdout.write("Press any key..."); sys.stdout.flush()
start = time.monotonic()
while time.monotonic() - start < 0.4: pass
termios.tcflush(0, termios.TCIFLUSH)
key = os.read(0, 1)
sys.stdout.write(" got " + key.decode()); sys.stdout.flush()
)";

// The screen has settled only once the program waits: a key sent then is
// not thrown away with the keys typed before the prompt.
TEST(HarnessE2E, AKeySentOnceSettledReachesAProgramHeldUpBeforeItsWait) {
  PtySession pty;
  PtySession::Options options;
  options.program = "/usr/bin/python3";
  options.args = {"-c", kHeldUpPrompt};
  ASSERT_TRUE(pty.Start(options));
  ASSERT_TRUE(pty.WaitForText("Press any key...")) << pty.ScreenText();
  pty.Char('x');
  EXPECT_TRUE(pty.WaitForText("got x")) << pty.ScreenText();
}

}  // namespace
}  // namespace gzt::e2e
