#include "store/news_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "store/message_checks.h"
#include "store/news_journal.h"
#include "store/news_limits.h"
#include "sys/file_writer.h"
#include "sys/find_on_path.h"
#include "sys/line_reader.h"
#include "sys/program_exit.h"
#include "sys/safe_open.h"

namespace gzt {

namespace {

constexpr size_t kCopyBlock = 2048;
constexpr uint64_t kMaxFilePosition = 0xFFFF;  // the reach of TextOffset and TextSize

// The three messages of a new news file, newest first.
struct SampleMessage {
  const char* stamp;
  const char* headline;
  const char* lines[4];
};
constexpr SampleMessage kSamples[] = {
    {"01/27/92 at 12:00:00 am",
     "Gazetron Release 1.10 !!",
     {"Attention SYSOPs, download GZT110.ZIP for real time savings!.",
      "Creating your news screens is a snap with this program.",
      "Release 1.10 brings seven styles, six colours and a full editor.",
      "Written by Ansel Quorry, Sysop of Corvalis BBS."}},
    {"01/26/92 at 12:00:00 am",
     "Gazetron Coming Soon !!",
     {"Attention SYSOPs, stay tuned for real time savings!.",
      "What are you using to create your news screens?.", nullptr, nullptr}},
    {"01/25/92 at 12:00:00 am",
     "Call Corvalis BBS",
     {"For the best in BBS action/files/fun.",
      "Dial 555-0142 any hour of the day and say hello to the Sysop.", nullptr, nullptr}},
};

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void CloseOrStop(const std::string& name) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) StopOnIoError("closing", name, errno);
  }

 private:
  int fd_;
};

[[noreturn]] void StopOpenFileError() { throw ProgramExit{1, {"Open File Error"}}; }

ParsedNewsFile ReadOrStop(const std::string& name) {
  ParsedNewsFile file;
  const NewsReadResult read = ReadNewsFile(name, file);
  if (read.outcome != NewsReadOutcome::Read) {
    ProgramExit stop{1, {"ExistOnPath but other error", "DatName=" + name, "IoResult=" + std::to_string(read.error)}};
    if (!read.reason.empty()) stop.lines.push_back(read.reason);
    throw stop;
  }
  return file;
}

// The edited text as it will be stored; false when it cannot be opened.
bool ReadEditedText(const std::string& textPath, std::vector<std::string>& lines) {
  LineReader in;
  if (!in.Open(textPath, nullptr)) return false;
  while (!in.AtEnd()) AppendStoredTextLines(in.ReadLine(), lines);
  int err = 0;
  if (!in.Close(&err)) StopOnIoError("closing", textPath, err);
  return true;
}

bool SameStored(const std::string& a, const std::string& b) { return StoredLine(a) == StoredLine(b); }

// Compared as the lines are stored: a rewrite by another session cuts every
// line to 73 characters without changing the message.
bool Matches(const ParsedMessage& m, const PickedMessage& picked) {
  if (!SameStored(m.stamp, picked.stamp) || !SameStored(m.headline, picked.headline) ||
      m.lines.size() != picked.lines.size())
    return false;
  for (size_t i = 0; i < m.lines.size(); ++i)
    if (!SameStored(m.lines[i], picked.lines[i])) return false;
  return true;
}

// A change that would carry the file past the index's reach is refused,
// unless it does not grow the file.
bool Fits(const ParsedNewsFile& before, const std::string& after) {
  return after.size() <= kNewsFileMaxBytes || after.size() <= before.size;
}

// Stops that happen while the edited text waits in its file tell the Sysop
// where it is, so it can be imported again rather than typed again.
template <typename Update>
StoreResult NoteEditedTextOnStop(const std::string& textPath, Update update) {
  try {
    return update();
  } catch (ProgramExit& e) {
    if (!textPath.empty() && ::access(textPath.c_str(), F_OK) == 0)
      e.lines.push_back("The new message text is kept in " + textPath);
    throw;
  }
}

