#include "term/key_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace gzt {
namespace {

// Every key the parser gives for bytes that all arrived at once, read at once.
std::vector<KeyWord> KeysOf(const std::string& bytes, KeyParser parser = KeyParser()) {
  parser.Feed(bytes, 1000);
  std::vector<KeyWord> keys;
  KeyWord k;
  while (parser.Next(1000, &k)) keys.push_back(k);
  return keys;
}

const KeyWord kZ = KeyOfChar('z');

struct SequenceCase {
  const char* bytes;
  KeyWord key;
};

// The xterm / VT forms of the keys, normal and application cursor mode.
const SequenceCase kKnown[] = {
    {"\x1b[A", key::Up},          {"\x1bOA", key::Up},          {"\x1b[B", key::Down},
    {"\x1bOB", key::Down},        {"\x1b[C", key::Right},       {"\x1bOC", key::Right},
    {"\x1b[D", key::Left},        {"\x1bOD", key::Left},        {"\x1b[H", key::Home},
    {"\x1bOH", key::Home},        {"\x1b[F", key::End},         {"\x1bOF", key::End},
    {"\x1b[1~", key::Home},       {"\x1b[4~", key::End},        {"\x1b[7~", key::Home},
    {"\x1b[8~", key::End},        {"\x1b[2~", key::Ins},        {"\x1b[3~", key::Del},
    {"\x1b[5~", key::PgUp},       {"\x1b[6~", key::PgDn},       {"\x1bOP", key::F1},
    {"\x1b[11~", key::F1},        {"\x1bOQ", key::F2},          {"\x1b[12~", key::F2},
    {"\x1bOR", key::F3},          {"\x1bOS", key::F4},          {"\x1b[15~", key::F5},
    {"\x1b[17~", key::F6},        {"\x1b[21~", key::F10},       {"\x1b[23~", key::F11},
    {"\x1b[24~", key::F12},       {"\x1b[1;5D", key::CtrlLeft}, {"\x1b[1;5C", key::CtrlRight},
    {"\x1bO5D", key::CtrlLeft},   {"\x1b[1;5H", key::CtrlHome}, {"\x1b[1;5F", key::CtrlEnd},
    {"\x1b[5;5~", key::CtrlPgUp}, {"\x1b[6;5~", key::CtrlPgDn}, {"\x1b[1;5Q", key::CtrlF2},
    {"\x1b[12;5~", key::CtrlF2},  {"\x1b[1;3Q", key::AltF2},    {"\x1b[1;2P", key::ShiftF1},
    {"\x1b[1;6P", key::CtrlF1},   {"\x1b[1;3A", 0x9800},        {"\x1b[1;5B", 0x9100},
    {"\x1b[3;5~", 0x9300},        {"\x1b[1;2A", key::Up},       {"\x1b[Z", key::ShiftTab},
    {"\x1bOM", key::Enter},       {"\x1bOp", KeyOfChar('0')},   {"\x1bOd", key::CtrlLeft},
};

TEST(KeyParserTest, EveryKnownSequenceIsItsKeyAndNothingElse) {
  for (const auto& c : kKnown) {
    const std::vector<KeyWord> want = {c.key, kZ};
    EXPECT_EQ(KeysOf(std::string(c.bytes) + "z"), want) << "bytes " << c.bytes + 1;
  }
}

TEST(KeyParserTest, UnknownCompleteSequencesAreDroppedWhole) {
  const char* unknown[] = {
      "\x1b[99~",      "\x1b[1;5X",  "\x1b[?1;2c", "\x1b[38;5;1m", "\x1b[ q",   "\x1b[2 ~",
      "\x1bO2;3;4A",   "\x1b[<0;1;1M", "\x1b[E",    "\x1bOE",      "\x1b[42~",    "\x1b[201~",
      "\x1b[1;2;3~",   "\x1b[25;5H",
  };
  for (const char* u : unknown) {
    const std::vector<KeyWord> want = {kZ};
    EXPECT_EQ(KeysOf(std::string(u) + "z"), want) << "bytes " << u + 1;
  }
}

TEST(KeyParserTest, MenuHotKeysAreNeverTakenFromASequence) {
  // ESC [ A (Up in normal cursor mode) and ESC [ C once became Esc and
  // loose letters that the menu took as commands.
  const std::vector<KeyWord> want = {key::Up, key::Right, key::Left};
  EXPECT_EQ(KeysOf("\x1b[A\x1b[C\x1b[D"), want);
}

TEST(KeyParserTest, LoneEscIsEscOnlyAfterTheDelay) {
  KeyParser p(25);
  KeyWord k = 0;
  p.Feed("\x1b", 1000);
  EXPECT_FALSE(p.Next(1000, &k));
  EXPECT_FALSE(p.Next(1024, &k));
  EXPECT_EQ(p.TimeoutMs(1010), 15);
  ASSERT_TRUE(p.Next(1025, &k));
  EXPECT_EQ(k, key::Esc);
  EXPECT_EQ(p.TimeoutMs(1025), -1);
  // What comes after the delay is a key of its own.
  p.Feed("x", 1040);
  ASSERT_TRUE(p.Next(1040, &k));
  EXPECT_EQ(k, KeyOfChar('x'));
}

TEST(KeyParserTest, SequenceSplitAcrossReadsWithinTheDelayIsOneKey) {
  KeyParser p(25);
  KeyWord k = 0;
  p.Feed("\x1b", 0);
  EXPECT_FALSE(p.Next(10, &k));
  p.Feed("[1;", 20);
  EXPECT_FALSE(p.Next(40, &k));  // 20 ms after its last byte: still waiting
  p.Feed("5D", 44);
  ASSERT_TRUE(p.Next(44, &k));
  EXPECT_EQ(k, key::CtrlLeft);
  EXPECT_FALSE(p.Next(100, &k));
}

TEST(KeyParserTest, SequenceCutOffIsDroppedAfterTheDelay) {
  KeyParser p(25);
  KeyWord k = 0;
  p.Feed("\x1b[1;", 0);
  EXPECT_FALSE(p.Next(25, &k));
  p.Feed("z", 30);
  ASSERT_TRUE(p.Next(30, &k));
  EXPECT_EQ(k, kZ);
}

TEST(KeyParserTest, EscWithACharacterIsAltOrEscThenTheCharacter) {
  struct Case {
    const char* bytes;
    std::vector<KeyWord> keys;
  } cases[] = {
      {"\x1bx", {AltKey('x')}},
      {"\x1bR", {key::AltR}},
      {"\x1b" "2", {AltKey('2')}},
      {"\x1b\x1b", {key::Esc}},  // the second waits for the delay
      {"\x1b-", {key::Esc, KeyOfChar('-')}},
      {"\x1b\r", {key::Esc, key::Enter}},
      {"\x1b\x1b[A", {key::Esc, key::Up}},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysOf(c.bytes), c.keys) << "bytes " << c.bytes + 1;
  // ESC O and ESC [ alone, once the delay has passed: the keys typed.
  for (const char* b : {"\x1bO", "\x1b["}) {
    KeyParser p(25);
    p.Feed(b, 0);
    std::vector<KeyWord> keys;
    KeyWord k;
    while (p.Next(25, &k)) keys.push_back(k);
    const std::vector<KeyWord> want =
        b[1] == 'O' ? std::vector<KeyWord>{AltKey('o')} : std::vector<KeyWord>{key::Esc, KeyOfChar('[')};
    EXPECT_EQ(keys, want) << b + 1;
  }
}

TEST(KeyParserTest, PlainBytesAndUtf8Characters) {
  const std::vector<KeyWord> want = {KeyOfChar('a'), key::Backspace, key::Backspace, key::Enter,
                                     key::CtrlEnter, key::Tab, CtrlKey('c'), MakeKey(0, 0x82),
                                     MakeKey(0, 0xC4), KeyOfChar('b')};
  // NUL and a character code page 437 lacks (U+20AC) give nothing.
  EXPECT_EQ(KeysOf(std::string("a\x7f\b\r\n\t\x03\0\xc3\xa9\xe2\x94\x80\xe2\x82\xac" "b", 18)), want);

  KeyParser p;
  KeyWord k = 0;
  p.Feed("\xe2\x94", 0);
  EXPECT_FALSE(p.Next(5, &k));
  p.Feed("\x80", 6);
  ASSERT_TRUE(p.Next(6, &k));
  EXPECT_EQ(k, MakeKey(0, 0xC4));
  // Not UTF-8: each byte is a Latin-1 character.
  const std::vector<KeyWord> latin1 = {MakeKey(0, 0x82)};
  EXPECT_EQ(KeysOf("\xe9", KeyParser(25, false)), latin1);
}

TEST(KeyParserTest, BracketedPasteTypesTheTextAndRunsNoCommand) {
  const std::vector<KeyWord> want = {KeyOfChar('a'), KeyOfChar(' '), key::Enter, KeyOfChar('['),
                                     KeyOfChar('A'), key::Enter, key::Tab, MakeKey(0, 0x82), kZ};
  EXPECT_EQ(KeysOf("\x1b[200~a \r\n\x1b[A\x03\n\t\xc3\xa9\x1b[201~z"), want);
  // The end marker split across reads.
  KeyParser p;
  KeyWord k = 0;
  p.Feed("\x1b[200~q\x1b[20", 0);
  ASSERT_TRUE(p.Next(0, &k));
  EXPECT_EQ(k, KeyOfChar('q'));
  EXPECT_FALSE(p.Next(100, &k));
  EXPECT_EQ(p.TimeoutMs(100), -1);
  p.Feed("1~\x1b[A", 200);
  ASSERT_TRUE(p.Next(200, &k));
  EXPECT_EQ(k, key::Up);
}

TEST(KeyParserTest, TerminalsOwnFormsComeFirst) {
  KeyParser p;
  p.AddSequence("\x1b[[A", key::F1);   // the Linux console's F1
  p.AddSequence("\x1b[[E", key::F5);
  const std::vector<KeyWord> want = {key::F1, key::F5, key::Up};
  EXPECT_EQ(KeysOf("\x1b[[A\x1b[[E\x1b[A", p), want);
  // A prefix of a known form waits for the rest.
  KeyParser q;
  q.AddSequence("\x1b[[A", key::F1);
  KeyWord k = 0;
  q.Feed("\x1b[[", 0);
  EXPECT_FALSE(q.Next(1, &k));
  q.Feed("A", 2);
  ASSERT_TRUE(q.Next(2, &k));
  EXPECT_EQ(k, key::F1);
}

TEST(KeyParserTest, EscDelayComesFromTheEnvironmentWhenValid) {
  EXPECT_EQ(KeyParser::EscDelayFromEnv(nullptr), 25);
  EXPECT_EQ(KeyParser::EscDelayFromEnv(""), 25);
  EXPECT_EQ(KeyParser::EscDelayFromEnv("100"), 100);
  EXPECT_EQ(KeyParser::EscDelayFromEnv("0"), 0);
  EXPECT_EQ(KeyParser::EscDelayFromEnv("fast"), 25);
  EXPECT_EQ(KeyParser::EscDelayFromEnv("-5"), 25);
}

}  // namespace
}  // namespace gzt
