// Page-fit: a BBS that pauses every N rows, and at the Sysop's pause code,
// shows each bulletin; with the page length set to N, no message that fits a
// page is cut by the BBS's own pause, and the pause code stands only where
// the next message would not fit the rest of the page.
#include <algorithm>
#include <ostream>

#include "bulletin/rebuild.h"
#include "support/fixture_config.h"
#include "support/fixture_text.h"
#include "support/test_env.h"

namespace gzt {
namespace {

using test::ReadFile;
using test::SplitCrLf;

const std::string kMarker = "\xFE\xFD\xFE\xFD";
const std::string kPause = "@PAUSE@";

std::string Stamp(size_t k) { return "Message " + std::to_string(1000 + k); }

// Text lines of message k: 0 to 8, and one message longer than any page.
size_t TextLinesOf(size_t k) { return k == 20 ? 30 : (k * 7 + 3) % 9; }

std::string NewsFile(size_t messages) {
  std::string news;
  for (size_t k = 0; k < messages; ++k) {
    news += kMarker + "\r\n" + Stamp(k) + "\r\nHeadline " + std::to_string(k) + "\r\n";
    for (size_t i = 0; i < TextLinesOf(k); ++i) news += "line " + std::to_string(i) + "\r\n";
  }
  return news;
}

// The rows a caller's screen shows, one per line end: a marquee row's
// continuation pieces (ESC [A ESC [n C ...) go on in the row above.
std::vector<std::string> Rows(const std::string& file) {
  std::vector<std::string> rows;
  for (const std::string& l : SplitCrLf(file))
    if (l.compare(0, 3, "\x1b[A") != 0 || rows.empty()) rows.push_back(l);
  return rows;
}

struct Extent {
  size_t first, last;  // rows of one message, its closing included
};

// Each message from its opening's first row (four above its date line) to
// the row before the next one's, without the control code lines there.
std::vector<Extent> Messages(const std::vector<std::string>& rows, size_t count, const NewsConfig& c) {
  std::vector<size_t> dates;
  for (size_t k = 0; k < count; ++k)
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r].find(Stamp(k)) != std::string::npos) {
        dates.push_back(r);
        break;
      }
  EXPECT_EQ(dates.size(), count);
  auto isCode = [&](const std::string& row) {
    for (int i = 1; i <= 3; ++i)
      if (!c.controlCodes[i].empty() && row == c.controlCodes[i]) return true;
    return false;
  };
  std::vector<Extent> out;
  for (size_t k = 0; k < dates.size(); ++k) {
    size_t last = k + 1 < dates.size() ? dates[k + 1] - 4 - 1 : rows.size() - 1;
    while (isCode(rows[last])) --last;
    out.push_back({dates[k] - 4, last});
  }
  return out;
}

// The BBS: it shows rows, pauses by itself before a row when `length` rows
// have been shown since the last pause, and pauses at the pause code. With a
// prompt line, the pause code's line stays on the screen as a row of the new
// page; without, it takes no row. Returns before which rows it paused by
// itself, and how many rows each pause code found on its page.
struct Paging {
  std::vector<bool> autoPauseBefore;
  std::vector<int> rowsBeforePauseCode;
};

Paging Page(const std::vector<std::string>& rows, int length, bool promptLine) {
  Paging p;
  p.autoPauseBefore.assign(rows.size(), false);
  int shown = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r] == kPause) {
      p.rowsBeforePauseCode.push_back(shown);
      shown = promptLine ? 1 : 0;
      continue;
    }
    if (shown == length) {
      p.autoPauseBefore[r] = true;
      shown = 0;
    }
    ++shown;
  }
  return p;
}

// Messages cut by the BBS's own pause, of those that fit a page.
int CutsOfFitting(const Paging& p, const std::vector<Extent>& messages, int length, int codeRowsOnNewPage,
                  int rowsAboveFirst) {
  int cuts = 0;
  for (size_t k = 0; k < messages.size(); ++k) {
    const int rows = static_cast<int>(messages[k].last - messages[k].first + 1);
    if (rows + (k == 0 ? rowsAboveFirst : codeRowsOnNewPage) > length) continue;
    for (size_t r = messages[k].first + 1; r <= messages[k].last; ++r)
      if (p.autoPauseBefore[r]) {
        ++cuts;
        break;
      }
  }
  return cuts;
}

struct PageCase {
  uint8_t style;
  const char* name;
  std::array<std::string, 4> codes;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name << (c.codes[0].empty() ? "" : " with more codes"); }

