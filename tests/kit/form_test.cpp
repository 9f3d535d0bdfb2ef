/*
 * Runs whole forms from scripted keys. Each test queues keys on the fake terminal, RunForm edits
 * one field after another until an ending key, and the checks look at the FormEnd, the strings
 * behind the fields and the order of fields entered, which preEdit records. A field's text reaches
 * its string when the field is left or the form ends with a key other than Esc. RunForm goes on
 * reading until it gets an ending key, so the scripts finish with one.
 */
#include "kit/form.h"

#include <gtest/gtest.h>

#include <vector>

#include "sys/program_exit.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::Row;

// Three fields at rows 3-5: prompts at column 2, fields at column 10.
class FormTest : public test::KitTest {
 protected:
  void SetUp() override {
    test::KitTest::SetUp();
    // In order: prompts, fields, the field being edited, control characters.
    form.colors = FormColors{0x1F, 0x1E, 0x74, 0x0E};
    // Called on each entry, also when a key leaves the form in the same field, so repeats in
    // edited are expected.
    form.preEdit = [this](int f) { edited.push_back(f); };
    form.onError = [this](int code, const std::string& msg) { errors.push_back({code, msg}); };
    // The numbers are the prompt's column and row, then the field's column, row and width. The
    // form works on a, b and c themselves, so they must live as long as it is used.
    AddFormField(form, "One:", 2, 3, 10, 3, 8, a);
    AddFormField(form, "Two:", 2, 4, 10, 4, 5, b);
    AddFormField(form, "Three:", 2, 5, 10, 5, 6, c);
  }
  // Push adds to the queue, so a test that runs twice clears the leftover keys first.
  FormEnd Run(std::initializer_list<KeyWord> keys) {
    term.Push(keys);
    return RunForm(kit, form);
  }
  Form form;
  std::string a = "alpha", b = "beta", c = "gamma";
  std::vector<int> edited;
  std::vector<std::pair<int, std::string>> errors;
};

KeyWord K(char ch) { return KeyOfChar(static_cast<uint8_t>(ch)); }

// Enter stores "xalpha" on leaving field 0; the y typed into field 1 is lost with Esc.
TEST_F(FormTest, EscStoresNothingOfTheFieldInHandButKeepsFieldsLeftBefore) {
  EXPECT_EQ(Run({K('x'), key::Enter, K('y'), key::Esc}), FormEnd::Esc);
  EXPECT_EQ(a, "xalpha");
  EXPECT_EQ(b, "beta");
  EXPECT_EQ(edited, (std::vector<int>{0, 1}));
}

TEST_F(FormTest, NextAndPreviousKeys) {
  // Enter, Tab, Down forward; Shift-Tab, Up back; no wrap: stays at the ends.
  Run({key::Enter, key::Tab, key::Down, key::ShiftTab, key::Up, key::Up, key::Esc});
  // Enter 1, Tab 2, Down stays on 2, Shift-Tab 1, Up 0, Up stays on 0.
  EXPECT_EQ(edited, (std::vector<int>{0, 1, 2, 2, 1, 0, 0}));
}

TEST_F(FormTest, WrapGoesRoundBothEnds) {
  form.wrap = true;
  Run({key::Up, key::Down, key::Down, key::Esc});
  // Up from field 0 goes to 2, and Down from 2 goes back to 0.
  EXPECT_EQ(edited, (std::vector<int>{0, 2, 0, 1}));
}

TEST_F(FormTest, StartFieldIsEditedFirst) {
  term.Push(key::Esc);
  RunForm(kit, form, 2);
  EXPECT_EQ(edited, (std::vector<int>{2}));
}

struct EndCase {
  std::vector<KeyWord> keys;
  FormEnd end;
};

TEST_F(FormTest, EndingKeysStoreTheFieldInHand) {
  const EndCase cases[] = {
      {{key::CtrlEnter}, FormEnd::CtrlEnter},        {{CtrlKey('k'), K('d')}, FormEnd::CtrlKD},
      {{CtrlKey('k'), K('D')}, FormEnd::CtrlKD},     {{CtrlKey('k'), CtrlKey('d')}, FormEnd::CtrlKD},
      {{CtrlKey('k'), K('q')}, FormEnd::CtrlKQ},     {{CtrlKey('k'), CtrlKey('q')}, FormEnd::CtrlKQ},
      {{key::PgUp}, FormEnd::PgUp},                  {{key::PgDn}, FormEnd::PgDn},
  };
  for (const auto& ec : cases) {
    // The run before stored "alpha!" here, so the text has to be set again.
    a = "alpha";
    term.keys.clear();
    term.Push(key::End);
    term.Push(K('!'));
    for (KeyWord k : ec.keys) term.Push(k);
    EXPECT_EQ(RunForm(kit, form), ec.end);
    EXPECT_EQ(a, "alpha!");
    // Shows that the second key of a Ctrl-K pair was read as well.
    EXPECT_TRUE(term.keys.empty());
  }
}

TEST_F(FormTest, CtrlKWithAnotherKeyDropsBoth) {
  EXPECT_EQ(Run({CtrlKey('k'), K('x'), K('y'), key::Enter, key::Esc}), FormEnd::Esc);
  EXPECT_EQ(a, "yalpha");
}

TEST_F(FormTest, F1DropsTheNextKey) {
  form.firstKeyReplaces = true;
  Run({key::F1, K('x'), key::Enter, key::Esc});
  EXPECT_EQ(a, "alpha") << "the key after F1 is not typed";
  EXPECT_EQ(edited, (std::vector<int>{0, 1}));
}

