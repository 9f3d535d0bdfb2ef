// The test backend: scripted keys, a settable clock whose delays return at
// once, and a record of what was presented.
#pragma once
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "sys/clock.h"
#include "term/terminal.h"

namespace gzt {

// Thrown when a test's key script runs out, so a test never hangs.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class TestTerminal : public Terminal {
 public:
  void Present(const Screen& screen) override;
  KeyWord ReadKey() override;
  bool KeyPressed() override { return !keys.empty(); }
  void Beep() override { ++beeps; }
  bool HasColors() const override { return colors; }
  int Rows() const override { return rows; }

  void Push(KeyWord k) { keys.push_back(k); }
  void Push(std::initializer_list<KeyWord> ks) { keys.insert(keys.end(), ks); }
  // Types the characters of a string as keys.
  void Type(const std::string& text);

  std::deque<KeyWord> keys;
  // When set, running out of keys ends the session with this signal
  // (a hang-up in the middle of a wait) instead of failing the test.
  int endSessionSignal = 0;
  bool colors = true;  // false plays a monochrome display
  int rows = kScreenHeight;  // 24 plays the usual terminal window
  int beeps = 0;
  int presents = 0;
  int reads = 0;
  Screen lastPresented;
  // Called on every key read with the screen as presented just before it;
  // it may push the key the user types at that moment.
  std::function<void(const Screen&)> onRead;
  // Called on every present, for checking what a command showed on the way.
  std::function<void(const Screen&)> onPresent;
};

class TestClock : public Clock {
 public:
  DateTime Now() override { return now; }
  void DelayMs(int ms) override { delays.push_back(ms); }
  DateTime now;
  std::deque<int> delays;
};

}  // namespace gzt
