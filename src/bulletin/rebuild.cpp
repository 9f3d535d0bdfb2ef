#include "bulletin/rebuild.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "store/news_file.h"
#include "store/news_parse.h"
#include "bulletin/ansi_color.h"
#include "bulletin/utf8_copy.h"
#include "sys/centre.h"
#include "sys/file_writer.h"
#include "sys/program_exit.h"
#include "sys/replacement_file.h"
#include "sys/tab_stops.h"

namespace gzt {

namespace {

constexpr size_t kLineWidth = 73;
constexpr int kMarqueeBlocks = 79;
constexpr unsigned kBlocksPerPiece = 15;  // a row breaks when the counter exceeds this
constexpr char kBlock = '\xDB';  // █
const std::string kAsciiSideA = "\xDB \xDB";  // "█ █"
const std::string kAsciiSideB = " \xDB ";     // " █ "

// An output file that cannot be made, told in the program's own words.
RebuildResult CannotCreate(const std::string& name) {
  RebuildResult r;
  r.outcome = RebuildOutcome::CannotCreate;
  r.file = name;
  r.error = errno;
  r.reason = "ExistOnPath but other error";
  return r;
}

// Padding is copied from a line of blanks: a string's fill-resize goes the
// long way round for every one of the thousands of lines.
const std::string kBlanks(kLineWidth, ' ');

void JustifyInto(std::string& out, const std::string& line, bool centred) {
  if (line.size() >= kLineWidth) {
    out.assign(line, 0, centred ? std::string::npos : kLineWidth);
    return;
  }
  const size_t left = centred ? (kLineWidth - line.size()) / 2 : 1;
  out.assign(kBlanks, 0, left);
  out += line;
  out.append(kBlanks, 0, kLineWidth - out.size());
}

// Rows a message takes on the caller's screen in one file, counted as a BBS
// counts them: every line end, but a marquee row's continuation pieces go on
// in the row above and take none. An opening is 8 rows in every style (in
// Marquis two marquee rows and six lines), then the text lines, Marquis's
// filler, and the closing: one row (Marquis's ASCII file: two block lines and
// an empty one), after the last message the final closing (two rows, and in
// the ANSI file the reset line).
int MessageRows(bool marquis, bool ansiFile, size_t textLines, bool last) {
  const int filler = marquis && textLines % 2 == 0 ? 1 : 0;
  const int closing = last ? (ansiFile ? 3 : 2) : (marquis && !ansiFile ? 3 : 1);
  return 8 + static_cast<int>(textLines) + filler + closing;
}

// Page-fit: where a BBS that pauses every `length` rows stands on its page.
// The control codes between two messages (the Sysop's pause code) go only
// where the next message would not fit the rest of the page, and the page
// starts again there, their own lines counted on it; so a message is never
// cut by the BBS's own pause where it fits a page at all.
struct PageFit {
  int length = 0;  // 0: off, the codes go between every two messages
  int used = 0;    // rows shown since the last pause
  // Before a message of `rows` rows: whether the codes go here.
  bool CodesBefore(int rows, int codeRows) {
    if (length <= 0) return true;
    if (used + rows <= length) {
      used += rows;
      return false;
    }
    used = codeRows + rows;
    return true;
  }
};

// The state of one rebuild.
struct Builder {
  const StyleTemplate& tpl;
  const NewsConfig& config;
  bool centred;
  bool marquis;
  BulletinWriter& ansi;
  BulletinWriter& ascii;
  unsigned textLines = 0;
  unsigned blockCounter = 0;  // never above 15 between rows
  std::array<std::string, 32> rowBytes{};
  std::array<unsigned, 32> rowEndCounter{};
  std::string justified;  // the laid-out text line, its storage reused
  // What goes before and after a text line's 73 columns, for odd [0] and even
  // [1] lines, line end included: laid out once per rebuild.
  std::array<std::string, 2> ansiTextHead, ansiTextTail, asciiTextHead, asciiTextTail;