// The common part of every change: finish an interrupted update, read the
// file as it is now, let change edit it, and write it back.
template <typename Change>
StoreResult UpdateNewsFile(const std::string& textPath, Change change) {
  return NoteEditedTextOnStop(textPath, [&] {
    const std::string name = LocateNewsFile();
    StoreResult result;
    result.leftOver = FinishInterruptedUpdate(name);
    if (result.leftOver == LeftOver::Blocked) {
      result.outcome = StoreOutcome::CannotWrite;
      result.file = result.leftOver.journal;
      result.reason = result.leftOver.reason;
      return result;
    }
    ParsedNewsFile file = ReadOrStop(name);
    const ParsedNewsFile before = file;
    result.outcome = change(file, result.reason);
    if (result.outcome != StoreOutcome::Stored) return result;
    const std::string bytes = NewsFileBytes(file);
    if (!Fits(before, bytes)) {
      result.outcome = StoreOutcome::NoRoom;
      return result;
    }
    if (const int err = ReplaceNewsFile(name, bytes); err != 0) {
      result.outcome = StoreOutcome::CannotWrite;
      result.file = JournalName(name);
      result.error = err;
      result.reason = result.file + ": " + std::strerror(err);
    }
    return result;
  });
}

}  // namespace

std::string LocateNewsFile() { return FindOnPath(kNewsFileName).fullName; }

void EnsureNewsFile(const std::string& fileName) {
  if (FindOnPath(fileName).found) return;
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    struct stat st{};
    const bool there = errno == EEXIST && ::lstat(fileName.c_str(), &st) == 0;
    if (there && S_ISLNK(st.st_mode))
      throw ProgramExit{1, {fileName + " is a symbolic link to a missing file: not followed", "DatName=" + fileName}};
    // Another session starting at the same moment made it first.
    if (there && S_ISREG(st.st_mode)) return;
    const int err = there && S_ISDIR(st.st_mode) ? EISDIR : errno;
    throw ProgramExit{1, {FileErrorText("ExistOnPath but other error", "create", InCurrentDirectory(fileName), err)}};
  }
  FileWriter out;
  out.Adopt(fd, fileName);
  // The file is new: one cut off by a failed write goes again, or the next
  // start would take it for the news.
  try {
    for (const SampleMessage& m : kSamples) {
      out.PutLine(kMessageMarker);
      out.PutLine(m.stamp);
      out.PutLine(m.headline);
      for (const char* line : m.lines)
        if (line) out.PutLine(line);
    }
    out.Close();
  } catch (const ProgramExit&) {
    ::unlink(fileName.c_str());
    throw;
  }
}

int LoadMessageIndex(MessageTable& table, HeadlineList& headlines) {
  ParsedNewsFile file;
  return LoadMessageIndex(table, headlines, file);
}

int LoadMessageIndex(MessageTable& table, HeadlineList& headlines, ParsedNewsFile& file) {
  file = ReadOrStop(LocateNewsFile());
  int count = 0;
  for (const ParsedMessage& p : file.messages) {
    if (count == kMaxMessages || p.textOffset > kMaxFilePosition || p.endOffset - p.textOffset > kMaxFilePosition)
      break;
    NewsMessage& m = table[++count];
    m.Stamp = Cut(p.stamp, kStampMax);
    m.Headline = Cut(p.headline, kHeadlineMax);
    m.TextOffset = static_cast<uint16_t>(p.textOffset);
    m.TextSize = static_cast<uint16_t>(p.endOffset - p.textOffset);
    headlines[count] = m.Headline;
  }
  return count;
}

PickedMessage PickOf(const ParsedNewsFile& file, int number) {
  PickedMessage picked;
  if (number < 1 || static_cast<size_t>(number) > file.messages.size()) return picked;
  const ParsedMessage& m = file.messages[static_cast<size_t>(number) - 1];
  picked.number = number;
  picked.stamp = m.stamp;
  picked.headline = m.headline;
  picked.lines = m.lines;
  return picked;
}

int FindPicked(const ParsedNewsFile& file, const PickedMessage& picked) {
  if (picked.number < 1) return 0;
  int best = 0;
  for (size_t i = 0; i < file.messages.size(); ++i) {
    if (!Matches(file.messages[i], picked)) continue;
    const int n = static_cast<int>(i) + 1;
    if (best == 0 || std::abs(n - picked.number) < std::abs(best - picked.number)) best = n;
  }
  return best;
}