class PageFitTest : public test::KitTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageFitTest, NoMessageThatFitsIsCutAndPausesStandOnlyWhereNeeded) {
  const PageCase& pc = GetParam();
  int cutsWithout = 0;
  for (size_t count = 1; count <= 55; ++count) {
    test::WriteFile("GZT.DAT", NewsFile(count));
    for (int length : {22, 23, 24}) {
      NewsConfig c = test::FixtureConfig("", pc.style);
      c.controlCodes = pc.codes;
      c.pageLength = length;
      StyleTemplate tpl;
      RebuildOutputFiles(tpl, c, count % 2 == 0);
      // The code lines between two messages, and those of them after the
      // pause code (rows of the new page).
      int codeRows = 0, afterPause = 0;
      bool pauseSeen = false;
      for (int i = 1; i <= 3; ++i) {
        if (c.controlCodes[i].empty()) continue;
        ++codeRows;
        if (pauseSeen) ++afterPause;
        pauseSeen |= c.controlCodes[i] == kPause;
      }
      const int above = c.controlCodes[0].empty() ? 0 : 1;
      for (const char* file : {"GZT.ANS", "GZT.ASC"}) {
        SCOPED_TRACE(std::string(file) + ", " + std::to_string(count) + " messages, page of " +
                     std::to_string(length));
        const std::vector<std::string> rows = Rows(ReadFile(file));
        const std::vector<Extent> messages = Messages(rows, count, c);
        for (bool prompt : {true, false}) {
          SCOPED_TRACE(prompt ? "prompt line" : "no prompt line");
          const Paging p = Page(rows, length, prompt);
          EXPECT_EQ(CutsOfFitting(p, messages, length, afterPause + (prompt ? 1 : 0), above), 0);
        }
        // The codes stand before a message exactly where, counted from the
        // start of the page (the codes that began it included), it would
        // not have fit; and nowhere else.
        size_t pageStart = 0;
        for (size_t k = 1; k < messages.size(); ++k) {
          const size_t codesAt = messages[k].first - static_cast<size_t>(codeRows);
          bool paused = false;
          for (size_t r = codesAt; r < messages[k].first; ++r) paused |= rows[r] == kPause;
          const size_t through = messages[k].last + 1 - (paused ? codesAt : pageStart);
          const size_t wouldBe = messages[k].last + 1 - pageStart - (paused ? static_cast<size_t>(codeRows) : 0);
          if (paused) {
            EXPECT_GT(wouldBe, static_cast<size_t>(length)) << "a pause before message " << k + 1;
            pageStart = codesAt;
          } else {
            EXPECT_LE(through, static_cast<size_t>(length)) << "no pause before message " << k + 1;
          }
        }
      }
      // Without page-fit: the pause code between every two messages; and
      // without any code, the BBS's own pause cuts messages.
      if (length == 23 && count == 55) {
        c.pageLength = 0;
        RebuildOutputFiles(tpl, c, count % 2 == 0);
        std::vector<std::string> rows = Rows(ReadFile("GZT.ASC"));
        EXPECT_EQ(static_cast<size_t>(std::count(rows.begin(), rows.end(), kPause)), count - 1);
        c.controlCodes = {"", "", "", ""};
        RebuildOutputFiles(tpl, c, count % 2 == 0);
        rows = Rows(ReadFile("GZT.ASC"));
        cutsWithout = CutsOfFitting(Page(rows, length, true), Messages(rows, count, c), length, 0, 0);
      }
    }
  }
  EXPECT_GT(cutsWithout, 0) << "the BBS's own pause cuts messages of a bulletin without codes";
}

INSTANTIATE_TEST_SUITE_P(
    Styles, PageFitTest,
    ::testing::Values(PageCase{kPrinterPaper, "PrinterPaper", {"", kPause, "", ""}},
                      PageCase{kMarquis, "Marquis", {"", kPause, "", ""}},
                      PageCase{kNewsPaper, "NewsPaper", {"", kPause, "", ""}},
                      PageCase{kBanner, "Banner", {"", kPause, "", ""}},
                      PageCase{kDriveIn, "DriveIn", {"", kPause, "", ""}},
                      PageCase{kThreeDee, "ThreeDee", {"", kPause, "", ""}},
                      PageCase{kSimple, "Simple", {"", kPause, "", ""}},
                      PageCase{kPrinterPaper, "PrinterPaperMoreCodes", {"@CLS@", kPause, "", "|03"}},
                      PageCase{kMarquis, "MarquisMoreCodes", {"@CLS@", "|07", kPause, "|03"}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace gzt