  void PrepareTextEdges() {
    for (int even = 0; even < 2; ++even) {
      const std::string& colour = tpl.ColorCodes[even ? kTextLine2Code : kTextLine1Code];
      const std::string& side = even ? tpl.MarqueeSideB : tpl.MarqueeSideA;
      const std::string& asciiSide = even ? kAsciiSideB : kAsciiSideA;
      ansiTextHead[even] = (marquis ? side : tpl.Ansi.TextLeft) + colour;
      ansiTextTail[even] = (marquis ? side : tpl.Ansi.TextRight) + kAnsiReset + "\r\n";
      asciiTextHead[even] = marquis ? asciiSide : tpl.Ascii.TextLeft;
      asciiTextTail[even] = (marquis ? asciiSide : tpl.Ascii.TextRight) + "\r\n";
    }
  }

  static void CodeLine(BulletinWriter& out, const std::string& code) {
    out.PutCode(code);
    out.EndLine();
  }
  void BothLines(const std::string& code) {
    CodeLine(ansi, code);
    CodeLine(ascii, code);
  }

  // A frame piece, message text (a date or a headline) laid out in it, and
  // another frame piece.
  void AnsiTextLine(const std::string& head, const std::string& text, const std::string& tail) {
    ansi.Put(head);
    ansi.PutText(text);
    ansi.Put(tail);
    ansi.Put(kAnsiReset);
    ansi.EndLine();
  }
  void AsciiTextLine(const std::string& head, const std::string& text, const std::string& tail) {
    ascii.Put(head);
    ascii.PutText(text);
    ascii.Put(tail);
    ascii.EndLine();
  }

  void AnsiLine(const std::string& a, const std::string& b = std::string(), const std::string& c = std::string(),
                const std::string& d = std::string()) {
    ansi.Put(a);
    ansi.Put(b);
    ansi.Put(c);
    ansi.Put(d);
    ansi.Put(kAnsiReset);
    ansi.EndLine();
  }

  void AsciiLine(const std::string& a, const std::string& b = std::string(), const std::string& c = std::string()) {
    ascii.Put(a);
    ascii.Put(b);
    ascii.Put(c);
    ascii.EndLine();
  }

  // 79 blocks; each file line holds at most 16 of them. A break ends the line
  // first and only then goes up one row and forward to the next block's
  // column: the cursor then always has the row being drawn above it (on the
  // bottom row the line end scrolls it up by one, on the top row it cannot be
  // lost), so the row shows unbroken wherever the listing starts. The pen is
  // reset before that line end: a terminal fills the row a line end scrolls
  // in with the current background, which would show outside the frame.
  void MarqueeRow(bool startInverse) {
    // A row's bytes depend only on how it starts and on the counter, so each
    // kind is laid out once per rebuild.
    const size_t kind = (startInverse ? 16 : 0) + blockCounter;
    if (rowBytes[kind].empty()) {
      std::string& row = rowBytes[kind];
      unsigned counter = blockCounter;
      for (int j = 1; j <= kMarqueeBlocks; ++j) {
        const bool inverse = (j % 2 == 1) == startInverse;
        row += inverse ? tpl.MarqueeInverse : tpl.MarqueeNormal;
        row += kBlock;
        if (++counter > kBlocksPerPiece) {
          row += std::string(kAnsiReset) + "\r\n\x1b[A\x1b[" + std::to_string(j) + "C";
          counter = 0;
        }
      }
      row += kAnsiReset;
      row += "\r\n";
      rowEndCounter[kind] = counter;
    }
    ansi.Put(rowBytes[kind]);
    blockCounter = rowEndCounter[kind];
  }

  void Opening(const std::string& stamp, const std::string& headline) {
    const FrameSet& a = tpl.Ansi;
    const FrameSet& s = tpl.Ascii;
    if (marquis) {
      blockCounter = 0;
      MarqueeRow(true);
      MarqueeRow(false);
    } else {
      AnsiLine(a.TopLine1);
      AnsiLine(a.TopLine2);
    }
    const std::string date = Centre(stamp, static_cast<int>(kLineWidth));
    const std::string head = Centre(headline, 41);
    AnsiLine(a.BbsLine);
    AnsiLine(a.SysopLine);
    AnsiTextLine(a.TextLeft + tpl.ColorCodes[kDateTimeCode], date, a.TextRight);
    AnsiLine(a.HeadTop);
    AnsiTextLine(a.HeadLeft, head, a.HeadRight);
    AnsiLine(a.HeadBottom);
    AsciiLine(s.TopLine1);
    AsciiLine(s.TopLine2);
    AsciiLine(s.BbsLine);
    AsciiLine(s.SysopLine);
    AsciiTextLine(s.TextLeft, date, s.TextRight);
    AsciiLine(s.HeadTop);
    AsciiTextLine(s.HeadLeft, head, s.HeadRight);
    AsciiLine(s.HeadBottom);
  }

