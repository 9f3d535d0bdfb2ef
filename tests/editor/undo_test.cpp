// Undo and redo over long random editing sessions: every command family,
// seeded, 1,000 edits; undo all the way gives the first text byte for byte,
// redo all the way the last.
#include <gtest/gtest.h>

#include <random>

#include "editor/undo.h"
#include "editor_fixture.h"

namespace gzt::test {
namespace {

const std::string kNews =
    "The sysop has upgraded the modem pool to 33.6k, so the lines are\n"
    "quicker than ever and the file areas fill up every night.\n"
    "\n"
    "Menu of the week:\n"
    "  - Files: 1200 new\n"
    "  - Msgs: 300 new\n"
    "\n"
    "Thanks to everyone who called in during the storm last Tuesday.";

Keys K(char c) { return Ctrl('K') + T(std::string(1, c)); }

// One edit of a family picked at random, with the moves around it.
Keys RandomEdit(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const Keys moves[] = {{key::Up},   {key::Down},     {key::Left},      {key::Right}, {key::Home},
                        {key::End},  {key::CtrlLeft}, {key::CtrlRight}, {key::PgUp},  {key::CtrlPgDn}};
  const char* words[] = {"the", "news", "sysop", "Bulletin Board System", "a", "33.6k", "storm"};
  Keys k;
  for (int i = pick(3); i > 0; --i) k = k + moves[pick(10)];
  switch (pick(14)) {
    case 0: k = k + T(words[pick(7)]); break;
    case 1: k = k + T(std::string(1 + pick(8), static_cast<char>('a' + pick(26))) + " "); break;
    case 2: k = k + Keys{key::Backspace}; break;
    case 3: k = k + Keys{key::Del}; break;
    case 4: k = k + Ctrl('T'); break;
    case 5: k = k + Ctrl('Y'); break;
    case 6: k = k + Keys{key::Enter}; break;
    case 7: k = k + K('b') + moves[pick(10)] + moves[pick(10)] + K('k') + moves[pick(10)] + K("cvy"[pick(3)]); break;
    case 8: {
      const std::string from = words[pick(7)], to = words[pick(7)];
      k = k + Ctrl('Q') + T("a") + Ctrl('Y') + T(from) + Keys{key::Enter} + Ctrl('Y') + T(to) + Keys{key::Enter} +
          Ctrl('Y') + T(pick(2) ? "gn" : "n") + Keys{key::Enter};
      break;
    }
    case 9: k = k + Ctrl('B'); break;
    case 10: k = k + Keys{key::AltR}; break;
    case 11: k = k + Ctrl('Q') + (pick(2) ? T("y") : Keys{key::Del}); break;
    case 12: k = k + Ctrl('N'); break;
    case 13: k = k + Keys{key::Tab} + T("x"); break;
  }
  return k;
}

class UndoTest : public EditorTest {};

TEST_F(UndoTest, ThousandRandomEditsUndoneAndRedoneWhole) {
  for (unsigned seed : {1u, 7u, 2026u}) {
    SCOPED_TRACE(seed);
    Options o;
    o.capacity = 65521;
    Load(L(kNews), o);
    const std::string original = Text();
    std::mt19937 rng(seed);
    Keys keys;
    for (int i = 0; i < 1000; ++i) keys = keys + RandomEdit(rng);
    Run(keys);
    const std::string final = Text();
    ASSERT_NE(final, original);
    const size_t steps = UndoSteps(st);
    EXPECT_GT(steps, 300u);
    EXPECT_FALSE(st.undo.dropped);

    Run(Keys(steps, CtrlKey('U')));
    EXPECT_EQ(UndoSteps(st), 0u);
    EXPECT_EQ(Text(), original);
    Run(Keys(steps, KeyOfChar(0x1E)));
    EXPECT_EQ(RedoSteps(st), 0u);
    EXPECT_EQ(Text(), final);
  }
}

// The history lets its oldest steps go, never more than its bounds hold.
TEST_F(UndoTest, TheHistoryStaysWithinItsBounds) {
  Options o;
  o.capacity = 65521;
  std::string text;
  for (int i = 0; i < 400; ++i) text += "xxxxxxxx xxxxxxxx xxxxxxxx xxxxxxxx xxxxxxxx xxxxxxxx xxxxxxxx xxxxxxxx\n";
  Load(L(text), o);
  // Each replace of every letter is one step of some 57,000 bytes each way;
  // a dozen are more than the bytes allow.
  auto replaceAll = [](const char* from, const char* to) {
    return Ctrl('Q') + T("a") + Ctrl('Y') + T(from) + Keys{key::Enter} + Ctrl('Y') + T(to) + Keys{key::Enter} +
           Ctrl('Y') + T("gn") + Keys{key::Enter};
  };
  Keys keys;
  for (int i = 0; i < 6; ++i) keys = keys + replaceAll("x", "y") + replaceAll("y", "x");
  Run(keys);
  EXPECT_LE(st.undo.bytes, kUndoMaxBytes);
  EXPECT_TRUE(st.undo.dropped);
  size_t held = 0;
  for (const UndoStep& s : st.undo.steps) held += s.removed.size() + s.inserted.size();
  EXPECT_EQ(held, st.undo.bytes);
  EXPECT_LE(st.undo.steps.size(), kUndoMaxSteps);
}

}  // namespace
}  // namespace gzt::test
