/*
 * Feeds terminal input bytes to a KeyParser and compares the key words it gives back. Time is an
 * argument in milliseconds, so no test sleeps: Feed takes the time the bytes arrived, Next the
 * time of reading, and Next is called until it returns false. Two helpers do this, KeysOf for
 * bytes read at the instant they arrive and KeysOfPieces for bytes spread over several reads,
 * while tests of exact waiting times drive the parser directly. Unfinished input stays in the
 * parser between calls, so the times given must not run backwards.
 */
#include "term/key_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace gzt {
namespace {

// Every key the parser gives for bytes that all arrived at once, read at once.
std::vector<KeyWord> KeysOf(const std::string& bytes, KeyParser parser = KeyParser()) {
  // Feeding and reading at the same instant lets no delay run out, so input still waiting for more
  // bytes is missing from the result. The parser is taken by value, so a caller's added sequences
  // are used without its own parser changing.
  parser.Feed(bytes, 1000);
  std::vector<KeyWord> keys;
  KeyWord k;
  while (parser.Next(1000, &k)) keys.push_back(k);
  return keys;
}

// Put after a sequence as a sentinel: if the parser stops too early, extra keys come before it,
// and if it reads too far, the z is lost.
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
    // The + 1 skips the ESC, so a failure message prints readable text and sends no escape
    // sequence to the terminal running the tests.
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
    // A final byte ends a sequence even when its meaning is unknown, so nothing but the sentinel
    // comes out and no parameter or letter is typed.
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
  // 10 of the 25 ms have passed, so 15 are left. The delay is over at exactly 1025, not one later,
  // and -1 then means nothing is waiting.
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
  // Each Feed restarts the delay: 44 is 24 ms after the bytes at 20, though well over 25 ms after
  // the ESC. Counted from the first byte, this sequence would be cut.
  p.Feed("5D", 44);
  ASSERT_TRUE(p.Next(44, &k));
  EXPECT_EQ(k, key::CtrlLeft);
  EXPECT_FALSE(p.Next(100, &k));
}

TEST(KeyParserTest, SequenceCutOffIsDroppedAfterTheDelay) {
  KeyParser p(25);
  KeyWord k = 0;
  p.Feed("\x1b[1;", 0);
  // False here means dropped, no longer waiting. Once a parameter has arrived the bytes are not
  // taken as typed keys, unlike a bare ESC [.
  EXPECT_FALSE(p.Next(25, &k));
  p.Feed("z", 30);
  ASSERT_TRUE(p.Next(30, &k));
  EXPECT_EQ(k, kZ);
}

TEST(KeyParserTest, EscWithACharacterIsAltOrEscThenTheCharacter) {
  struct Case {
    // A literal is split after \x1b where the next character is a hex digit, as in "\x1b" "2",
    // because the escape would otherwise take it in.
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
    // ESC O counts as Alt with the letter, given in lower case, whereas ESC [ falls apart into two
    // keys.
    const std::vector<KeyWord> want =
        b[1] == 'O' ? std::vector<KeyWord>{AltKey('o')} : std::vector<KeyWord>{key::Esc, KeyOfChar('[')};
    EXPECT_EQ(keys, want) << b + 1;
  }
}

TEST(KeyParserTest, PlainBytesAndUtf8Characters) {
  // DEL and BS are both Backspace, while CR and LF differ outside a paste. Characters become code
  // page 437 bytes: U+00E9 is 0x82 and U+2500 is 0xC4. The input needs its explicit length because
  // a NUL lies inside it.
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
  // Control bytes and whole sequences inside the paste are dropped: an arrow
  // types no "[A" or "OA" (whose letters a menu would take as hot keys).
  const std::vector<KeyWord> want = {KeyOfChar('a'), KeyOfChar(' '), key::Enter, key::Enter,
                                     key::Tab,       MakeKey(0, 0x82), kZ};
  // CR LF gives one Enter and the later lone LF another, where outside a paste LF is CtrlEnter.
  EXPECT_EQ(KeysOf("\x1b[200~a \r\n\x1b[A\x1bOD\x1b[1;5D\x03\x19\n\t\xc3\xa9\x1b[201~z"), want);
  // The end marker split across reads.
  KeyParser p;
  KeyWord k = 0;
  p.Feed("\x1b[200~q\x1b[20", 0);
  ASSERT_TRUE(p.Next(0, &k));
  EXPECT_EQ(k, KeyOfChar('q'));
  EXPECT_FALSE(p.Next(100, &k));
  // The held start of a marker outlasts the 25 ms of an ordinary sequence: 1000 less the 100 since
  // the last byte leaves 900.
  EXPECT_EQ(p.TimeoutMs(100), 900) << "a paste waits for its end marker, a second at most";
  // The first two bytes complete ESC [201~, so the arrow behind them is a key again and not
  // dropped as pasted text.
  p.Feed("1~\x1b[A", 200);
  ASSERT_TRUE(p.Next(200, &k));
  EXPECT_EQ(k, key::Up);
}

// Rows of bytes fed in pieces, each piece at its time, and the keys read at
// the end of each piece.
struct TimedCase {
  const char* what;
  // Must hold at least one piece, in order of time, since the last one's time sets the final read.
  std::vector<std::pair<std::string, int64_t>> pieces;
  std::vector<KeyWord> keys;
};

std::vector<KeyWord> KeysOfPieces(const TimedCase& c) {
  KeyParser p(25);
  std::vector<KeyWord> keys;
  KeyWord k;
  for (const auto& [bytes, at] : c.pieces) {
    // Keys are read after every piece, so the parser has to carry a half-read sequence, or a CR
    // awaiting its LF, over to the next one.
    p.Feed(bytes, at);
    while (p.Next(at, &k)) keys.push_back(k);
  }
  // Every delay run out, as the program's wait does.
  const int64_t end = c.pieces.back().second + 5000;
  while (p.Next(end, &k)) keys.push_back(k);
  return keys;
}

