// A text in a buffer, the engine's settings and state, on the test backend.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/engine.h"
#include "editor/line_ops.h"
#include "support/test_env.h"

namespace gzt::test {

using Keys = std::vector<KeyWord>;

// Keys typing each character of text.
inline Keys T(const std::string& text) {
  Keys k;
  for (char c : text) k.push_back(KeyOfChar(static_cast<uint8_t>(c)));
  return k;
}
inline Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Keys Ctrl(char c) { return {CtrlKey(c)}; }
// Texts in the tests write a line end as \n.
inline std::string L(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The front end's area: columns 6-75, rows 7-23.
constexpr int kLeft = 6, kTop = 7, kRight = 75, kBottom = 23;
constexpr TextAttr kText = 0x1F, kControl = 0x4F;

// The test area with the program's modes and limits (margin 73, no line
// limit), control bytes in controlAttr.
inline EditorLayout Layout(TextAttr controlAttr) {
  EditorLayout l;
  l.left = kLeft;
  l.top = kTop;
  l.right = kRight;
  l.bottom = kBottom;
  l.textAttr = kText;
  l.controlAttr = controlAttr;
  l.insertMode = true;
  l.autoIndent = false;
  l.wordWrap = true;
  l.tabSize = 8;
  l.margin = 73;
  l.maxLines = 0;
  return l;
}

struct Options {
  bool insert = true, autoIndent = false, wordWrap = true;
  int tabSize = 8, margin = 73, maxLines = 0, capacity = 4000;
};

class EditorTest : public KitTest {
 protected:
  EditorSettings settings;
  EditorState st;
  std::vector<uint8_t> buffer;
  std::vector<int> errors;

  void SetUp() override {
    KitTest::SetUp();
    settings.errorHook = [this](Kit&, const EditorSettings&, const EditorState&, int code) {
      errors.push_back(code);
    };
  }

  // Loads text (line ends as CR LF) and sets the engine up on it.
  void Load(const std::string& text, const Options& o = {}) {
    buffer.assign(static_cast<size_t>(o.capacity), 0xEE);
    std::copy(text.begin(), text.end(), buffer.begin());
    if (text.size() < buffer.size()) buffer[text.size()] = 0x1A;
    EditorLayout layout = Layout(kControl);
    layout.insertMode = o.insert;
    layout.autoIndent = o.autoIndent;
    layout.wordWrap = o.wordWrap;
    layout.tabSize = o.tabSize;
    layout.margin = o.margin;
    layout.maxLines = o.maxLines;
    SetUpEditor(settings, st, layout, o.capacity, buffer.data());
  }

  // Puts the cursor on a line and column before the run, with the line in
  // the area's bottom row when it lies below the first screenful.
  void StartAt(int line, int column) {
    int h = kBottom - kTop;
    int top = line > h + 1 ? line - h : 1;
    int pos = 1, n = 1;
    for (int i = 0; n < top; ++i)
      if (buffer[i] == '\n' && i > 0 && buffer[i - 1] == '\r') ++n, pos = i + 2;
    st.topLine = static_cast<int16_t>(top);
    st.topLineStart = static_cast<uint16_t>(pos);
    st.currentLine = static_cast<int16_t>(line);
    st.cursorColumn = static_cast<uint8_t>(column);
  }

  // Runs the engine over the keys, then Esc.
  EditCommand Run(const Keys& keys) {
    for (KeyWord k : keys) term.Push(k);
    term.Push(key::Esc);
    return RunEditor(kit, settings, st);
  }

  std::string Text() const {
    return std::string(buffer.begin(), buffer.begin() + (st.textLength - 1));
  }
  // The text area row of a line now in view.
  std::string AreaRow(int row) const { return Row(kit.screen, row, kLeft, kRight); }
};

// A command table: starting text and cursor, keys, then the text and cursor
// expected, with the errors reported.
struct EditCase {
  const char* name;
  std::string text;
  int line, col;
  Keys keys;
  std::string expected;
  int expLine, expCol;
  Options opt = {};
  std::vector<int> errs = {};  // errors reported, in order
};

inline std::string S(int n, char c) { return std::string(static_cast<size_t>(n), c); }

inline Options Overwrite() {
  Options o;
  o.insert = false;
  return o;
}
inline Options AutoIndent() {
  Options o;
  o.autoIndent = true;
  return o;
}
inline Options NoWrap() {
  Options o;
  o.wordWrap = false;
  return o;
}

class CommandTest : public EditorTest {
 protected:
  void Check(const std::vector<EditCase>& cases) {
    for (const EditCase& c : cases) {
      SCOPED_TRACE(c.name);
      errors.clear();
      Load(L(c.text), c.opt);
      StartAt(c.line, c.col);
      EXPECT_EQ(Run(c.keys), EditCommand::Quit);
      EXPECT_EQ(Text(), L(c.expected));
      EXPECT_EQ(st.currentLine, c.expLine);
      EXPECT_EQ(int(st.cursorColumn), c.expCol);
      EXPECT_TRUE(term.keys.empty());
      EXPECT_EQ(errors, c.errs);
    }
  }
};

}  // namespace gzt::test
