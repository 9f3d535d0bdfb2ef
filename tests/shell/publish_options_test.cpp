// The publishing options: the UTF-8 copies, the web page, the feed.
#include <gtest/gtest.h>

#include <vector>

#include "shell/command_line.h"

namespace gzt {
namespace {

// Builds the argument array as main would get it: program name first, null pointer last, and a
// count that leaves the null out. For --html news.html the vector has four entries and the count
// is 3. The vector is taken by value, so the caller's case keeps its own arguments for the trace.
CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "gazetron");
  args.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(args.size()) - 1, args.data());
}

// Long options may be shortened while the start fits one option: --ht stands for --html, but --utf
// fits three and is refused. The full --utf8 is taken as itself although two longer names begin
// with it.
TEST(PublishOptions, EachParsesToItsFileOrOneLineOfWhyNot) {
  // A case with an error text expects a usage error, and its remaining fields are mere fillers. In
  // a job, naming a UTF-8 file turns utf8 on by itself, as in the second case, while plain --utf8
  // leaves both file names empty. The page and the feed can be asked for without --rebuild; the
  // UTF-8 copies cannot.
  struct Case {
    std::vector<const char*> args;
    std::string error;  // empty: a job
    bool utf8;
    std::string utf8Ansi, utf8Ascii, html, atom, site;
  } cases[] = {
      {{"--rebuild", "left", "--utf8"}, "", true, "", "", "", "", ""},
      {{"-rc", "--utf8-ansi", "a.txt"}, "", true, "a.txt", "", "", "", ""},
      {{"-rc", "--utf8-ascii=b.txt", "--utf8"}, "", true, "", "b.txt", "", "", ""},
      {{"--html", "news.html"}, "", false, "", "", "news.html", "", ""},
      {{"--ht=news.html", "--at", "feed.xml"}, "", false, "", "", "news.html", "feed.xml", ""},
      {{"--atom", "f.xml", "--site-url", "https://bbs.example.org/"}, "", false, "", "", "", "f.xml",
       "https://bbs.example.org/"},
      {{"--atom", "f.xml", "--si=http://bbs.example.org/news?x=1#top"}, "", false, "", "", "", "f.xml",
       "http://bbs.example.org/news?x=1#top"},
      {{"-r", "left", "--utf8", "--png", "p.png", "--html", "h", "--atom", "a"}, "", true, "", "", "h", "a", ""},
      {{"--utf8"}, "--utf8 needs --rebuild: the copies are written with the bulletins", false, "", "", "", "", ""},
      {{"--html", "h", "--utf8-ansi", "a"}, "--utf8 needs --rebuild: the copies are written with the bulletins",
       false, "", "", "", "", ""},
      {{"-rc", "--utf8", "--utf8"}, "--utf8 given twice", false, "", "", "", "", ""},
      {{"--html", "a", "--html", "b"}, "--html given twice", false, "", "", "", "", ""},
      {{"--atom="}, "--atom needs a file name", false, "", "", "", "", ""},
      {{"--utf8-ansi="}, "--utf8-ansi needs a file name", false, "", "", "", "", ""},
      {{"--html"}, "option '--html' requires an argument", false, "", "", "", "", ""},
      {{"--utf8=x"}, "option '--utf8' doesn't allow an argument", false, "", "", "", "", ""},
      {{"-rc", "--utf", "x"}, "option '--utf' is ambiguous: --utf8, --utf8-ansi, --utf8-ascii", false, "", "", "", "",
       ""},
      {{"--site-url", "https://x.org"}, "--site-url is for --atom", false, "", "", "", "", ""},
      {{"--atom", "a", "--site-url="}, "--site-url needs an address", false, "", "", "", "", ""},
      {{"--atom", "a", "--site-url", "ftp://x.org/"},
       "--site-url takes an http:// or https:// address, not 'ftp://x.org/'", false, "", "", "", "", ""},
      {{"--atom", "a", "--site-url", "https://"}, "--site-url takes an http:// or https:// address, not 'https://'",
       false, "", "", "", "", ""},
      {{"--atom", "a", "--site-url", "https://x.org/a b"},
       "--site-url takes an http:// or https:// address, not 'https://x.org/a b'", false, "", "", "", "", ""},
      {{"--atom", "a", "--site-url", "https://x.org/\x1b[2J"},
       "--site-url takes an http:// or https:// address, not 'https://x.org/\x1b[2J'", false, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Puts the command line together again, so that a failure names the arguments that caused it
    // rather than a place in the table.
    for (const char* a : c.args) shown += std::string(" ") + a;
    SCOPED_TRACE("gazetron" + shown);
    const CommandLine cl = Parse(c.args);
    EXPECT_EQ(cl.error, c.error);
    EXPECT_EQ(cl.mode, c.error.empty() ? RunMode::Batch : RunMode::UsageError);
    // After an error the option fields are not part of what is promised, so they are not compared.
    if (!c.error.empty()) continue;
    EXPECT_EQ(cl.utf8, c.utf8);
    EXPECT_EQ(cl.utf8AnsiFile, c.utf8Ansi);
    EXPECT_EQ(cl.utf8AsciiFile, c.utf8Ascii);
    EXPECT_EQ(cl.htmlFile, c.html);
    EXPECT_EQ(cl.atomFile, c.atom);
    EXPECT_EQ(cl.siteUrl, c.site);
  }
}

}  // namespace
}  // namespace gzt
