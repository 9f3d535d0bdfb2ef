/*
 * Runs the command line's jobs without a terminal, telling failures on a stream and through an
 * exit code. The configuration is loaded and checked first, then comes the rebuild, then the
 * picture, the web page and the feed. The picture and the page are made from the ANSI bulletin on
 * disk, so they show what a rebuild has just written, while the feed reads the news file itself.
 * The rebuild and the feed both go through one helper that locks the news file and finishes an
 * interrupted update before they read it.
 */
#include "shell/batch.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "config/config_checks.h"
#include "config/config_file.h"
#include "sys/find_on_path.h"
#include "store/news_file.h"
#include "store/news_journal.h"
#include "store/news_parse.h"
#include "bulletin/atom_feed.h"
#include "bulletin/png_preview.h"
#include "bulletin/rebuild.h"
#include "bulletin/style_template.h"
#include "sys/file_lock.h"
#include "sys/line_reader.h"
#include "sys/printable.h"
#include "sys/program_exit.h"
#include "sys/replacement_file.h"
#include "sys/safe_open.h"
#include "sys/system_clock.h"
#include "web/html_page.h"

namespace gzt {

namespace {

// Messages quote names and values from files: their control bytes are
// escaped, never sent raw to whatever terminal reads the job's stderr.
int Fail(std::FILE* err, int code, const std::string& message) {
  // The code is handed back so that a caller can tell and return in one statement. Code 0 makes
  // the message a mere notice, as LockNewsFile uses it.
  std::fprintf(err, "gazetron: %s\n", Printable(message).c_str());
  return code;
}

// Prints the lines only; the caller picks the exit code, as the same exception ends a feed and a
// web page with different ones.
void Report(std::FILE* err, const ProgramExit& e) {
  for (const auto& line : e.lines) std::fprintf(err, "gazetron: %s\n", Printable(line).c_str());
}

// Finds the news file and takes its lock, finishing an update another
// session left half done: 0, or the exit code of what went wrong.
int LockNewsFile(FileLock& lock, FoundFile* found, std::FILE* err) {
  // The full name goes back to the caller, so the file it reads is the one locked here and not the
  // result of a second search.
  const FoundFile news = FindOnPath(kNewsFileName);
  *found = news;
  if (!news.found) return Fail(err, kExitNoInput, std::string(kNewsFileName) + " not found (it is not created by a job)");
  SystemClock waiting;
  if (!lock.Acquire(news.fullName, kNewsLockWaitMs, waiting)) {
    // Only a lock still held elsewhere when the wait ends counts as busy, the case where trying
    // again later helps.
    if (lock.errorNumber() == EWOULDBLOCK)
      return Fail(err, kExitBusy, news.fullName + " is busy: another Gazetron is changing it; try again later");
    return Fail(err, kExitNoInput, lock.refusal());
  }
  // Neither Rebuild nor Feed has a handler around its call of this function, so a ProgramExit must
  // become an exit code here.
  try {
    // A news file that may be damaged is never published as if whole.
    const LeftOver left = FinishInterruptedUpdate(news.fullName);
    // Blocked, or set aside with damage, ends the job; a journal set aside without damage is only
    // mentioned below and the job goes on.
    if (left == LeftOver::Blocked || (left == LeftOver::SetAside && left.damaged))
      return Fail(err, kExitDataError, LeftOverText(left) + " Nothing rebuilt.");
    if (left != LeftOver::None) Fail(err, 0, LeftOverText(left));
    // The result above covers only what this call met. The mark tells of damage set aside earlier,
    // and stops the jobs until the news file changes.
    const std::string mark = DamageMark(news.fullName);
    if (!mark.empty())
      return Fail(err, kExitDataError,
                  news.fullName + " may be damaged (" + mark +
                      " was set aside since it last changed): nothing rebuilt until it is changed or touched");
  } catch (const ProgramExit& e) {
    Report(err, e);
    return kExitCannotCreate;
  }
  return 0;
}

int Rebuild(const NewsConfig& config, const CommandLine& cl, std::FILE* err) {
  // Declared at function level so that the lock lasts from the check for messages to the end of
  // the build.
  FileLock lock;
  FoundFile news;
  if (int code = LockNewsFile(lock, &news, err)) return code;
  {
    // The braces end this reader before the rebuild, which is given no open file and reads the
    // news by itself.
    LineReader in;
    int e = 0;
    if (!in.Open(news.fullName, &e, LineEnds::Cr, kNewsFileReadCap))
      return Fail(err, kExitNoInput, in.refusal());
    // At the end right after opening means not even one line. Stopping here leaves the old
    // bulletins in place.
    if (in.AtEnd())
      return Fail(err, kExitDataError, news.fullName + " holds no messages: nothing to rebuild");
  }
  StyleTemplate tpl;
  Utf8CopyNames copies;
  // Each copy's name is settled on its own: with output path "out/" and ANSI name "GZT.ANS" the
  // default is "out/GZT.ANS.utf8". A name from the command line is taken as typed, without the
  // output path.
  if (cl.utf8) {
    copies.ansiName = cl.utf8AnsiFile.empty() ? config.outputPath + config.ansiFileName + ".utf8" : cl.utf8AnsiFile;
    copies.asciiName = cl.utf8AsciiFile.empty() ? config.outputPath + config.asciiFileName + ".utf8" : cl.utf8AsciiFile;
  }
  RemoveReplacementsOnSignal();
  const RebuildResult r = RebuildOutputFiles(tpl, config, cl.center, copies);
  // This outcome has an exit code of its own because RunBatch still makes the other files after
  // it.
  if (r.outcome == RebuildOutcome::BuiltWithoutCopies)
    return Fail(err, kExitUtf8Copies,
                "cannot write " + r.file + ": " + std::strerror(r.error) +
                    "; the bulletin files are written, their UTF-8 copies are unchanged");
  // One line: the file and the reason, not the full-screen program's words.
  if (r.outcome == RebuildOutcome::CannotCreate)
    return Fail(err, kExitCannotCreate,
                "cannot write " + r.file + ": " + std::strerror(r.error) + "; the previous bulletin files are unchanged");
  if (r.outcome == RebuildOutcome::IoFailure) {
    Report(err, r.stop);
    return Fail(err, kExitCannotCreate,
                "cannot write " + config.outputPath + config.ansiFileName + " and " + config.outputPath +
                    config.asciiFileName + "; the previous bulletin files are unchanged");
  }
  return 0;
}

// The ANSI bulletin as the picture and the web page are made from: 0, or the
// exit code of why it cannot be read.
int ReadAnsiBulletin(const NewsConfig& config, std::string* bytes, std::FILE* err) {
  const std::string ansiName = config.outputPath + config.ansiFileName;
  OpenedFile opened;
  // The picture and the web page share this reader, and so the same size limit.
  if (ReadPlainFile(ansiName, kPngSourceCap, bytes, &opened)) return 0;
  // Only a system error gets the errno text and the hint to rebuild; for other faults the reader's
  // own reason says enough.
  return Fail(err, kExitNoInput,
              opened.fault == OpenFault::System
                  ? "cannot read " + ansiName + ": " + std::strerror(opened.err) + " (rebuild first)"
                  : opened.reason);
}

int Png(const NewsConfig& config, const std::string& pngFile, std::FILE* err) {
  std::string bytes;
  if (int code = ReadAnsiBulletin(config, &bytes, err)) return code;
  std::string why;
  // A missing renderer is kept apart from a failed write, so a script can tell an absent library
  // from a bad path.
  switch (RenderAnsiToPng(bytes, pngFile, &why)) {
    case PngOutcome::Written:
      return 0;
    case PngOutcome::RendererMissing:
      return Fail(err, kExitUnavailable, "no picture made: " + why);
    case PngOutcome::Failed:
      break;
  }
  return Fail(err, kExitCannotCreate, "cannot write " + pngFile + ": " + why);
}

int WebPage(const NewsConfig& config, const std::string& htmlFile, std::FILE* err) {
  std::string bytes;
  if (int code = ReadAnsiBulletin(config, &bytes, err)) return code;
  int e = 0;
  try {
    RemoveReplacementsOnSignal();
    // An outcome other than Written goes on to the last line, which words the error number left in
    // e.
    if (WriteHtmlPage(bytes, config.bbsName, htmlFile, &e) == PageOutcome::Written) return 0;
  } catch (const ProgramExit& x) {
    Report(err, x);
    return Fail(err, kExitWebPage, "cannot write " + htmlFile + "; the previous page is unchanged");
  }
  return Fail(err, kExitWebPage, "cannot write " + htmlFile + ": " + std::strerror(e));
}

int Feed(const NewsConfig& config, const CommandLine& cl, std::FILE* err) {
  FileLock lock;
  FoundFile found;
  if (int code = LockNewsFile(lock, &found, err)) return code;
  ParsedNewsFile news;
  int e = 0;
  if (const NewsReadResult read = ReadNewsFile(found.fullName, news); read.outcome != NewsReadOutcome::Read)
    return Fail(err, kExitNoInput, "cannot open " + found.fullName + ": " + std::strerror(read.error));
  struct stat st{};
  FeedSource source;
  // The source points at these locals, so both must outlive the WriteAtomFeed call.
  source.news = &news;
  source.config = &config;
  source.siteUrl = cl.siteUrl;
  // The file's change time stays the same from run to run while the news is unchanged; the current
  // time would not, so it serves only when stat fails.
  source.fallbackTime = ::stat(found.fullName.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
  source.version = GAZETRON_VERSION;
  try {
    RemoveReplacementsOnSignal();
    std::string why;
    switch (WriteAtomFeed(source, cl.atomFile, &e, &why)) {
      case FeedOutcome::Written: return 0;
      case FeedOutcome::CannotCreate:
        return Fail(err, kExitFeed, "cannot write " + cl.atomFile + ": " + std::strerror(e));
      case FeedOutcome::WriterMissing: return Fail(err, kExitUnavailable, "no feed made: " + why);
      case FeedOutcome::WriterFailed: break;
    }
  } catch (const ProgramExit& x) {
    Report(err, x);
    return Fail(err, kExitFeed, "cannot write " + cl.atomFile + "; the previous feed is unchanged");
  }
  return Fail(err, kExitFeed, "cannot write " + cl.atomFile + ": the XML writer failed");
}

}  // namespace

int RunBatch(const CommandLine& cl, std::FILE* err) {
  if (!FindOnPath(kConfigFileName).found)
    return Fail(err, kExitNoInput, std::string(kConfigFileName) + " not found (it is not created by a job)");
  NewsConfig config;
  try {
    LoadConfig(config);
  } catch (const ProgramExit& e) {
    Report(err, e);
    return kExitNoInput;
  }
  // A job has no Sysop to tell: a value it would use unchecked stops it
  // before anything is written.
  bool unusable = false;
  // The ASCII name matters only to a rebuild, so a bad one does not stop a job that makes just a
  // picture, page or feed. The loop runs to its end so that one run tells all the problems.
  for (const ConfigProblem& p : CheckOutputFiles(config))
    if (cl.rebuild || p.line != kAsciiFileNameLine) {
      Fail(err, kExitConfig, ProblemText(p, FindOnPath(kConfigFileName).fullName));
      unusable = true;
    }
  if (unusable) return kExitConfig;
  config = UsableConfig(config);
  // A negative length means the option was not given. 0 is a real value and replaces the
  // configuration's.
  if (cl.pageLength >= 0) config.pageLength = cl.pageLength;
  int code = 0;
  if (cl.rebuild) {
    code = Rebuild(config, cl, err);
    // The published copies are made from the bulletins: none from old ones.
    if (code != 0 && code != kExitUtf8Copies) return code;
  }
  // Each of the others is made even when one before it failed; the first
  // failure gives the exit code.
  auto then = [&code](int next) {
    // When a rebuild loses only its UTF-8 copies (82) and the feed then fails too (81), the job
    // ends with 82.
    if (code == 0) code = next;
  };
  if (!cl.pngFile.empty()) then(Png(config, cl.pngFile, err));
  if (!cl.htmlFile.empty()) then(WebPage(config, cl.htmlFile, err));
  if (!cl.atomFile.empty()) then(Feed(config, cl, err));
  return code;
}

}  // namespace gzt
