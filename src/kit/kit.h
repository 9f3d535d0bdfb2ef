// The kit's context: the virtual screen, the window stack and the platform
// services. Every drawing routine of the program takes a Kit&.
#pragma once
#include <string>
#include <vector>

#include "sys/centre.h"
#include "term/screen.h"
#include "sys/clock.h"
#include "term/terminal.h"

namespace gzt {

// Frame characters in the order upper-left, lower-left, upper-right,
// lower-right, horizontal, vertical (code page 437 bytes).
struct FrameChars {
  uint8_t upperLeft, lowerLeft, upperRight, lowerRight, horizontal, vertical;
};

constexpr FrameChars kSingleSideFrame{0xD5, 0xD4, 0xB8, 0xBE, 0xCD, 0xB3};  // ╒ ╘ ╕ ╛ ═ │
constexpr FrameChars kDoubleFrame{0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};      // ╔ ╚ ╗ ╝ ═ ║

struct WindowSpec {
  int left = 1, top = 1, right = kScreenWidth, bottom = kScreenHeight;  // frame included
  bool framed = true;
  bool clear = true;
  TextAttr windowAttr = 0x07;
  TextAttr frameAttr = 0x07;
  TextAttr titleAttr = 0x07;
  std::string title;
  bool shadow = false;
  TextAttr shadowAttr = 0x08;
};

struct Window {
  WindowSpec params;
  SavedRect under;  // the cells the window (and its shadow) covered
  // Inner area, 1-based screen coordinates.
  int innerLeft() const { return params.framed ? params.left + 1 : params.left; }
  int innerTop() const { return params.framed ? params.top + 1 : params.top; }
  int innerRight() const { return params.framed ? params.right - 1 : params.right; }
  int innerBottom() const { return params.framed ? params.bottom - 1 : params.bottom; }
};

class Kit {
 public:
  Kit(Terminal& terminal, Clock& clock) : terminal_(&terminal), clock_(&clock) {}

  Screen screen;
  // The window layer's current frame characters.
  FrameChars frame = kSingleSideFrame;
  // The screen attribute in effect when the program started.
  TextAttr startAttr = 0x07;

  // Presents the screen (once no key is waiting: keys typed ahead are taken
  // first and their screen shown once), then waits for a key. Throws SessionEnded when the
  // session ends (hang-up, SIGTERM), and again at every later read.
  KeyWord ReadKey();
  // True once a read has ended the session: questions asked after that
  // (on the way out) take their answer without waiting.
  bool SessionOver() const { return sessionOver_; }
  // Presents the screen, then tells whether a key is waiting.
  bool KeyPressed();
  // Reads and drops every key already waiting.
  void FlushKeys();
  // Presents the screen, then waits.
  void DelayMs(int ms);
  void Beep() { terminal_->Beep(); }
  bool HasColors() const { return terminal_->HasColors(); }
  // The bottom row the terminal shows: 25, or 24 on a terminal of 24 rows,
  // where a screen puts what it shows on row 25 one row higher.
  int BottomRow() const;
  DateTime Now() { return clock_->Now(); }
  Clock& clock() { return *clock_; }
  void Present() { terminal_->Present(screen); }

  // A notice on row 1 that stays until the next key is read: what an action
  // did that shows no screen of its own ("Stored: ..."). The row comes back
  // as it was at that key, unless something wrote over the notice meanwhile.
  // The menu leaves its help line unwritten while a notice is up.
  void PostNotice(const std::string& text);
  bool NoticeUp() const { return noticeUp_; }

  // Window stack: opening saves what the window covers, closing the top one
  // puts it back. Returns false when the window does not fit the screen.
  bool OpenWindow(const WindowSpec& params);
  void CloseWindow();
  bool HasWindow() const { return !windows_.empty(); }
  size_t WindowCount() const { return windows_.size(); }
  const Window& TopWindow() const { return windows_.back(); }
  // Writes text in the top window's inner area (row and column 1-based within
  // it), cut at the area's right edge.
  void WindowWrite(int col, int row, const std::string& text, TextAttr attr);
  // Clears the top window's inner area.
  void WindowClear(TextAttr attr);

 private:
  Terminal* terminal_;
  Clock* clock_;
  std::vector<Window> windows_;
  KeyWord TakeKey();  // the terminal's key, noting the end of the session
  bool sessionOver_ = false;
  int endedBy_ = 0;
  bool noticeUp_ = false;
  SavedRect underNotice_, notice_;
  void TakeNoticeDown();
};

// Draws a frame with the given characters and attribute, and a title centred
// in its top line (cut to the inner width).
void DrawFrame(Screen& screen, int left, int top, int right, int bottom, const FrameChars& fc,
               TextAttr frameAttr, const std::string& title, TextAttr titleAttr);
// Gives the two columns right of a box and the row below it the shadow attribute.
void DrawShadow(Screen& screen, int left, int top, int right, int bottom, TextAttr attr);

}  // namespace gzt
