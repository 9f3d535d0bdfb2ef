#include "news/news_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "screen/find_on_path.h"
#include "config/news_config.h"
#include "news/news_lock.h"
#include "news/stamp.h"
#include "screen/file_lock.h"
#include "screen/file_writer.h"
#include "screen/line_reader.h"
#include "screen/program_exit.h"
#include "screen/popups.h"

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

void CloseOrStop(LineReader& in) {
  int err = 0;
  if (!in.Close(&err)) StopOnIoError("closing", in.path(), err);
}

void RemoveOrStop(const std::string& name) {
  if (::unlink(name.c_str()) != 0) StopOnIoError("deleting", name, errno);
}

std::string CutLine(const std::string& line) { return CutTo(line, kTextLineMax); }

void CopyEditedText(LineReader& edit, FileWriter& out) {
  while (!edit.AtEnd()) out.PutLine(CutLine(edit.ReadLine()));
}

// Sets TextSize from where the message's text ends; false when it does not
// fit the 16-bit field.
bool EndText(NewsMessage& m, uint64_t end) {
  const uint64_t size = end - m.TextOffset;
  if (size > kMaxFilePosition) return false;
  m.TextSize = static_cast<uint16_t>(size);
  return true;
}

// The new content is complete in GZT.$$$; it goes over the news file, and on a
// failure the Sysop learns where the messages are.
void CopyBackOver(const std::string& newsName) {
  try {
    CopyFileBytes(kNewsTempName, newsName);
  } catch (ProgramExit& e) {
    e.lines.push_back(std::string("The complete news file is kept in ") + kNewsTempName);
    throw;
  }
}

// GZT.$$$ cut off by a failed write is removed on the way out: what is left
// of the file after a stop is then always the complete new content.
struct RemovedUnlessComplete {
  const char* name;
  bool complete = false;
  ~RemovedUnlessComplete() {
    if (!complete) ::unlink(name);
  }
};

// A stop while the edited text waits in GZT{E}.$$$ tells the Sysop where it
// is, so the new text can be imported again rather than typed again.
template <typename Update>
void NoteEditedTextOnStop(const std::string& editedText, Update update) {
  try {
    update();
  } catch (ProgramExit& e) {
    if (!editedText.empty() && ::access(editedText.c_str(), F_OK) == 0)
      e.lines.push_back("The new message text is kept in " + editedText);
    throw;
  }
}

// A GZT.$$$ already there is left by an update that stopped, maybe the only
// complete copy of the messages (a copy back that failed): emptying it for a
// new update could lose them, so the update waits until the Sysop sees to it.
bool NoUnfinishedUpdate(Kit& kit) {
  struct stat st{};
  if (::lstat(kNewsTempName, &st) != 0 || !S_ISREG(st.st_mode)) return true;
  PressAnyKey(kit, std::string(kNewsTempName) + " is left from an unfinished update: rescue or delete it first.");
  return false;
}

}  // namespace

std::string LocateNewsFile() { return FindOnPath(kNewsFileName).fullName; }

void EnsureNewsFile(const std::string& fileName) {
  if (FindOnPath(fileName).found) return;
  FileWriter out;
  if (!out.Create(fileName, nullptr)) throw ProgramExit{1, {"ExistOnPath but other error"}};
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
  const std::string name = LocateNewsFile();
  LineReader in;
  int err = 0;
  if (!in.Open(name, &err))
    throw ProgramExit{1, {"ExistOnPath but other error", "DatName=" + name, "IoResult=" + std::to_string(err)}};
  // Offsets come from the bytes actually consumed, so they stay exact for
  // lines longer than 255 characters or not ended by CR LF.
  int count = 0;
  bool stopped = false;
  std::string line;
  while (!in.AtEnd()) {
    const uint64_t lineStart = in.Position();
    in.ReadLine(line);
    if (line != kMessageMarker) continue;
    if (count > 0 && !EndText(table[count], lineStart)) {
      --count;
      stopped = true;
      break;
    }
    if (count == kMaxMessages) {
      stopped = true;
      break;
    }
    std::string stamp = in.ReadLine();
    std::string headline = in.ReadLine();
    const uint64_t offset = in.Position();
    if (offset > kMaxFilePosition) {
      stopped = true;
      break;
    }
    NewsMessage& m = table[++count];
    m.Stamp = CutTo(stamp, kStampMax);
    m.Headline = CutTo(headline, kHeadlineMax);
    m.TextOffset = static_cast<uint16_t>(offset);
    m.TextSize = 0;
    headlines[count] = m.Headline;
  }
  if (!stopped && count > 0 && !EndText(table[count], in.Position())) --count;
  CloseOrStop(in);
  return count;
}

