#include "shell/batch.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "config/config_checks.h"
#include "config/config_file.h"
#include "sys/find_on_path.h"
#include "store/news_file.h"
#include "store/news_journal.h"
#include "store/news_parse.h"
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

namespace gzt {

namespace {

// Messages quote names and values from files: their control bytes are
// escaped, never sent raw to whatever terminal reads the job's stderr.
int Fail(std::FILE* err, int code, const std::string& message) {
  std::fprintf(err, "gazetron: %s\n", Printable(message).c_str());
  return code;
}

void Report(std::FILE* err, const ProgramExit& e) {
  for (const auto& line : e.lines) std::fprintf(err, "gazetron: %s\n", Printable(line).c_str());
}

int Rebuild(const NewsConfig& config, bool center, std::FILE* err) {
  const FoundFile news = FindOnPath(kNewsFileName);
  if (!news.found) return Fail(err, kExitNoInput, std::string(kNewsFileName) + " not found (it is not created by a job)");
  FileLock lock;
  SystemClock waiting;
  if (!lock.Acquire(news.fullName, kNewsLockWaitMs, waiting)) {
    if (lock.errorNumber() == EWOULDBLOCK)
      return Fail(err, kExitBusy, news.fullName + " is busy: another Gazetron is changing it; try again later");
    return Fail(err, kExitNoInput, lock.refusal());
  }
  try {
    switch (FinishInterruptedUpdate(news.fullName)) {
      case LeftOver::None: break;
      case LeftOver::Finished:
        Fail(err, 0, "an interrupted update of " + news.fullName + " was finished from " + kNewsTempName);
        break;
      case LeftOver::SetAside:
        Fail(err, 0, std::string(kNewsTempName) + " of an older update, maybe cut off, is kept as " + kSetAsideName);
        break;
    }
  } catch (const ProgramExit& e) {
    Report(err, e);
    return kExitCannotCreate;
  }
  {
    LineReader in;
    int e = 0;
    if (!in.Open(news.fullName, &e, LineEnds::Cr, kNewsFileReadCap))
      return Fail(err, kExitNoInput, in.refusal());
    if (in.AtEnd())
      return Fail(err, kExitDataError, news.fullName + " holds no messages: nothing to rebuild");
  }
  StyleTemplate tpl;
  try {
    RemoveReplacementsOnSignal();
    RebuildOutputFiles(tpl, config, center);
  } catch (const ProgramExit& e) {
    Report(err, e);
    return Fail(err, kExitCannotCreate,
                "cannot write " + config.outputPath + config.ansiFileName + " and " + config.outputPath +
                    config.asciiFileName + "; the previous bulletin files are unchanged");
  }
  return 0;
}

int Png(const NewsConfig& config, const std::string& pngFile, std::FILE* err) {
  const std::string ansiName = config.outputPath + config.ansiFileName;
  std::string bytes;
  OpenedFile opened;
  if (!ReadPlainFile(ansiName, kPngSourceCap, &bytes, &opened))
    return Fail(err, kExitNoInput,
                opened.fault == OpenFault::System
                    ? "cannot read " + ansiName + ": " + std::strerror(opened.err) + " (rebuild first)"
                    : opened.reason);
  std::string why;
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
  for (const ConfigProblem& p : CheckOutputFiles(config))
    if (cl.rebuild || p.line != kAsciiFileNameLine) {
      Fail(err, kExitConfig, ProblemText(p, FindOnPath(kConfigFileName).fullName));
      unusable = true;
    }
  if (unusable) return kExitConfig;
  config = UsableConfig(config);
  if (cl.pageLength >= 0) config.pageLength = cl.pageLength;
  if (cl.rebuild) {
    int code = Rebuild(config, cl.center, err);
    if (code != 0) return code;
  }
  if (!cl.pngFile.empty()) return Png(config, cl.pngFile, err);
  return 0;
}

}  // namespace gzt
