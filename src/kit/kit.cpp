/*
 * Draws into an in-memory screen and hands it to the terminal when a key is wanted, when keys are
 * polled or before a delay, so a change to the screen stays unseen until then. Keys are taken
 * through TakeKey, which notes the end of the session and removes a posted notice. Windows are a
 * stack of saved cells and must close in the reverse order of opening.
 */
#include "kit/kit.h"

#include <algorithm>

namespace gzt {

KeyWord Kit::ReadKey() {
  terminal_->PresentWhenIdle(screen);
  return TakeKey();
}

// After one read has thrown SessionEnded, later calls throw it again with the same signal and
// don't touch the terminal.
KeyWord Kit::TakeKey() {
  if (sessionOver_) throw SessionEnded{endedBy_};
  try {
    const KeyWord k = terminal_->ReadKey();
    TakeNoticeDown();
    return k;
  } catch (const SessionEnded& e) {
    sessionOver_ = true;
    endedBy_ = e.signal;
    throw;
  }
}

// A terminal of 50 rows gives kScreenHeight, one of 20 rows gives kScreenHeight - 1.
int Kit::BottomRow() const { return std::clamp(terminal_->Rows(), kScreenHeight - 1, kScreenHeight); }

bool Kit::KeyPressed() {
  terminal_->Present(screen);
  return terminal_->KeyPressed();
}

// Going through TakeKey means that flushing also takes a notice down and can throw SessionEnded.
void Kit::FlushKeys() {
  while (terminal_->KeyPressed()) TakeKey();
}

void Kit::DelayMs(int ms) {
  terminal_->Present(screen);
  clock_->DelayMs(ms);
}

namespace {
// Notices look as the pop-up notices' text does: red on light grey.
constexpr TextAttr kNoticeAttr = 0x74;
constexpr TextAttr kNoticeRowAttr = 0x00;
}  // namespace

void Kit::PostNotice(const std::string& text) {
  // A second notice keeps the row saved under the first; saving again would later bring the first
  // notice back.
  if (!noticeUp_) underNotice_ = screen.Save(1, 1, kScreenWidth, 1);
  std::string shown = " " + text + " ";
  shown.resize(std::min(shown.size(), static_cast<size_t>(kScreenWidth)));
  screen.Write(1, 1, std::string(kScreenWidth, ' '), kNoticeRowAttr);
  screen.Write(1, 1, shown, kNoticeAttr);
  notice_ = screen.Save(1, 1, kScreenWidth, 1);
  noticeUp_ = true;
}

void Kit::TakeNoticeDown() {
  if (!noticeUp_) return;
  noticeUp_ = false;
  // The whole row is compared, so one changed cell is enough to leave the row as it now stands.
  if (screen.Save(1, 1, kScreenWidth, 1).cells == notice_.cells) screen.Restore(underNotice_);
}

void DrawFrame(Screen& s, int left, int top, int right, int bottom, const FrameChars& fc,
               TextAttr frameAttr, const std::string& title, TextAttr titleAttr) {
  s.Put(left, top, {fc.upperLeft, frameAttr});
  s.Put(right, top, {fc.upperRight, frameAttr});
  s.Put(left, bottom, {fc.lowerLeft, frameAttr});
  s.Put(right, bottom, {fc.lowerRight, frameAttr});
  s.Fill(left + 1, top, right - 1, top, fc.horizontal, frameAttr);
  s.Fill(left + 1, bottom, right - 1, bottom, fc.horizontal, frameAttr);
  s.Fill(left, top + 1, left, bottom - 1, fc.vertical, frameAttr);
  s.Fill(right, top + 1, right, bottom - 1, fc.vertical, frameAttr);
  if (!title.empty()) {
    int inner = right - left - 1;
    std::string t = title.substr(0, static_cast<size_t>(std::max(inner, 0)));
    // With left 1, right 10 and a title of 3, inner is 8 and col is 2 + 5 / 2 = 4; the odd space
    // falls on the right.
    int col = left + 1 + (inner - static_cast<int>(t.size())) / 2;
    s.Write(col, top, t, titleAttr);
  }
}

void DrawShadow(Screen& s, int left, int top, int right, int bottom, TextAttr attr) {
  // For a box from 10,5 to 20,8 this shades columns 21-22 on rows 6-9, and the next call columns
  // 12-22 on row 9.
  s.SetAttr(right + 1, top + 1, right + 2, bottom + 1, attr);
  s.SetAttr(left + 2, bottom + 1, right + 2, bottom + 1, attr);
}

bool Kit::OpenWindow(const WindowSpec& params) {
  if (params.left < 1 || params.top < 1 || params.right > kScreenWidth || params.bottom > kScreenHeight ||
      params.left > params.right || params.top > params.bottom)
    return false;
  if (params.framed && (params.right - params.left < 1 || params.bottom - params.top < 1)) return false;
  Window w;
  w.params = params;
  int extraRight = params.shadow ? 2 : 0, extraBottom = params.shadow ? 1 : 0;
  // Must come before any drawing, and includes the shadow's cells so that closing removes the
  // shadow too.
  w.under = screen.Save(params.left, params.top, params.right + extraRight, params.bottom + extraBottom);
  if (params.clear) screen.Fill(w.innerLeft(), w.innerTop(), w.innerRight(), w.innerBottom(), ' ', params.windowAttr);
  if (params.framed)
    DrawFrame(screen, params.left, params.top, params.right, params.bottom, frame, params.frameAttr, params.title,
              params.titleAttr);
  if (params.shadow) DrawShadow(screen, params.left, params.top, params.right, params.bottom, params.shadowAttr);
  windows_.push_back(std::move(w));
  return true;
}

void Kit::CloseWindow() {
  if (windows_.empty()) return;
  screen.Restore(windows_.back().under);
  windows_.pop_back();
}

void Kit::WindowWrite(int col, int row, const std::string& text, TextAttr attr) {
  if (windows_.empty()) {
    screen.Write(col, row, text, attr);
    return;
  }
  const Window& w = windows_.back();
  int x = w.innerLeft() + col - 1, y = w.innerTop() + row - 1;
  if (y < w.innerTop() || y > w.innerBottom() || x > w.innerRight()) return;
  // With an inner right edge of 20 and x at 18, room is 3 characters.
  int room = w.innerRight() - x + 1;
  screen.Write(x, y, text.substr(0, static_cast<size_t>(room)), attr);
}

void Kit::WindowClear(TextAttr attr) {
  if (windows_.empty()) return;
  const Window& w = windows_.back();
  screen.Fill(w.innerLeft(), w.innerTop(), w.innerRight(), w.innerBottom(), ' ', attr);
}

}  // namespace gzt