TEST_F(FormTest, FirstKeyReplacesInEveryFieldEntered) {
  form.firstKeyReplaces = true;
  // End in field 1 is an editing key, so z is added to "beta" instead of replacing it.
  Run({K('x'), K('y'), key::Enter, key::End, K('z'), key::Enter, key::Esc});
  EXPECT_EQ(a, "xy");
  EXPECT_EQ(b, "betaz");
}

TEST_F(FormTest, InsertStateCarriesToTheNextField) {
  Run({key::Ins, K('X'), key::Enter, K('Y'), key::Enter, key::Esc});
  EXPECT_EQ(a, "Xlpha");
  // Y overwrites the b although Ins was pressed in field 0.
  EXPECT_EQ(b, "Yeta");
}

TEST_F(FormTest, FailedCheckReportsAndStaysInTheFieldWithItsText) {
  int checks = 0;
  // Returning true accepts the text; on false, code and msg are handed to onError.
  form.fields[1].check = [&checks](const std::string& text, int& code, std::string& msg) {
    ++checks;
    if (text.find('!') == std::string::npos) return true;
    code = 10;
    msg = "no bangs";
    return false;
  };
  // "beta!" is refused and field 1 is entered again with the cursor still behind the "!", so
  // Backspace removes just that and the second Enter passes.
  Run({key::Enter, key::End, K('!'), key::Enter, key::Backspace, key::Enter, key::Esc});
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(errors, (std::vector<std::pair<int, std::string>>{{10, "no bangs"}}));
  EXPECT_EQ(b, "beta") << "the text was corrected in the same field before it was stored";
  EXPECT_EQ(edited, (std::vector<int>{0, 1, 1, 2}));
}

TEST_F(FormTest, EscSkipsTheCheck) {
  bool checked = false;
  // The comma expression records the call and then refuses, so a check made on Esc would show in
  // both expectations.
  form.fields[0].check = [&checked](const std::string&, int&, std::string&) { return checked = true, false; };
  Run({K('!'), key::Esc});
  EXPECT_FALSE(checked);
  EXPECT_TRUE(errors.empty());
}

TEST_F(FormTest, BeepsOnlyWhenAskedWhenAFullFieldRefusesAKey) {
  Run({key::Enter, K('1'), K('2'), key::Esc});  // "beta" + '1' fills the five columns
  EXPECT_EQ(term.beeps, 0);
  // Esc dropped the '1' of the first run, so field 1 is "beta" again and fills up in the same way.
  form.beepOnError = true;
  term.keys.clear();
  Run({key::Enter, K('1'), K('2'), key::Esc});
  EXPECT_EQ(term.beeps, 1);
}

TEST_F(FormTest, ColoursOfPromptsFieldsAndTheFieldBeingEdited) {
  a = std::string("a\x02") + "c";
  std::vector<Screen> seen;
  // One copy for each key read: the first shows field 0 in hand, the second field 1 after Enter.
  term.onRead = [&seen](const Screen& s) { seen.push_back(s); };
  Run({key::Enter, key::Esc});
  ASSERT_EQ(seen.size(), 2u);
  const Screen& first = seen[0];
  EXPECT_EQ(Row(first, 3, 2, 5), "One:");
  EXPECT_TRUE(test::AllAttr(first, 2, 3, 5, 3, 0x1F));
  EXPECT_TRUE(test::AllAttr(first, 2, 5, 7, 5, 0x1F));
  EXPECT_EQ(first.At(10, 3), (Cell{'a', 0x74}));
  EXPECT_EQ(first.At(11, 3), (Cell{0x02, 0x0E}));
  EXPECT_TRUE(test::AllAttr(first, 12, 3, 17, 3, 0x74));
  EXPECT_EQ(first.At(18, 3).attr, 0x07) << "the field is 8 columns wide";
  EXPECT_EQ(Row(first, 4, 10, 14), "beta ");
  EXPECT_TRUE(test::AllAttr(first, 10, 4, 14, 4, 0x1E));
  EXPECT_EQ(first.At(15, 4).attr, 0x07);
  EXPECT_EQ(first.cursorCol, 10);
  EXPECT_EQ(first.cursorRow, 3);
  const Screen& second = seen[1];
  EXPECT_TRUE(test::AllAttr(second, 12, 3, 17, 3, 0x1E)) << "a field left goes back to the field colour";
  EXPECT_EQ(second.At(11, 3), (Cell{0x02, 0x0E}));
  EXPECT_TRUE(test::AllAttr(second, 10, 4, 14, 4, 0x74));
  EXPECT_EQ(second.cursorRow, 4);
}

TEST_F(FormTest, FieldOffTheScreenIsFatal) {
  std::string d;
  // Columns 70 to 81, one past the screen's edge.
  AddFormField(form, "Wide:", 2, 6, 70, 6, 12, d);
  try {
    Run({key::Esc});
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, std::vector<std::string>{"Edit field does not fit the screen."});
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, kFormErrorFieldOffScreen);
  // The form fails before it asks for a key, so the Esc is never read.
  EXPECT_EQ(term.reads, 0);
}

TEST_F(FormTest, FormWithoutFieldsIsFatal) {
  Form empty;
  // A start value that differs from the expected code unless the callback runs.
  int code = -1;
  empty.onError = [&code](int got, const std::string&) { code = got; };
  try {
    RunForm(kit, empty);
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.lines, std::vector<std::string>{"Form has no edit fields."});
  }
  EXPECT_EQ(code, kFormErrorNoFields);
}

}  // namespace
}  // namespace gzt
