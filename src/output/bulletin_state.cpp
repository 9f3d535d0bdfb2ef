/*
 * Compares file modification times to tell whether the bulletins lag behind the news: one stale
 * bulletin is enough, and a missing or empty news file gives false.
 */
#include "output/bulletin_state.h"

#include <sys/stat.h>

#include "news/news_file.h"

namespace gzt {

namespace {
// Nanoseconds decide only within the same second; equal times do not count as older.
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

}  // namespace gzt
