/*
 * Plays scripted keys to the code under test and hands each presented screen to the test's hooks.
 */
#include "term/test_terminal.h"

namespace gzt {

void TestTerminal::Present(const Screen& screen) {
  ++presents;
  lastPresented = screen;
  if (onPresent) onPresent(screen);
}

KeyWord TestTerminal::ReadKey() {
  // Runs before the empty check, so a key pushed by the hook is returned by this very read.
  if (onRead) onRead(lastPresented);
  if (keys.empty()) {
    if (endSessionSignal) throw SessionEnded{endSessionSignal};
    throw KeyScriptExhausted();
  }
  ++reads;
  KeyWord k = keys.front();
  keys.pop_front();
  return k;
}

void TestTerminal::Type(const std::string& text) {
  for (char c : text) keys.push_back(KeyOfChar(static_cast<uint8_t>(c)));
}

}  // namespace gzt