std::string PickedTextBytes(const PickedMessage& picked) {
  std::string bytes;
  for (const std::string& line : picked.lines) bytes += line + "\r\n";
  return bytes;
}

bool PickedStillThere(const PickedMessage& picked, LeftOver& leftOver) {
  const std::string name = LocateNewsFile();
  leftOver = FinishInterruptedUpdate(name);
  return FindPicked(ReadOrStop(name), picked) != 0;
}

StoreResult InsertMessage(const std::string& headline, const std::string& stamp, const std::string& textPath) {
  return UpdateNewsFile(textPath, [&](ParsedNewsFile& file, std::string& reason) {
    reason = HeadlineProblem(headline);
    if (!reason.empty()) return StoreOutcome::Refused;
    ParsedMessage m;
    if (!ReadEditedText(textPath, m.lines)) return StoreOutcome::TextMissing;
    if (file.messages.size() >= static_cast<size_t>(kMaxMessages)) return StoreOutcome::TooMany;
    m.stamp = Cut(stamp, kStampMax);
    m.headline = Cut(headline, kHeadlineMax);
    // Lines ahead of the first marker belong to no message; they stay ahead of
    // all messages rather than turning into text of the new one.
    file.messages.insert(file.messages.begin(), std::move(m));
    return StoreOutcome::Stored;
  });
}

StoreResult RewriteMessage(const PickedMessage& picked, bool replace, const std::string& headline,
                           const std::string& textPath) {
  return UpdateNewsFile(replace ? textPath : std::string(), [&](ParsedNewsFile& file, std::string& reason) {
    if (replace) reason = HeadlineProblem(headline);
    if (!reason.empty()) return StoreOutcome::Refused;
    std::vector<std::string> lines;
    if (replace && !ReadEditedText(textPath, lines)) return StoreOutcome::TextMissing;
    const int n = FindPicked(file, picked);
    if (n == 0) return StoreOutcome::MessageGone;
    auto at = file.messages.begin() + (n - 1);
    if (!replace) {
      file.messages.erase(at);
      return StoreOutcome::Stored;
    }
    // The message keeps its place and its creation stamp.
    at->stamp = Cut(at->stamp, kStampMax);
    at->headline = Cut(headline, kHeadlineMax);
    at->lines = std::move(lines);
    return StoreOutcome::Stored;
  });
}

void CopyFileBytes(const std::string& source, const std::string& destination) {
  Fd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (in.get() < 0) StopOpenFileError();
  // Written in place only through links of this user's own, and only a plain
  // file: a link planted by another user would have the news copied over
  // whatever it names.
  OpenedFile target = OpenForWritingInPlace(destination);
  int outFd = target.fd;
  // A destination that is gone is made again, never through a link.
  if (outFd < 0 && target.fault == OpenFault::System && target.err == ENOENT)
    outFd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  Fd out(outFd);
  if (out.get() < 0 && target.fault != OpenFault::System && target.fault != OpenFault::None)
    throw ProgramExit{1, {"Open File Error", target.reason}};
  if (out.get() < 0) StopOpenFileError();
  struct stat dst{};
  if (::fstat(out.get(), &dst) != 0) StopOnIoError("writing", destination, errno);
  char block[kCopyBlock];
  off_t copied = 0;
  for (;;) {
    ssize_t n = ::read(in.get(), block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      StopOnIoError("reading", source, errno);
    }
    if (n == 0) break;
    // A short write goes on with the rest; only an error stops the copy, and
    // then it stops the program, never reporting a partial copy as done.
    WriteAllOrStop(out.get(), block, static_cast<size_t>(n), destination);
    copied += n;
  }
  if (S_ISREG(dst.st_mode) && ::ftruncate(out.get(), copied) != 0) StopOnIoError("writing", destination, errno);
  if (::fsync(out.get()) != 0 && errno != EINVAL && errno != EROFS) StopOnIoError("flushing", destination, errno);
  in.CloseOrStop(source);
  out.CloseOrStop(destination);
}

}  // namespace gzt
