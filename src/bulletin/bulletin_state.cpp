#include "bulletin/bulletin_state.h"

#include <sys/stat.h>

#include <array>
#include <unordered_set>

#include "store/news_file.h"
#include "store/news_parse.h"
#include "bulletin/rebuild.h"
#include "sys/line_reader.h"
#include "sys/tab_stops.h"

namespace gzt {

namespace {
bool Older(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}
}  // namespace

bool BulletinsOutOfDate(const NewsConfig& config) {
  struct stat news{}, ansi{}, ascii{};
  if (::stat(LocateNewsFile().c_str(), &news) != 0 || news.st_size == 0) return false;
  const bool staleAnsi = ::stat((config.outputPath + config.ansiFileName).c_str(), &ansi) == 0 &&
                         Older(ansi.st_mtim, news.st_mtim);
  const bool staleAscii = ::stat((config.outputPath + config.asciiFileName).c_str(), &ascii) == 0 &&
                          Older(ascii.st_mtim, news.st_mtim);
  return staleAnsi || staleAscii;
}

bool SameBulletinSettings(const NewsConfig& a, const NewsConfig& b) {
  const auto colours = [](const ColorSet& c) {
    return std::array<TextAttr, 6>{c.border, c.bbsSysop, c.dateTime, c.headline, c.textLine1, c.textLine2};
  };
  return a.bbsName == b.bbsName && a.sysopName == b.sysopName && a.outputPath == b.outputPath &&
         a.ansiFileName == b.ansiFileName && a.asciiFileName == b.asciiFileName && a.style == b.style &&
         colours(a.colors) == colours(b.colors) && a.controlCodes == b.controlCodes && a.pageLength == b.pageLength;
}

bool BulletinsOutOfDate(const NewsConfig& config, const NewsConfig& writtenWith) {
  if (SameBulletinSettings(config, writtenWith)) return BulletinsOutOfDate(config);
  // Nothing to publish, nothing out of date; nor where no bulletin was ever
  // written, under the names in use or those they were written under.
  struct stat st{};
  if (::stat(LocateNewsFile().c_str(), &st) != 0 || st.st_size == 0) return false;
  for (const NewsConfig* c : {&config, &writtenWith})
    for (const std::string* name : {&c->ansiFileName, &c->asciiFileName})
      if (::stat((c->outputPath + *name).c_str(), &st) == 0) return true;
  return false;
}

std::optional<bool> BulletinJustification(const NewsConfig& config) {
  constexpr size_t kEdge = 3, kText = 73;
  // The 73 columns between the edges of every bulletin line that has them,
  // whatever the style's edges are.
  std::unordered_set<std::string> shown;
  LineReader bulletin;
  int err = 0;
  if (!bulletin.Open(config.outputPath + config.asciiFileName, &err)) return std::nullopt;
  std::string line;
  while (!bulletin.AtEnd()) {
    bulletin.ReadLine(line);
    if (line.size() >= 2 * kEdge + kText) shown.insert(line.substr(kEdge, kText));
  }
  bulletin.Close(&err);

  // The news file's text lines, read as every reader of it reads them (the
  // stamp is always centred and the headline has a field of its own).
  ParsedNewsFile news;
  if (ReadNewsFile(LocateNewsFile(), news).outcome != NewsReadOutcome::Read) return std::nullopt;
  int centred = 0, left = 0;
  auto count = [&](std::string text) {
    ExpandTabs(text);
    if (text.size() > kText) text.resize(kText);
    const std::string asCentred = JustifyLine(text, true), asLeft = JustifyLine(text, false);
    if (asCentred == asLeft) return;
    centred += shown.count(asCentred) ? 1 : 0;
    left += shown.count(asLeft) ? 1 : 0;
  };
  for (const std::string& l : news.preamble) count(l);
  for (const ParsedMessage& m : news.messages)
    for (const std::string& l : m.lines) count(l);
  if (centred == left) return std::nullopt;
  return centred > left;
}

}  // namespace gzt