  void TextLine(const std::string& line) {
    ++textLines;
    const size_t even = textLines % 2 == 0 ? 1 : 0;
    JustifyInto(justified, line, centred);
    ansi.Put(ansiTextHead[even]);
    ansi.PutText(justified);
    ansi.Put(ansiTextTail[even]);
    ascii.Put(asciiTextHead[even]);
    ascii.PutText(justified);
    ascii.Put(asciiTextTail[even]);
  }

  // A Marquis message ends on an odd-numbered side line.
  void Filler() {
    if (!marquis || textLines % 2 != 0) return;
    const std::string blanks(kLineWidth, ' ');
    AnsiLine(tpl.MarqueeSideA, tpl.ColorCodes[kTextLine1Code], blanks, tpl.MarqueeSideA);
    AsciiLine(kAsciiSideA, blanks, kAsciiSideA);
  }

  // The control codes go to each file where its page needs them.
  void Closing(bool ansiCodes = true, bool asciiCodes = true) {
    Filler();
    textLines = 0;
    if (marquis) {
      MarqueeRow(false);
      AsciiLine(tpl.Ascii.BottomLine1);
      AsciiLine(tpl.Ascii.BottomLine2);
      AsciiLine("");
    } else {
      AnsiLine(tpl.Ansi.BottomLine1);
      AsciiLine(tpl.Ascii.BottomLine1);
    }
    for (int i = 1; i <= 3; ++i) {
      if (config.controlCodes[i].empty()) continue;
      if (ansiCodes) CodeLine(ansi, config.controlCodes[i]);
      if (asciiCodes) CodeLine(ascii, config.controlCodes[i]);
    }
  }

