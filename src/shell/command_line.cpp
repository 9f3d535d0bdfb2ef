/*
 * Turns the program's arguments into a CommandLine value that tells the caller what to run or
 * print. The parse loop fills the fields option by option and ends at the first mistake; rules
 * that tie options together wait until after the loop, since options may come in any order.
 * Nothing is printed or started here: errors, help and version come back as text, and entering the
 * directories is a separate call. The parse works through getopt_long's global variables, so two
 * parses must not run at once.
 */
#include "shell/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "config/page_length.h"

namespace gzt {

namespace {

// Long-only options: values beyond any character.
enum : int { kUtf8 = 256, kUtf8Ansi, kUtf8Ascii, kHtml, kAtom, kSiteUrl };

// Where an option has a short form, its letter is the value, so one case in the parser serves both
// spellings. The entry of nulls ends the table for getopt_long and for the loops below.
constexpr option kLongOptions[] = {
    {"rebuild", required_argument, nullptr, 'r'},
    {"png", required_argument, nullptr, 'p'},
    {"fit-pages", required_argument, nullptr, 'f'},
    {"utf8", no_argument, nullptr, kUtf8},
    {"utf8-ansi", required_argument, nullptr, kUtf8Ansi},
    {"utf8-ascii", required_argument, nullptr, kUtf8Ascii},
    {"html", required_argument, nullptr, kHtml},
    {"atom", required_argument, nullptr, kAtom},
    {"site-url", required_argument, nullptr, kSiteUrl},
    {"directory", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// '+': options first, the first other word ends them (nothing is permuted);
// ':': a missing argument is told apart from an unknown option.
constexpr char kShortOptions[] = "+:r:p:f:C:hV";

// The full name of the long option an argument like "--reb=x" stands for
// (any unambiguous prefix does, as getopt_long takes it), or what was typed.
std::string LongName(const std::string& word) {
  // In "--reb=x" the '=' is at 5, so three characters from 2 on give "reb". Without '=' the count
  // is far past the end and substr takes the rest. The word must have at least two characters,
  // which OptionError ensures by its test for "--".
  const std::string typed = word.substr(2, word.find('=') - 2);
  // The first match wins, so an option must stand in the table before longer ones that begin with
  // its name: "utf8" is met before "utf8-ansi".
  for (const option* o = kLongOptions; o->name; ++o)
    if (!typed.empty() && std::strncmp(o->name, typed.c_str(), typed.size()) == 0) return o->name;
  return typed;
}

// The one-line reason for a getopt_long error on the word being parsed.
std::string OptionError(int result, const std::string& word, int shortOption) {
  // A word such as "-xr" may hold several short options, so for those the message quotes the one
  // letter and not the word.
  const bool isLong = word.rfind("--", 0) == 0;
  const std::string shortText(1, static_cast<char>(shortOption));
  if (result == ':')
    return isLong ? "option '--" + LongName(word) + "' requires an argument"
                  : "option requires an argument -- '" + shortText + "'";
  // getopt_long leaves 0 in optopt for a long option it cannot settle on, whether unknown or
  // ambiguous. The matches are collected again here to tell the two apart.
  if (isLong && shortOption == 0) {
    // A prefix of several options (--utf for --utf8 and --utf8-ansi ...).
    const std::string typed = word.substr(2, word.find('=') - 2);
    std::string matches;
    for (const option* o = kLongOptions; o->name; ++o)
      if (!typed.empty() && std::strncmp(o->name, typed.c_str(), typed.size()) == 0)
        matches += std::string(matches.empty() ? "" : ", ") + "--" + o->name;
    // A comma enters the list only with a second name, so it stands for "more than one": "--h"
    // gives "--html, --help".
    if (matches.find(',') != std::string::npos) return "option '--" + typed + "' is ambiguous: " + matches;
  }
  // A value other than 0 belongs to a known option that was given an argument it does not take, as
  // in "--help=x".
  if (isLong)
    return shortOption != 0 ? "option '--" + LongName(word) + "' doesn't allow an argument"
                            : "unrecognized option '" + word.substr(0, word.find('=')) + "'";
  return "invalid option -- '" + shortText + "'";
}

// "center" and "left", or a prefix of one of them.
bool Justification(const std::string& value, bool* center) {
  // An empty value is a prefix of every word and would count as "center", so it is refused first.
  // When the function returns false, *center is left as it was.
  if (value.empty()) return false;
  // Looking for the value at position 0 only makes this a prefix test: "c" and "cent" pass,
  // "centered" does not, being longer than the word itself.
  if (std::string("center").rfind(value, 0) == 0) *center = true;
  else if (std::string("left").rfind(value, 0) == 0) *center = false;
  else return false;
  return true;
}

// An absolute http or https address, one word of printable ASCII: it is
// written into the feed as its links and ids.
bool SiteUrl(const std::string& url) {
  // The prefixes are 8 and 7 characters long, and what follows them is kept. Another scheme, or
  // one in capitals, leaves the host empty and is refused below.
  const std::string host = url.rfind("https://", 0) == 0 ? url.substr(8)
                           : url.rfind("http://", 0) == 0 ? url.substr(7)
                                                          : std::string();
  if (host.empty() || host[0] == '/') return false;
  // What passes is 0x21 to 0x7E, so a space, a control byte or a byte of a UTF-8 letter refuses
  // the whole address.
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F) return false;
  return true;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  // Returns a copy of cl holding what was parsed so far. Callers return it at once, so one run
  // tells one mistake.
  auto fail = [&cl](const std::string& why) {
    cl.mode = RunMode::UsageError;
    cl.error = why;
    return cl;
  };
  // getopt_long wants writable words; it keeps its state in globals, reset
  // here (optind 0 starts it afresh) so the parse can run more than once.
  std::vector<std::string> words(argv, argv + argc);
  // These pointers lead into the strings of words, which must therefore not grow or change while
  // the parse runs. The null at the end closes the list as in argv.
  std::vector<char*> args;
  for (auto& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  optind = 0;
  // Keeps getopt_long from printing messages of its own; OptionError words them instead.
  opterr = 0;
  bool utf8Given = false;
  for (;;) {
    // Taken before the call, because getopt_long may move optind past the word that an error
    // message has to quote. Before the first call optind is still 0, while parsing begins at word
    // 1.
    const int at = optind == 0 ? 1 : optind;  // the word being parsed
    const int c = getopt_long(argc, args.data(), kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'h':
        // Help and version end the parse at once: "--help --bogus" shows the help, while "--bogus
        // --help" is a usage error.
        cl.mode = RunMode::Help;
        return cl;
      case 'V':
        cl.mode = RunMode::Version;
        return cl;
      case 'r': {
        bool center = false;
        if (!Justification(optarg, &center))
          return fail("--rebuild takes center or left, not '" + std::string(optarg) + "'");
        // A second --rebuild is refused even when it repeats the same value, so neither silently
        // wins.
        if (cl.rebuild) return fail("--rebuild given twice");
        cl.rebuild = true;
        cl.center = center;
        break;
      }
      case 'p':
        // An empty pngFile means "not given", both in the next test and in RunBatch, so an empty
        // name cannot be accepted.
        if (*optarg == '\0') return fail("--png needs a file name");
        if (!cl.pngFile.empty()) return fail("--png given twice");
        cl.pngFile = optarg;
        break;
      case 'f': {
        const std::optional<int> rows = ParsePageLength(optarg);
        // An empty argument is refused whatever ParsePageLength makes of it.
        if (!rows || *optarg == '\0')
          return fail("--fit-pages takes a number of rows up to " + std::to_string(kPageLengthMax) + ", not '" +
                      std::string(optarg) + "'");
        // A length of 0 counts as given, since only a negative one means the option is absent.
        if (cl.pageLength >= 0) return fail("--fit-pages given twice");
        cl.pageLength = *rows;
        break;
      }
      case kUtf8:
        if (utf8Given) return fail("--utf8 given twice");
        // cl.utf8 alone cannot show a repeat, because --utf8-ansi and --utf8-ascii set it too:
        // "--utf8-ansi a --utf8" is allowed.
        utf8Given = cl.utf8 = true;
        break;
      case kUtf8Ansi:
      case kUtf8Ascii:
      case kHtml:
      case kAtom:
      case kSiteUrl: {
        // Each a value once; the same table gives the option's name.
        static const struct {
          int option;
          const char* name;
          const char* value;
          // A pointer to member names the field to fill, so one loop serves all five options. A
          // further option of this kind needs a row here, a case label above and an entry in
          // kLongOptions.
          std::string CommandLine::*field;
        } kValues[] = {
            {kUtf8Ansi, "--utf8-ansi", "a file name", &CommandLine::utf8AnsiFile},
            {kUtf8Ascii, "--utf8-ascii", "a file name", &CommandLine::utf8AsciiFile},
            {kHtml, "--html", "a file name", &CommandLine::htmlFile},
            {kAtom, "--atom", "a file name", &CommandLine::atomFile},
            {kSiteUrl, "--site-url", "an address", &CommandLine::siteUrl},
        };
        for (const auto& v : kValues) {
          if (v.option != c) continue;
          std::string& field = cl.*v.field;
          // As with --png, an empty field stands for an option not given, so an empty value is
          // refused before the test for a repeat.
          if (*optarg == '\0') return fail(std::string(v.name) + " needs " + v.value);
          if (!field.empty()) return fail(std::string(v.name) + " given twice");
          field = optarg;
        }
        // Naming one copy asks for both: with --utf8-ansi alone, the ASCII copy is written under
        // its default name. It also brings in the need for --rebuild checked after the loop.
        if (c == kUtf8Ansi || c == kUtf8Ascii) cl.utf8 = true;
        if (c == kSiteUrl && !SiteUrl(cl.siteUrl))
          return fail("--site-url takes an http:// or https:// address, not '" + cl.siteUrl + "'");
        break;
      }
      case 'C':
        // An empty name (a cron line's unset variable) would silently mean
        // the current directory: refused.
        if (*optarg == '\0') return fail("--directory needs a directory name");
        // May be given several times; the order is kept because EnterDirectories takes each from
        // the one before.
        cl.directories.emplace_back(optarg);
        break;
      default:
        // Both '?' and ':' arrive here, and OptionError tells them apart by c. The test of at
        // keeps the index inside words.
        return fail(OptionError(c, at < argc ? words[static_cast<size_t>(at)] : "", optopt));
    }
  }
  // With '+' in the short options, optind stops at the first word that is not an option. No such
  // word has a meaning here.
  if (optind < argc) return fail("unexpected argument '" + words[static_cast<size_t>(optind)] + "'");
  if (cl.pageLength >= 0 && !cl.rebuild) return fail("--fit-pages goes with --rebuild");
  // cl.utf8 may come from a named copy as well, so "--utf8-ansi FILE" without --rebuild also ends
  // here.
  if (cl.utf8 && !cl.rebuild) return fail("--utf8 needs --rebuild: the copies are written with the bulletins");
  if (!cl.siteUrl.empty() && cl.atomFile.empty()) return fail("--site-url is for --atom");
  // With none of the four outputs asked for, as with -C alone, the mode keeps the value
  // CommandLine starts with.
  if (cl.rebuild || !cl.pngFile.empty() || !cl.htmlFile.empty() || !cl.atomFile.empty()) cl.mode = RunMode::Batch;
  return cl;
}

// Must run before files are looked for, since relative names follow the working directory. "-C
// /bbs -C news" ends in /bbs/news. When a later directory fails, the earlier changes stay in
// effect and the caller gets false with the reason.
bool EnterDirectories(const CommandLine& cl, std::string* why) {
  for (const std::string& d : cl.directories) {
    if (::chdir(d.c_str()) != 0) {
      *why = "cannot change to directory '" + d + "': " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// Ends in a newline, unlike the reasons in CommandLine::error, which whoever prints them has to
// end.
std::string TryHelpText() { return "Try 'gazetron --help' for more information.\n"; }

// Option names, default names and exit codes are typed out here and not taken from kLongOptions or
// the kExit constants, so a change there has to be made in this text as well.
std::string UsageText() {
  return "Usage: gazetron [-C DIR]                 the full-screen program\n"
         "       gazetron [-C DIR] --rebuild center|left [--fit-pages ROWS] [--utf8]\n"
         "                [--png FILE] [--html FILE] [--atom FILE [--site-url URL]]\n"
         "       gazetron [-C DIR] [--png FILE] [--html FILE]\n"
         "                [--atom FILE [--site-url URL]]\n"
         "       gazetron --help | --version\n"
         "\n"
         "  -C, --directory DIR        work in DIR, as if started there (several: each\n"
         "                             from the one before)\n"
         "  -r, --rebuild center|left  write both bulletin files from GZT.DAT and gzt.cnf,\n"
         "                             message text centred or left-justified; needs no\n"
         "                             terminal\n"
         "  -f, --fit-pages ROWS       with --rebuild: the rows the BBS shows between\n"
         "                             pauses; control codes 1-3 go only where the next\n"
         "                             message would not fit the page (0: between every\n"
         "                             two, as without it); instead of gzt.cnf's\n"
         "  -p, --png FILE             render the ANSI bulletin to a PNG picture (after\n"
         "                             the rebuild, when both are given)\n"
         "      --utf8                 with --rebuild: UTF-8 copies of both bulletins too,\n"
         "                             named as they are with .utf8 appended\n"
         "      --utf8-ansi FILE       the ANSI bulletin's UTF-8 copy under this name\n"
         "      --utf8-ascii FILE      the ASCII bulletin's UTF-8 copy under this name\n"
         "      --html FILE            the ANSI bulletin as one self-contained web page\n"
         "      --atom FILE            the messages as an Atom news feed\n"
         "      --site-url URL         the web site (http or https) for the feed's links\n"
         "                             and ids\n"
         "  -h, --help                 show this help\n"
         "  -V, --version              show the version\n"
         "Long options may be shortened (--reb for --rebuild), and so may center and\n"
         "left (--reb=c). Each file is written whole or not at all.\n"
         "\n"
         "Files, in the working directory; gzt.cnf and GZT.DAT are also looked for in\n"
         "the program's directory and along PATH. The full-screen program creates the\n"
         "first two when it finds none, and says so on its first screen; the jobs\n"
         "create neither.\n"
         "  gzt.cnf           the configuration, written at Exit\n"
         "  GZT.DAT           the news messages (three samples in a new one)\n"
         "  GZT.ANS, GZT.ASC  the bulletins, in the output path set in Setup\n"
         "  GZT.$$$           the journal of a change of GZT.DAT (GZT.$$$.old: one\n"
         "                    set aside); GZT{E}.*, GZT.MSG.*: the text in the editor\n"
         "  GZT.ANS.utf8, GZT.ASC.utf8  the bulletins' UTF-8 copies (--utf8)\n"
         "  FILE              the picture, page or feed --png, --html, --atom name\n"
         "  NAME.XXXXXX       a file being written, renamed over NAME when complete\n"
         "\n"
         "Environment:\n"
         "  PATH              where gzt.cnf and GZT.DAT are looked for\n"
         "  TERM              the terminal (its terminfo entry)\n"
         "  ESCDELAY          milliseconds before a lone Esc counts (default 25)\n"
         "  LC_ALL, LC_CTYPE, LANG  a UTF-8 locale shows code page 437 as Unicode;\n"
         "                    others get the terminal's line drawing\n"
         "\n"
         "Exit status:\n"
         "  0    done\n"
         "  1    the full-screen program could not start (no terminal, an unusable\n"
         "       terminal) or stopped on a file it cannot create or open\n"
         "  64   bad usage\n"
         "  65   GZT.DAT holds no messages: nothing to rebuild\n"
         "  66   gzt.cnf, GZT.DAT or the ANSI bulletin (for --png, --html) is missing\n"
         "       or cannot be read, or the directory of -C cannot be entered\n"
         "  69   no picture or feed made: libansilove or libxml2 is not installed (a\n"
         "       rebuild asked for with it is done)\n"
         "  70   internal error\n"
         "  73   a bulletin file or the picture cannot be written\n"
         "  75   busy: another Gazetron is changing GZT.DAT\n"
         "  78   a value of gzt.cnf cannot be used (the message names its line)\n"
         "  80   the web page cannot be written\n"
         "  81   the news feed cannot be written\n"
         "  82   the UTF-8 copies cannot be written (the bulletins are)\n"
         "  128+N  the full-screen program ended by signal N (hang-up, SIGTERM),\n"
         "       as Exit does\n"
         "  other  the full-screen program stopped on an I/O error: the system's\n"
         "       error number (errno), named on its last line\n"
         "When several files are asked for, each is made even when another one\n"
         "fails (none after a failed rebuild); the first failure gives the status.\n";
}

// Starting with a std::string makes the first + join text, which two plain C strings cannot do.
std::string VersionText() {
  return std::string("gazetron ") + GAZETRON_VERSION +
         "\n"
         "Copyright (c) 2026 the Gazetron authors\n"
         "License MIT: free to use, copy, change and share, with no warranty.\n";
}

}  // namespace gzt