TEST(KeyParserTest, PastesEndByTheirMarkerOrAfterASecondAndCrLfIsOneEnter) {
  // The second is counted from the latest bytes: pieces at 0, 900 and 1800 are each 900 apart, so
  // that paste stays open until its marker. Control byte 0x19 shows the state, dropped inside a
  // paste and Ctrl-Y outside. Only CR followed by LF merges; LF CR is two Enters.
  const TimedCase cases[] = {
      {"CR and LF in two reads", {{"\x1b[200~a\r", 0}, {"\nb\x1b[201~", 5}}, {KeyOfChar('a'), key::Enter, KeyOfChar('b')}},
      {"CR CR LF", {{"\x1b[200~\r\r\n\x1b[201~", 0}}, {key::Enter, key::Enter}},
      {"LF CR", {{"\x1b[200~\n\r\x1b[201~", 0}}, {key::Enter, key::Enter}},
      {"a stray start marker locks nothing after a second",
       {{"\x1b[200~", 0}, {"\x1b[D\x19\x1b", 1000}},
       {key::Left, CtrlKey('y'), key::Esc}},
      {"a paste cut off: its text typed, later keys are keys again",
       {{"\x1b[200~ab\x19", 0}, {"\x19", 2500}},
       {KeyOfChar('a'), KeyOfChar('b'), CtrlKey('y')}},
      {"bytes keep a paste open", {{"\x1b[200~a", 0}, {"\x19" "b", 900}, {"\x1b[201~\x19", 1800}},
       {KeyOfChar('a'), KeyOfChar('b'), CtrlKey('y')}},
      {"a stray end marker is nothing", {{"\x1b[201~z", 0}}, {kZ}},
  };
  for (const TimedCase& c : cases) EXPECT_EQ(KeysOfPieces(c), c.keys) << c.what;
}

TEST(KeyParserTest, TerminalReplyStringsAreDroppedWhole) {
  // A string opener is also what Alt with that character sends, so the parser holds the bytes
  // until a terminator comes. If none does before the delay ends, they are given as typed keys.
  const TimedCase cases[] = {
      {"DCS with ST", {{"\x1bP1$r0m\x1b\\z", 0}}, {kZ}},
      {"OSC with BEL", {{"\x1b]11;rgb:0000/0000/0000\az", 0}}, {kZ}},
      {"OSC with ST", {{"\x1b]52;c;aGk=\x1b\\z", 0}}, {kZ}},
      {"APC", {{"\x1b_Gi=1;OK\x1b\\z", 0}}, {kZ}},
      {"PM", {{"\x1b^pm\x1b\\z", 0}}, {kZ}},
      {"SOS", {{"\x1bXsos\x1b\\z", 0}}, {kZ}},
      {"DCS in three reads", {{"\x1bP>|xterm", 0}, {"(390)", 10}, {"\x1b\\z", 20}}, {kZ}},
      {"Alt-P typed alone", {{"\x1bP", 0}}, {AltKey('P')}},
      {"Alt-X then keys, never ended", {{"\x1bXab", 0}}, {AltKey('X'), KeyOfChar('a'), KeyOfChar('b')}},
  };
  for (const TimedCase& c : cases) EXPECT_EQ(KeysOfPieces(c), c.keys) << c.what;
}

TEST(KeyParserTest, OnlyWellFormedUtf8IsACharacter) {
  const struct {
    // Decoded loosely, E0 80 8D would give 0x0D, an Enter nobody typed. Malformed bytes must give
    // no key at all.
    const char* what;
    std::string bytes;
  } cases[] = {
      {"overlong CR", "\xe0\x80\x8d"},        {"overlong ESC", "\xe0\x80\x9b"},
      {"overlong ^K", "\xf0\x80\x80\x8b"},   {"two-byte overlong CR", "\xc0\x8d"},
      {"surrogate", "\xed\xa0\x80"},          {"past U+10FFFF", "\xf4\x90\x80\x80"},
      {"lead F5", "\xf5\x80\x80\x80"},       {"lone continuation", "\x80\x8d"},
      {"cut short", "\xe2\x94"},
  };
  for (const auto& c : cases) {
    const std::vector<KeyWord> want = {kZ};
    // The expected keys are left empty because KeysOfPieces reads only the pieces.
    EXPECT_EQ(KeysOfPieces({c.what, {{c.bytes + "z", 0}}, {}}), want) << c.what;
  }
  // The largest forms still are characters.
  EXPECT_EQ(KeysOf("\xef\xbf\xbd" "z").back(), kZ);
}

TEST(KeyParserTest, TerminalsOwnFormsComeFirst) {
  KeyParser p;
  p.AddSequence("\x1b[[A", key::F1);   // the Linux console's F1
  p.AddSequence("\x1b[[E", key::F5);
  const std::vector<KeyWord> want = {key::F1, key::F5, key::Up};
  // Added forms do not displace the built-in ones: ESC [A still gives Up beside ESC [[A.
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
  // Zero is a valid setting and not a failed parse; text that is no number, and negative values,
  // fall back to 25.
  EXPECT_EQ(KeyParser::EscDelayFromEnv("0"), 0);
  EXPECT_EQ(KeyParser::EscDelayFromEnv("fast"), 25);
  EXPECT_EQ(KeyParser::EscDelayFromEnv("-5"), 25);
}

}  // namespace
}  // namespace gzt
