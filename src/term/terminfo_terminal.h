// The terminal backend: puts the virtual screen on the real terminal with
// ncursesw and turns terminal input into BIOS key words. The only code that
// includes ncurses.
#pragma once
#include <memory>
#include <string>

#include "term/key_parser.h"
#include "term/terminal.h"

namespace gzt {

class TerminfoTerminal : public Terminal {
 public:
  // Starts curses mode. Fails (returns nullptr, with a reason) when standard
  // input or output is not a terminal.
  static std::unique_ptr<TerminfoTerminal> Start(std::string* whyNot);
  ~TerminfoTerminal() override;

  void Present(const Screen& screen) override;
  void PresentWhenIdle(const Screen& screen) override;
  KeyWord ReadKey() override;
  bool KeyPressed() override;
  void Beep() override;
  bool HasColors() const override;
  int Rows() const override;

  // Leaves curses mode and restores the terminal; safe to call twice.
  void Stop();

  // Adds the key strings of the terminfo entry named term to parser, as
  // Start does for its terminal. Not while a terminal is started (it loads
  // and frees terminfo's current entry). False when there is no such entry.
  static bool AddKeysOf(const std::string& term, KeyParser* parser);

  struct Impl;

 private:
  TerminfoTerminal();
  std::unique_ptr<Impl> impl_;
};

}  // namespace gzt
