// Every key string of the terminfo entries of the terminals the program is
// used in is one key: read with the parser as the terminal backend sets it
// up for that terminal, each gives exactly one key word, and a key typed after
// it is that key.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "term/key_parser.h"
#include "term/terminfo_terminal.h"

namespace gzt {
namespace {

struct KeyCap {
  std::string name;
  std::string bytes;
};

// A string capability's value as infocmp writes it, decoded.
std::string Decode(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c == '^' && i + 1 < v.size()) {
      const char n = v[++i];
      out += n == '?' ? '\x7f' : static_cast<char>(n & 0x1f);
    } else if (c == '\\' && i + 1 < v.size()) {
      const char n = v[++i];
      switch (n) {
        case 'E': case 'e': out += '\x1b'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 's': out += ' '; break;
        case 'l': out += '\n'; break;
        default:
          if (n >= '0' && n <= '7') {
            int code = 0, digits = 0;
            for (--i; digits < 3 && i + 1 < v.size() && v[i + 1] >= '0' && v[i + 1] <= '7'; ++digits)
              code = code * 8 + (v[++i] - '0');
            out += code == 0 ? '\x80' : static_cast<char>(code);  // \0 stands for NUL as 0200
          } else {
            out += n;
          }
      }
    } else {
      out += c;
    }
  }
  return out;
}

// The key strings of the entry (standard and extended ones), or none when
// infocmp does not know it.
std::vector<KeyCap> KeyCapsOf(const std::string& term) {
  std::vector<KeyCap> caps;
  const std::string cmd = "infocmp -1 -x -q " + term + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(cmd.c_str(), "r"), ::pclose);
  if (!p) return caps;
  char line[4096];
  while (std::fgets(line, sizeof line, p.get())) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == ',')) l.pop_back();
    const size_t start = l.find_first_not_of(" \t");
    if (start == std::string::npos || l[start] != 'k') continue;
    const size_t eq = l.find('=', start);
    if (eq == std::string::npos) continue;
    caps.push_back({l.substr(start, eq - start), Decode(l.substr(eq + 1))});
  }
  return caps;
}

// Not keys: the mouse report's start and the focus reports.
bool IsKey(const std::string& name) { return name != "kmous" && name != "kxIN" && name != "kxOUT"; }

TEST(TerminfoKeysTest, EveryKeyStringOfTheCommonTerminalsIsOneKey) {
  const KeyWord kZ = KeyOfChar('z');
  int checked = 0;
  for (const char* term : {"xterm", "xterm-256color", "tmux", "tmux-256color", "screen", "linux", "rxvt",
                           "rxvt-unicode"}) {
    const std::vector<KeyCap> caps = KeyCapsOf(term);
    ASSERT_FALSE(caps.empty()) << term << ": no terminfo entry (Debian: ncurses-base, ncurses-term)";
    KeyParser parser(25);
    ASSERT_TRUE(TerminfoTerminal::AddKeysOf(term, &parser)) << term;
    for (const KeyCap& cap : caps) {
      if (!IsKey(cap.name)) continue;
      KeyParser p = parser;
      p.Feed(cap.bytes + "z", 1000);
      std::vector<KeyWord> keys;
      KeyWord k;
      while (p.Next(1000, &k)) keys.push_back(k);
      while (p.Next(2000, &k)) keys.push_back(k);
      EXPECT_TRUE(keys.size() == 2 && keys[0] != 0 && keys[1] == kZ)
          << term << " " << cap.name << ": " << keys.size() << " keys";
      ++checked;
    }
  }
  EXPECT_GT(checked, 400);
}

TEST(TerminfoKeysTest, KeypadCornersAreTheKeysTheirEntryNames) {
  const struct {
    const char* cap;
    KeyWord key;
  } corners[] = {{"ka1", key::Home}, {"ka3", key::PgUp}, {"kc1", key::End}, {"kc3", key::PgDn}};
  for (const char* term : {"xterm", "rxvt", "rxvt-unicode"}) {
    KeyParser parser(25);
    ASSERT_TRUE(TerminfoTerminal::AddKeysOf(term, &parser)) << term;
    const std::vector<KeyCap> caps = KeyCapsOf(term);
    for (const auto& c : corners) {
      for (const KeyCap& cap : caps) {
        if (cap.name != c.cap) continue;
        KeyParser p = parser;
        p.Feed(cap.bytes, 1000);
        KeyWord k = 0;
        EXPECT_TRUE(p.Next(1000, &k)) << term << " " << c.cap;
        EXPECT_EQ(k, c.key) << term << " " << c.cap;
      }
    }
  }
  // Without a terminfo entry naming them, the application keypad types its characters.
  KeyParser plain(25);
  plain.Feed("\x1bOw", 0);
  KeyWord k = 0;
  ASSERT_TRUE(plain.Next(0, &k));
  EXPECT_EQ(k, KeyOfChar('7'));
}

}  // namespace
}  // namespace gzt
