#include "editor/find.h"

#include <cstring>

#include "editor/engine.h"
#include "editor/line_ops.h"
#include "kit/field_editor.h"

namespace gzt {

namespace {

constexpr int kFindFieldLength = 40;

uint8_t Fold(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// The letters of code page 437 that have both cases there: small, capital.
constexpr uint8_t kCasePairs[][2] = {
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
    {0xE5, 0xE4},  // σ Σ
    {0xED, 0xE8},  // φ Φ
};

// Every letter to its capital, as a table.
struct CaseFold {
  uint8_t upper[256];
  constexpr CaseFold() : upper() {
    for (int c = 0; c < 256; ++c) upper[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
    for (const auto& p : kCasePairs) upper[p[0]] = p[1];
  }
};
constexpr CaseFold kFold;
uint8_t FoldCase(uint8_t c) { return kFold.upper[c]; }
// The other case of c, or c itself.
uint8_t OtherCase(uint8_t c) {
  if (kFold.upper[c] != c) return kFold.upper[c];
  for (int d = 0; d < 256; ++d)
    if (d != c && kFold.upper[d] == c) return static_cast<uint8_t>(d);
  return c;
}
bool WordByte(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// Line ends and the end-of-text byte are never part of a find or a
// replacement text (the prompts refuse them too), so a hit always lies
// within one line.
std::string Searchable(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n' && c != '\x1A') out += c;
  return out;
}

// The text is the bytes at positions 1 .. textLength - 1.
bool HitAt(const EditorState& st, const FindSpec& f, int pos) {
  const uint8_t* b = st.buffer;
  int n = static_cast<int>(f.text.size());
  int textEnd = st.textLength - 1;
  if (n == 0 || pos < 1 || pos + n - 1 > textEnd) return false;
  const uint8_t* at = b + pos - 1;
  if (f.ignoreCase) {
    for (int i = 0; i < n; ++i)
      if (FoldCase(at[i]) != FoldCase(static_cast<uint8_t>(f.text[static_cast<size_t>(i)]))) return false;
  } else if (std::memcmp(at, f.text.data(), static_cast<size_t>(n)) != 0) {
    return false;
  }
  if (f.wholeWords) {
    if (pos > 1 && WordByte(b[pos - 2])) return false;
    if (pos + n <= textEnd && WordByte(b[pos + n - 1])) return false;
  }
  return true;
}

// Blanks the message row; the text area is drawn again, in case it shares
// the row.
void ClearMessageRow(EditorRun& run) {
  run.kit.screen.Write(1, run.settings.messageRow, std::string(kScreenWidth, ' '), run.settings.messageAttr);
  run.redrawAll = true;
}

}  // namespace

bool AskOnMessageRow(EditorRun& run, const std::string& prompt, std::string& text, int length) {
  Screen& screen = run.kit.screen;
  const int row = run.settings.messageRow;
  const TextAttr attr = run.settings.messageAttr;
  const CursorShape shape = screen.cursorShape;
  const int col = screen.cursorCol, line = screen.cursorRow;
  ClearMessageRow(run);
  screen.Write(1, row, prompt, attr);
  FieldEditor ed = StartFieldEditor(text, length, true, true, "\r\n\x1A");
  ed.cursor = static_cast<int>(ed.text.size()) < length ? static_cast<int>(ed.text.size()) : length - 1;
  bool entered = false;
  for (bool done = false; !done;) {
    DrawField(screen, 1 + static_cast<int>(prompt.size()), row, ed, attr, run.st.controlAttr, true);
    const KeyWord k = run.kit.ReadKey();
    switch (FieldEditKey(ed, k)) {
      case FieldKeyResult::Done: break;
      case FieldKeyResult::Refused: run.kit.Beep(); break;
      case FieldKeyResult::NotMine:
        entered = KeyChar(k) == 0x0D;
        done = entered || KeyChar(k) == 0x1B;
        break;
    }
  }
  if (entered) text = ed.text;
  ClearMessageRow(run);
  screen.cursorShape = shape;
  screen.GotoXY(col, line);
  return entered;
}

namespace {

// One of the answers (upper case) on the message row, the cursor after the
// question; Esc gives escAnswer.
char AskAnswer(EditorRun& run, const std::string& question, const char* answers, char escAnswer) {
  std::string row = question;
  row.resize(kScreenWidth, ' ');
  Screen& screen = run.kit.screen;
  int col = screen.cursorCol, line = screen.cursorRow;
  screen.Write(1, run.settings.messageRow, row, run.settings.messageAttr);
  screen.GotoXY(static_cast<int>(question.size()) + 2, run.settings.messageRow);
  char answer = 0;
  while (!answer) {
    KeyWord k = run.kit.ReadKey();
    uint8_t c = Fold(KeyChar(k));
    if (c == 0x1B) c = static_cast<uint8_t>(escAnswer);
    if (c != 0 && std::strchr(answers, c)) answer = static_cast<char>(c);
  }
  ClearMessageRow(run);
  screen.GotoXY(col, line);
  return answer;
}

// Y, N, A or Q (Esc is Q).
char AskReplace(EditorRun& run) { return AskAnswer(run, "Replace (Y/N/A/Q)?", "YNAQ", 'Q'); }

bool FitsAfterReplacing(EditorRun& run, int grow) {
  if (run.st.textLength + grow + 2 <= run.st.capacity) return true;
  ReportEditorError(run, kErrBufferFull);
  return false;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Replaces every hit from pos to the end in one pass over the text, as far
// as the buffer holds; returns the position after the last replacement, or
// 0 when nothing was replaced.
int ReplaceAllForward(EditorRun& run, const FindSpec& f, int pos) {
  EditorState& st = run.st;
  const int n = static_cast<int>(f.text.size()), m = static_cast<int>(f.replacement.size());
  const int textEnd = st.textLength - 1;
  std::string& out = st.clip;
  out.clear();
  int copied = pos, grown = 0, after = 0;
  bool full = false;
  // Marks past pos move by what the replacements before them add; one
  // inside a replaced hit goes to its start.
  auto marks = st.marks;
  std::array<bool, std::tuple_size<decltype(st.marks)>::value> moved{};
  auto moveMarks = [&](int upTo, int hitStart, bool inHit) {
    for (size_t i = 0; i < marks.size(); ++i) {
      if (moved[i] || st.marks[i] == 0 || st.marks[i] < pos) continue;
      if (st.marks[i] < upTo) marks[i] = static_cast<uint16_t>(st.marks[i] + grown), moved[i] = true;
      else if (inHit && st.marks[i] < upTo + n) marks[i] = static_cast<uint16_t>(hitStart), moved[i] = true;
    }
  };
  for (int h = FindForward(st, f, pos); h != 0; h = FindForward(st, f, h + n)) {
    if (st.textLength + grown + (m - n) + 2 > st.capacity) {
      full = true;
      break;
    }
    moveMarks(h, h + grown, true);
    out.append(reinterpret_cast<const char*>(st.buffer + copied - 1), static_cast<size_t>(h - copied));
    out.append(f.replacement);
    after = h + grown + m;  // the replacement's end in the new text
    grown += m - n;
    copied = h + n;
  }
  if (after == 0) {
    if (full) ReportEditorError(run, kErrBufferFull);
    return 0;
  }
  moveMarks(textEnd + 2, 0, false);
  out.append(reinterpret_cast<const char*>(st.buffer + copied - 1), static_cast<size_t>(textEnd + 1 - copied));
  ReplaceTextFrom(run, pos, Bytes(out), static_cast<int>(out.size()));
  st.marks = marks;
  if (full) ReportEditorError(run, kErrBufferFull);
  return after;
}

}  // namespace

bool AskYesOnMessageRow(EditorRun& run, const std::string& question) {
  return AskAnswer(run, question, "YN", 'N') == 'Y';
}

FindSpec MakeFindSpec(const std::string& text, const std::string& options) {
  FindSpec f;
  f.text = Searchable(text);
  for (char c : options) {
    switch (Fold(static_cast<uint8_t>(c))) {
      case 'U': f.ignoreCase = true; break;
      case 'B': f.backwards = true; break;
      case 'W': f.wholeWords = true; break;
      case 'G': f.wholeText = true; break;
      case 'N': f.noAsking = true; break;
      default: break;
    }
  }
  return f;
}

int FindForward(const EditorState& st, const FindSpec& f, int from) {
  if (f.text.empty()) return 0;
  const int last = st.textLength - static_cast<int>(f.text.size());  // the last place a hit can start
  const uint8_t first = static_cast<uint8_t>(f.text[0]);
  const uint8_t other = f.ignoreCase ? OtherCase(first) : first;
  for (int p = from < 1 ? 1 : from; p <= last; ++p) {
    // Only the places of the first byte (in either case) are compared in full.
    const size_t left = static_cast<size_t>(last - p + 1);
    const uint8_t* at = st.buffer + p - 1;
    const void* hit = std::memchr(at, first, left);
    if (other != first) {
      const void* hit2 = std::memchr(at, other, hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - at) : left);
      if (hit2) hit = hit2;
    }
    if (!hit) return 0;
    p = static_cast<int>(static_cast<const uint8_t*>(hit) - st.buffer) + 1;
    if (HitAt(st, f, p)) return p;
  }
  return 0;
}

int FindBackward(const EditorState& st, const FindSpec& f, int pos) {
  for (int p = pos - 1; p >= 1; --p)
    if (HitAt(st, f, p)) return p;
  return 0;
}

void RunFind(EditorRun& run, const FindSpec& f) {
  EditorState& st = run.st;
  StoreLine(run, true);
  if (f.text.empty()) return;
  const int n = static_cast<int>(f.text.size()), m = static_cast<int>(f.replacement.size());
  int pos = CursorPosition(run);
  if (f.wholeText) pos = f.backwards ? st.textLength : 1;
  auto next = [&](int from) { return f.backwards ? FindBackward(st, f, from) : FindForward(st, f, from); };

  if (!f.replacing) {
    int h = next(pos);
    if (h == 0) {
      ReportEditorError(run, kErrNotFound);
      return;
    }
    MoveCursorTo(run, f.backwards ? h : h + n);
    return;
  }

  bool asking = !f.noAsking, found = false;
  int land = 0;  // where the cursor goes at the end
  for (int h = next(pos); h != 0; h = next(pos)) {
    found = true;
    char answer = 'A';
    if (asking) {
      h = MoveCursorTo(run, h);  // entering the line may have split it
      if (CursorPosition(run) != h || !HitAt(st, f, h)) {
        pos = f.backwards ? h : h + 1;  // a hit the cursor cannot reach is passed by
        continue;
      }
      run.highlightBegin = h;
      run.highlightEnd = h + n;
      PrepareCommand(run);
      answer = AskReplace(run);
      run.highlightBegin = run.highlightEnd = 0;
      run.redrawAll = true;
      land = h;
    }
    if (answer == 'Q') break;
    if (answer == 'N') {
      pos = f.backwards ? h : h + n;
      land = h;
      continue;
    }
    if (answer == 'A' && !f.backwards) {
      int after = ReplaceAllForward(run, f, h);
      if (after != 0) land = after;
      break;
    }
    if (answer == 'A') asking = false;
    if (!FitsAfterReplacing(run, m - n)) break;
    ReplaceBytes(run, h, n, Bytes(f.replacement), m);
    land = h + m;
    pos = f.backwards ? h : h + m;
  }
  if (!found) {
    ReportEditorError(run, kErrNotFound);
    return;
  }
  if (land != 0) MoveCursorTo(run, land);
}

void FindCommand(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  std::string text = st.findText, options = st.findOptions;
  if (!AskOnMessageRow(run, "Find: ", text, kFindFieldLength) || Searchable(text).empty()) return;
  if (!AskOnMessageRow(run, "Options (U B W G): ", options, 8)) return;
  st.findText = text;
  st.findOptions = options;
  st.lastWasReplace = false;
  RunFind(run, MakeFindSpec(text, options));
}

void ReplaceCommand(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  StoreLine(run, true);
  std::string text = st.findText, replacement = st.replaceText, options = st.findOptions;
  if (!AskOnMessageRow(run, "Find: ", text, kFindFieldLength) || Searchable(text).empty()) return;
  if (!AskOnMessageRow(run, "Replace with: ", replacement, kFindFieldLength)) return;
  if (!AskOnMessageRow(run, "Options (U B W G N): ", options, 8)) return;
  st.findText = text;
  st.replaceText = replacement;
  st.findOptions = options;
  st.lastWasReplace = true;
  FindSpec f = MakeFindSpec(text, options);
  f.replacing = true;
  f.replacement = Searchable(replacement);
  RunFind(run, f);
}

void FindAgain(EditorRun& run, uint8_t) {
  EditorState& st = run.st;
  if (Searchable(st.findText).empty()) return;
  FindSpec f = MakeFindSpec(st.findText, st.findOptions);
  f.wholeText = false;  // a repeat goes on from the cursor
  if (st.lastWasReplace) {
    f.replacing = true;
    f.replacement = Searchable(st.replaceText);
  }
  RunFind(run, f);
}

}  // namespace gzt