// The frame of every change of the news file: its lock, the refusal to
// overwrite an unfinished update, the " Updating " box, the body that writes
// GZT.$$$ and copies it back, and the temporaries removed afterwards.
namespace {
template <typename Body>
bool UpdateNewsFile(Kit& kit, const std::string& editedText, Body body) {
  const std::string name = LocateNewsFile();
  FileLock lock;
  if (!LockNewsFile(kit, lock, name) || !NoUnfinishedUpdate(kit)) return false;
  OpenInfoBox(kit, " Updating ", kNewsFileName, "");
  NoteEditedTextOnStop(editedText, [&] { body(name); });
  RemoveOrStop(kNewsTempName);
  ClosePopup(kit);
  return true;
}
}  // namespace

bool InsertMessage(Kit& kit, MessageTable& table, const std::string& editedText) {
  return UpdateNewsFile(kit, editedText, [&](const std::string& name) {
    LineReader dat, edit;
    FileWriter out;
    if (!dat.Open(name, nullptr) || !edit.Open(editedText, nullptr) || !out.Create(kNewsTempName, nullptr))
      StopOpenFileError();
    RemovedUnlessComplete partial{kNewsTempName};
    // Lines ahead of the first marker belong to no message; they stay ahead of
    // all messages rather than turning into text of the new one.
    std::string line;
    bool atMarker = false;
    while (!dat.AtEnd()) {
      line = CutLine(dat.ReadLine());
      if (line == kMessageMarker) {
        atMarker = true;
        break;
      }
      out.PutLine(line);
    }
    out.PutLine(kMessageMarker);
    out.PutLine(MakeStamp(kit));
    out.PutLine(CutTo(table[0].Headline, kHeadlineMax));
    CopyEditedText(edit, out);
    if (atMarker) out.PutLine(line);
    while (!dat.AtEnd()) out.PutLine(CutLine(dat.ReadLine()));
    CloseOrStop(edit);
    CloseOrStop(dat);
    out.Close();
    partial.complete = true;
    CopyBackOver(name);
  });
}

bool RewriteMessage(Kit& kit, MessageTable& table, int index, bool replace, const std::string& editedText) {
  return UpdateNewsFile(kit, replace ? editedText : std::string(), [&](const std::string& name) {
    LineReader dat, edit;
    FileWriter out;
    if (!dat.Open(name, nullptr) || (replace && !edit.Open(editedText, nullptr)) ||
        !out.Create(kNewsTempName, nullptr))
      StopOpenFileError();
    RemovedUnlessComplete partial{kNewsTempName};
    // An index outside the table matches no message: the file is copied as it is.
    const bool valid = index >= 1 && index <= kMaxMessages;
    int n = 1;
    bool skipping = false;
    while (!dat.AtEnd()) {
      const std::string line = CutLine(dat.ReadLine());
      if (line == kMessageMarker) {
        const bool chosen = valid && n == index;
        ++n;
        skipping = chosen;
        if (!chosen) {
          out.PutLine(kMessageMarker);
        } else if (replace) {
          out.PutLine(kMessageMarker);
          out.PutLine(CutTo(table[index].Stamp, kStampMax));
          out.PutLine(CutTo(table[index].Headline, kHeadlineMax));
          CopyEditedText(edit, out);
        }
      } else if (!skipping) {
        out.PutLine(line);
      }
    }
    if (replace) CloseOrStop(edit);
    CloseOrStop(dat);
    out.Close();
    partial.complete = true;
    CopyBackOver(name);
  });
}

void CopyFileBytes(const std::string& source, const std::string& destination) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) StopOpenFileError();
  Fd out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) StopOpenFileError();
  char block[kCopyBlock];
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
  }
  in.CloseOrStop(source);
  out.CloseOrStop(destination);
}

}  // namespace gzt
