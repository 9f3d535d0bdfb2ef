/*
 * Interprets a byte stream as a PC text console with ANSI escape sequences and draws it on the
 * kit's screen. Each byte passes through a small state machine: plain bytes are drawn or obeyed at
 * once, while ESC and '[' start collecting parameters until a final byte has them carried out.
 * That state lives in the object, so a sequence may be split across calls to Write. Colours and
 * the cursor are kept here too, and the screen's own cursor is brought into line after every byte.
 */
#include "kit/console.h"

#include <algorithm>

namespace gzt {

namespace {
constexpr uint8_t kEsc = 0x1B;
constexpr int kParamLimit = 9999;  // larger values are clamped by every use anyway

// PC colour of an ANSI colour digit 0-7 (black, red, green, yellow, blue,
// magenta, cyan, white).
constexpr uint8_t kPcColorOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }
}  // namespace

// Members are initialised in the order they are declared, so bottom_ must be declared before row_,
// whose clamp reads it. An attr of 0x1E gives foreground 6, background 1 and bold.
Console::Console(Kit& kit, TextAttr attr)
    : kit_(kit),
      bottom_(kit.BottomRow()),
      col_(Clamp(kit.screen.cursorCol, 1, kScreenWidth)),
      row_(Clamp(kit.screen.cursorRow, 1, bottom_)),
      fg_(attr & 7),
      bg_((attr >> 4) & 7),
      bold_((attr & 0x08) != 0),
      blink_((attr & 0x80) != 0) {}

// Only the three-bit colours swap under reverse; bold stays with the foreground. Bold 7 on 0
// (0x0F) therefore becomes 0x78.
TextAttr Console::attr() const {
  uint8_t f = fg_, b = bg_;
  if (reverse_) std::swap(f, b);
  // Concealed text takes the background colour as its foreground. Bold is left out because it
  // would lighten the character and make it show.
  if (concealed_) return static_cast<TextAttr>(b | (b << 4) | (blink_ ? 0x80 : 0));
  return static_cast<TextAttr>(f | (bold_ ? 0x08 : 0) | (b << 4) | (blink_ ? 0x80 : 0));
}

void Console::Write(const std::string& bytes) {
  for (char c : bytes) Write(static_cast<uint8_t>(c));
}

void Console::Write(uint8_t b) {
  switch (state_) {
    case State::Ground: Ground(b); break;
    case State::Escape:
      // A second ESC leaves the state as it is, so ESC ESC [ still opens a sequence.
      if (b == '[') {
        state_ = State::Sequence;
        // -1 marks a parameter not given, as distinct from a typed 0.
        params_[0] = -1;
        paramCount_ = 1;
        length_ = 0;
        privateMode_ = false;
      } else if (b != kEsc) {
        // Not a sequence we know: the ESC is dropped, the byte shown.
        state_ = State::Ground;
        Ground(b);
      }
      break;
    case State::Sequence: SequenceByte(b); break;
  }
  ShowCursor();
}

// The attribute serves this clear only; the colours for later text stay as they were.
void Console::ClearScreen(TextAttr attr) {
  kit_.screen.Clear(attr);
  MoveTo(1, 1);
  ShowCursor();
}

void Console::Ground(uint8_t b) {
  switch (b) {
    case kEsc: state_ = State::Escape; break;
    case '\r': col_ = 1; break;
    case '\n': LineFeed(); break;
    case '\b':
      if (col_ > 1) --col_;
      break;
    case '\t':
      // At least one blank is written, so a tab from column 9 goes on to 17. Cells passed over are
      // overwritten.
      do PutChar(' ');
      while ((col_ - 1) % 8 != 0);
      break;
    case 0x07: kit_.Beep(); break;
    default: PutChar(b); break;
  }
}

void Console::SequenceByte(uint8_t b) {
  if (b < 0x20 || b > 0x7E || ++length_ > kMaxSequence) {
    // A control, a code page 437 character or an endless body breaks the
    // sequence off; the byte is then taken as it comes.
    state_ = State::Ground;
    // The state is reset first because this byte may itself be an ESC, which must be able to open
    // a new sequence.
    Ground(b);
    return;
  }
  if (b >= '0' && b <= '9') {
    int& p = params_[paramCount_ - 1];
    // The first digit replaces the -1: "12" goes from -1 to 1 to 12. Clamping at every digit keeps
    // a long run from overflowing.
    p = std::min((p < 0 ? 0 : p) * 10 + (b - '0'), kParamLimit);
  } else if (b == ';') {
    if (paramCount_ <= kMaxParams) ++paramCount_;
    params_[paramCount_ - 1] = -1;
  } else if (b >= 0x3C && b <= 0x3F) {
    // A sequence such as ESC [ ? 25 l is still read to its final byte, then dropped whole, so none
    // of it appears as text.
    privateMode_ = true;
  } else if (b >= 0x40) {
    state_ = State::Ground;
    if (!privateMode_) Dispatch(b);
  }
  // ':' and the intermediate bytes 0x20-0x2F are taken and ignored.
}