  void FinalClosing() {
    Filler();
    if (marquis) {
      blockCounter = 0;
      MarqueeRow(false);
      blockCounter = 0;
      MarqueeRow(true);
    } else {
      AnsiLine(tpl.Ansi.BottomLine1);
      AnsiLine(tpl.Ansi.BottomLine2);
    }
    AsciiLine(tpl.Ascii.BottomLine1);
    AsciiLine(tpl.Ascii.BottomLine2);
    ansi.PutLine(kAnsiReset);
  }
};

}  // namespace

std::string JustifyLine(const std::string& line, bool centred) {
  std::string out;
  JustifyInto(out, line, centred);
  return out;
}

RebuildResult RebuildOutputFiles(StyleTemplate& tpl, const NewsConfig& config, bool centerText) {
  return RebuildOutputFiles(tpl, config, centerText, Utf8CopyNames{});
}

namespace {

// The writers below stop with a ProgramExit on a failed write; the
// temporaries are gone by the time it reaches RebuildOutputFiles, which
// returns it as the result.
RebuildResult Build(StyleTemplate& tpl, const NewsConfig& config, bool centerText, const Utf8CopyNames& copies) {
  const std::string ansiName = config.outputPath + config.ansiFileName;
  const std::string asciiName = config.outputPath + config.asciiFileName;
  BuildStyleTemplate(tpl, config);
  const std::string newsName = LocateNewsFile();
  ParsedNewsFile news;
  const NewsReadResult read = ReadNewsFile(newsName, news);
  if (read.outcome != NewsReadOutcome::Read) {
    ProgramExit stop{1,
                     {"ExistOnPath but other error", "FullName=" + newsName, "IoResult=" + std::to_string(read.error)}};
    if (!read.reason.empty()) stop.lines.push_back(read.reason);
    RebuildResult failed;
    failed.outcome = RebuildOutcome::IoFailure;
    failed.file = newsName;
    failed.error = read.error;
    failed.stop = stop;
    return failed;
  }
  RebuildResult result;
  if (news.preamble.empty() && news.messages.empty()) {
    result.outcome = RebuildOutcome::EmptyNewsFile;
    return result;
  }
  ReplacementFile ansi, ascii;
  if (!ansi.Create(ansiName)) return CannotCreate(ansiName);
  if (!ascii.Create(asciiName)) return CannotCreate(asciiName);
  // The copies go with the bulletins through the same pass; one that cannot
  // be made is left out and reported, the bulletins are written all the same.
  ReplacementFile ansiCopy, asciiCopy;
  bool withCopies = !copies.ansiName.empty();
  for (auto [file, copyName] : {std::pair{&ansiCopy, &copies.ansiName}, std::pair{&asciiCopy, &copies.asciiName}}) {
    if (!withCopies || file->Create(*copyName)) continue;
    withCopies = false;
    result.file = *copyName;
    result.error = errno;
  }
  BulletinWriter ansiOut(ansi.out, withCopies ? &ansiCopy.out : nullptr);
  BulletinWriter asciiOut(ascii.out, withCopies ? &asciiCopy.out : nullptr);

  Builder b{tpl, config, centerText, config.style == kMarquis, ansiOut, asciiOut, 0, 0, {}, {}, {}, {}, {}, {}, {}};
  b.PrepareTextEdges();
  std::string line;
  // A tab stored in the news file would put every terminal's tab stop into
  // the frame: it is laid out as blanks before the cut.
  auto text = [&](const std::string& l) {
    line = l;
    ExpandTabs(line);
    if (line.size() > kLineWidth) line.resize(kLineWidth);
    b.TextLine(line);
  };
  for (const std::string& l : news.preamble) text(l);
  int codeRows = 0;
  for (int i = 1; i <= 3; ++i) codeRows += config.controlCodes[i].empty() ? 0 : 1;
  PageFit ansiPage{config.pageLength}, asciiPage{config.pageLength};
  bool first = true;
  for (size_t k = 0; k < news.messages.size(); ++k) {
    const ParsedMessage& m = news.messages[k];
    const bool last = k + 1 == news.messages.size();
    const int ansiRows = MessageRows(b.marquis, true, m.lines.size(), last);
    const int asciiRows = MessageRows(b.marquis, false, m.lines.size(), last);
    if (first) {
      if (!config.controlCodes[0].empty()) b.BothLines(config.controlCodes[0]);
      // Lines ahead of the first marker belong to no message; the first
      // message still counts its own lines from one.
      b.textLines = 0;
      const int above = static_cast<int>(news.preamble.size()) + (config.controlCodes[0].empty() ? 0 : 1);
      ansiPage.used = above + ansiRows;
      asciiPage.used = above + asciiRows;
    } else {
      const bool ansiCodes = ansiPage.CodesBefore(ansiRows, codeRows);
      b.Closing(ansiCodes, asciiPage.CodesBefore(asciiRows, codeRows));
    }
    first = false;
    std::string stamp = m.stamp;
    std::string headline = m.headline;
    ExpandTabs(stamp);
    ExpandTabs(headline);
    b.Opening(stamp, headline);
    for (const std::string& l : m.lines) text(l);
  }
  b.FinalClosing();
  ansi.Close();
  ascii.Close();
  if (withCopies) {
    ansiCopy.Close();
    asciiCopy.Close();
  }
  ReplacementFile::CommitTogether({&ansi, &ascii});
  if (withCopies) ReplacementFile::CommitTogether({&ansiCopy, &asciiCopy});
  result.messages = static_cast<int>(news.messages.size());
  result.outcome = withCopies || copies.ansiName.empty() ? RebuildOutcome::Built : RebuildOutcome::BuiltWithoutCopies;
  return result;
}

}  // namespace

RebuildResult RebuildOutputFiles(StyleTemplate& tpl, const NewsConfig& config, bool centerText,
                                 const Utf8CopyNames& copies) {
  try {
    return Build(tpl, config, centerText, copies);
  } catch (const ProgramExit& e) {
    RebuildResult result;
    result.outcome = RebuildOutcome::IoFailure;
    result.error = e.code;
    result.stop = e;
    return result;
  }
}

}  // namespace gzt
