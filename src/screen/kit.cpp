/*
 * Draws pop-up windows, frames and shadows on a screen held in memory, which reaches the terminal
 * only when the program reads a key, tests for one or waits. Open windows form a stack: each keeps
 * the cells it covered, so they close in the reverse order of opening, and window writes go to the
 * top one.
 */
#include "screen/kit.h"

#include <algorithm>

namespace gzt {

KeyWord Kit::ReadKey() {
  terminal_->Present(screen);
  return terminal_->ReadKey();
}

bool Kit::KeyPressed() {
  terminal_->Present(screen);
  return terminal_->KeyPressed();
}

// Asks the terminal directly, so dropping the typed keys presents nothing.
void Kit::FlushKeys() {
  while (terminal_->KeyPressed()) terminal_->ReadKey();
}

void Kit::DelayMs(int ms) {
  terminal_->Present(screen);
  clock_->DelayMs(ms);
}

std::string Centre(const std::string& text, int width) {
  int len = static_cast<int>(text.size());
  if (len >= width) return text;
  // An odd blank goes to the right: "abc" in width 8 gets 2 blanks before and 3 after.
  int before = (width - len) / 2;
  return std::string(static_cast<size_t>(before), ' ') + text +
         std::string(static_cast<size_t>(width - len - before), ' ');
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
    // Centred between the corners: with left 1 and right 20 there are 18 columns, and a title of 5
    // starts at column 8. A longer title has already been cut to fit.
    int col = left + 1 + (inner - static_cast<int>(t.size())) / 2;
    s.Write(col, top, t, titleAttr);
  }
}

void DrawShadow(Screen& s, int left, int top, int right, int bottom, TextAttr attr) {
  s.SetAttr(right + 1, top + 1, right + 2, bottom + 1, attr);
  s.SetAttr(left + 2, bottom + 1, right + 2, bottom + 1, attr);
}

bool Kit::OpenWindow(const WindowSpec& spec) {
  if (spec.left < 1 || spec.top < 1 || spec.right > kScreenWidth || spec.bottom > kScreenHeight ||
      spec.left > spec.right || spec.top > spec.bottom)
    return false;
  // The four corners need two columns and two rows.
  if (spec.framed && (spec.right - spec.left < 1 || spec.bottom - spec.top < 1)) return false;
  Window w;
  w.spec = spec;
  int extraRight = spec.shadow ? 2 : 0, extraBottom = spec.shadow ? 1 : 0;
  // Saved before anything is drawn, shadow area included, or CloseWindow would bring back the
  // window's own cells.
  w.under = screen.Save(spec.left, spec.top, spec.right + extraRight, spec.bottom + extraBottom);
  if (spec.clear) screen.Fill(w.innerLeft(), w.innerTop(), w.innerRight(), w.innerBottom(), ' ', spec.windowAttr);
  if (spec.framed)
    DrawFrame(screen, spec.left, spec.top, spec.right, spec.bottom, frame, spec.frameAttr, spec.title,
              spec.titleAttr);
  if (spec.shadow) DrawShadow(screen, spec.left, spec.top, spec.right, spec.bottom, spec.shadowAttr);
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
  // col and row count from 1 at the window's inner corner.
  int x = w.innerLeft() + col - 1, y = w.innerTop() + row - 1;
  if (y < w.innerTop() || y > w.innerBottom() || x > w.innerRight()) return;
  // The check above leaves room for one character or more; the rest of the text is cut.
  int room = w.innerRight() - x + 1;
  screen.Write(x, y, text.substr(0, static_cast<size_t>(room)), attr);
}

void Kit::WindowClear(TextAttr attr) {
  if (windows_.empty()) return;
  const Window& w = windows_.back();
  screen.Fill(w.innerLeft(), w.innerTop(), w.innerRight(), w.innerBottom(), ' ', attr);
}

}  // namespace gzt