// Zero counts as not given, so ESC [ 0 A moves up one row like ESC [ A.
int Console::Param(int i, int def) const {
  int p = RawParam(i);
  return p <= 0 ? def : p;
}

void Console::Dispatch(uint8_t final) {
  Screen& s = kit_.screen;
  switch (final) {
    case 'm': SelectGraphic(); break;
    case 'A': MoveTo(col_, row_ - Param(0, 1)); break;
    case 'B': MoveTo(col_, row_ + Param(0, 1)); break;
    case 'C': MoveTo(col_ + Param(0, 1), row_); break;
    case 'D': MoveTo(col_ - Param(0, 1), row_); break;
    case 'H':
    // The row comes first in the sequence: "5;10H" goes to column 10, row 5.
    case 'f': MoveTo(Param(1, 1), Param(0, 1)); break;
    case 'J':
      switch (RawParam(0)) {
        case 2:
          s.Clear(attr());
          MoveTo(1, 1);
          break;
        case -1:
        case 0:
          s.Fill(col_, row_, kScreenWidth, row_, ' ', attr());
          s.Fill(1, row_ + 1, kScreenWidth, bottom_, ' ', attr());
          break;
        case 1:
          s.Fill(1, 1, kScreenWidth, row_ - 1, ' ', attr());
          s.Fill(1, row_, col_, row_, ' ', attr());
          break;
        default: break;
      }
      break;
    case 'K':
      switch (RawParam(0)) {
        case -1:
        case 0: s.Fill(col_, row_, kScreenWidth, row_, ' ', attr()); break;
        case 1: s.Fill(1, row_, col_, row_, ' ', attr()); break;
        case 2: s.Fill(1, row_, kScreenWidth, row_, ' ', attr()); break;
        default: break;
      }
      break;
    case 's':
      savedCol_ = col_;
      savedRow_ = row_;
      break;
    case 'u': MoveTo(savedCol_, savedRow_); break;
    default: break;  // modes and the rest of the ANSI set: not a PC console's business here
  }
}

void Console::SelectGraphic() {
  // Codes apply from left to right, so "1;0" ends plain and "0;1" ends bold. An absent one counts
  // as 0, which makes a bare ESC [ m a reset to 7 on 0, whatever attribute the console began with.
  for (int i = 0; i < ParamsTaken(); ++i) {
    int p = std::max(params_[i], 0);
    if (p == 0) {
      fg_ = 7;
      bg_ = 0;
      bold_ = blink_ = reverse_ = concealed_ = false;
    } else if (p == 1) {
      bold_ = true;
    } else if (p == 5) {
      blink_ = true;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 8) {
      concealed_ = true;
    } else if (p >= 30 && p <= 37) {
      fg_ = kPcColorOfAnsi[p - 30];
    } else if (p >= 40 && p <= 47) {
      bg_ = kPcColorOfAnsi[p - 40];
    }
  }
}

void Console::PutChar(uint8_t ch) {
  kit_.screen.Put(col_, row_, Cell{ch, attr()});
  // Taken before the cursor advances, since a line feed changes row_ or scrolled_. Adding
  // scrolled_ keeps the number growing after the screen scrolls: row 25 after 3 scrolls is 28.
  lastDrawn_ = scrolled_ + row_;
  // The wrap is immediate, so a character in the last column of the bottom row scrolls at once.
  if (++col_ > kScreenWidth) {
    col_ = 1;
    LineFeed();
  }
}

// The column is kept; only a CR returns it to 1.
void Console::LineFeed() {
  if (row_ < bottom_) {
    ++row_;
    return;
  }
  // The top row has to be copied before the scroll below discards it.
  if (scrolledOff) {
    std::array<Cell, kScreenWidth> top;
    for (int c = 1; c <= kScreenWidth; ++c) top[static_cast<size_t>(c - 1)] = kit_.screen.At(c, 1);
    scrolledOff->push_back(top);
  }
  ++scrolled_;
  kit_.screen.Scroll(1, 1, kScreenWidth, bottom_, 1, attr());
}

void Console::MoveTo(int col, int row) {
  col_ = Clamp(col, 1, kScreenWidth);
  row_ = Clamp(row, 1, bottom_);
}

void Console::ShowCursor() { kit_.screen.GotoXY(col_, row_); }

}  // namespace gzt
