/*
 * Carries the Sysop's message commands from the pick or the room check, through the headline
 * prompt and the editor, to the store functions. SelectMessage fills the MessageSession with the
 * table, the headlines and the listed file from one load, so a single number addresses the same
 * message in all three. Edit and Delete turn that number into a PickedMessage, which lets a change
 * by another process be noticed later. Edited text travels in an EditFile, while the headline
 * travels in the table entry.
 */
#include "screens/message_commands.h"

#include "store/control_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "screens/front_end.h"
#include "store/news_file.h"
#include "store/news_limits.h"
#include "screens/lock_question.h"
#include "screens/store_edited_text.h"
#include "kit/dir_pick.h"
#include "sys/file_lock.h"
#include "sys/file_writer.h"
#include "kit/line_input.h"
#include "kit/pick_list.h"
#include "kit/popups.h"
#include "sys/program_exit.h"
#include "sys/stale_temporaries.h"

namespace gzt {

namespace {

// Length of the blank stamp with which RoomForNewMessage measures the head lines of a message that
// does not exist yet.
constexpr uint64_t kStampBytes = 23;
constexpr char kPickedTextName[] = "GZT.MSG";

void ShowEmptyNotice(Kit& kit) { ShowNotice(kit, "Empty DAT file", "Use Add New Message", 2000); }

// The Sysop types into a message still there: one another session changed
// or removed meanwhile is to be picked again.
bool StillThere(Kit& kit, const PickedMessage& picked) {
  FileLock lock;
  if (!LockNewsFile(kit, lock, LocateNewsFile())) return false;
  LeftOver left;
  const bool there = PickedStillThere(picked, left);
  // Released before the messages below wait for a key, so an idle Sysop does not keep other
  // processes off the news file.
  lock.Release();
  ShowLeftOver(kit, left);
  if (!there) PressAnyKey(kit, "Changed or removed by another Gazetron meanwhile: pick it again.");
  return there;
}

// The editor starts from the text the Sysop picked, not from whatever lies
// at its old offset in GZT.DAT by the time the editor opens: the text goes
// to a file of this session's own, removed when the command ends.
class PickedText {
 public:
  PickedText(const PickedMessage& picked, NewsMessage& entry) {
    const std::string bytes = PickedTextBytes(picked);
    // TextSize has 16 bits: 65535 bytes still fit, 65536 would wrap to 0. Returning here leaves
    // made_ false, which the caller has to test before using name().
    if (bytes.size() > kMaxTextBytes) return;
    RemoveStalePickedTexts();
    name_ = SessionFileDirectory() + kPickedTextName + ".XXXXXX";
    // mkostemp replaces the X's inside name_ itself, so from here on name_ is the file's real
    // name, the one the editor opens and the destructor removes.
    const int fd = ::mkostemp(name_.data(), O_CLOEXEC);
    if (fd < 0) throw ProgramExit{1, {"Open File Error", name_ + ": " + std::strerror(errno)}};
    made_ = true;
    // Held while the command runs, so no other start takes it for a leftover.
    hold_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // hold_ duplicates fd and shares its open file description, which therefore stays open until
    // the destructor, whatever the writer does with fd.
    HoldTemporary(fd);
    FileWriter out;
    out.Adopt(fd, name_);
    out.Put(bytes);
    out.Close();
    // The copy holds nothing but this text, so the entry now points at its start. It no longer
    // describes a place in GZT.DAT until the index is loaded again.
    entry.TextOffset = 0;
    entry.TextSize = static_cast<uint16_t>(bytes.size());
  }
  // Unlinks first and lets go afterwards, so the file is never there under its name without a
  // holder.
  ~PickedText() {
    if (made_) ::unlink(name_.c_str());
    if (hold_ >= 0) ::close(hold_);
  }
  // A copy would remove the same file and close the same descriptor a second time.
  PickedText(const PickedText&) = delete;
  PickedText& operator=(const PickedText&) = delete;
  bool made() const { return made_; }
  const std::string& name() const { return name_; }

 private:
  static constexpr size_t kMaxTextBytes = 0xFFFF;
  std::string name_;
  bool made_ = false;
  int hold_ = -1;
};

}  // namespace

void RemoveStalePickedTexts() { RemoveUnheldTemporaries(SessionFileDirectory() + kPickedTextName); }

// Checked before the Sysop types anything.
bool RoomForNewMessage(Kit& kit) {
  EnsureNewsFile(kNewsFileName);
  const NewsFileFacts facts = ReadNewsFileFacts();
  if (facts.messages >= kMaxMessages) {
    PressAnyKey(kit, "GZT.DAT holds 55 messages, its most: delete one first.");
    return false;
  }
  // Measured with an empty headline and no text, the least a message can take. Passing therefore
  // does not promise that the finished message will fit; an exact fit passes.
  if (facts.size + MessageHeadBytes(std::string(kStampBytes, ' '), "") > kNewsFileMaxBytes) {
    PressAnyKey(kit, "GZT.DAT is at its 64 KiB limit: delete a message first.");
    return false;
  }
  return true;
}

void ShowLeftOver(Kit& kit, const LeftOver& left) {
  const std::string text = LeftOverText(left);
  if (!text.empty()) PressAnyKey(kit, text);
}

// Numbers outside the list, such as 0 or 56, give an empty string instead of reading past its end.
std::string HeadlineItem(const HeadlineList& headlines, int n) {
  return n >= 1 && n <= kMaxMessages ? headlines[static_cast<size_t>(n)] : std::string();
}

std::optional<uint16_t> SelectMessage(Kit& kit, MessageSession& news, const std::string& fileName, SelectCall call) {
  EnsureNewsFile(fileName);
  if (call == SelectCall::StartUp) return std::nullopt;
  const int count = LoadMessageIndex(news.messageTable, news.headlineList, news.listedNews);
  // An empty file, or one with text but no marker, holds no message.
  if (count == 0) {
    ShowEmptyNotice(kit);
    return std::nullopt;
  }
  // listedNews keeps the messages beyond the limit too: with 58 in the file and 55 loaded, the
  // notice says 3.
  const int inFile = static_cast<int>(news.listedNews.messages.size());
  if (inFile > count)
    PressAnyKey(kit, "Not listed, past the 55-message/64 KiB limit: " + std::to_string(inFile - count));
  PickListSpec params;
  params.left = 19;
  params.top = 8;
  params.right = 60;
  params.bottom = 19;
  params.title = " Select Message by HeadLine ";
  params.count = count;
  const HeadlineList& headlines = news.headlineList;
  params.item = [&headlines](int n) { return HeadlineItem(headlines, n); };
  if (PickList(kit, params, news.pickChoice) != PickEnd::Enter) return std::nullopt;
  return news.pickChoice;
}

bool EnterHeadline(Kit& kit, MessageTable& table, MessageEditor& editor, const std::string& sourceName, int index,
                   EditFile& file, const std::function<bool()>& beforeEditor) {
  // An import must not reach the table lookup below: its index, 100, lies beyond the messages'
  // numbers.
  const bool fresh = index == kNewMessageIndex || index == kImportIndex;
  std::string headline = fresh ? std::string() : table[static_cast<size_t>(index)].Headline;
  if (!kit.OpenWindow(PopupWindow(10, 13, 68, 15))) return false;
  LineInputSpec input;
  input.col = 11;
  input.row = 14;
  input.prompt = "Enter HeadLine: ";
  input.maxLength = static_cast<int>(kHeadlineMax);
  input.promptAttr = input.textAttr = input.controlAttr = 0x4F;
  // The headline is a line of GZT.DAT: a line end or the end-of-file byte in
  // it would split the message or cut the file there, and no control byte is
  // text for a caller's terminal (not even typed with ^P).
  input.refusedBytes = NonTextControlBytes();
  const LineInputEnd end = LineInput(kit, input, headline);
  kit.CloseWindow();
  if (end == LineInputEnd::Esc) return false;
  // Import's 100 becomes entry 0, while 7 stays entry 7. The new headline remains in the table
  // even when beforeEditor or the editor then ends the command without a text.
  table[index == kImportIndex ? 0 : static_cast<size_t>(index)].Headline = headline;
  // Runs after the prompt, so a message changed while the Sysop typed the headline is noticed
  // before any work goes into its text.
  if (beforeEditor && !beforeEditor()) return false;
  return EditMessageText(kit, editor, table, sourceName, index, file);
}

void AddNewMessage(Kit& kit, MessageSession& news, MessageEditor& editor) {
  if (!RoomForNewMessage(kit)) return;
  EditFile file;
  if (EnterHeadline(kit, news.messageTable, editor, kNewsFileName, kNewMessageIndex, file))
    StoreNewMessage(kit, news.messageTable[0].Headline, file);
}

void EditMessage(Kit& kit, MessageSession& news, MessageEditor& editor) {
  const std::optional<uint16_t> chosen = SelectMessage(kit, news, kNewsFileName);
  if (!chosen) return;
  const uint16_t index = news.selectedIndex = *chosen;
  const PickedMessage picked = PickOf(news.listedNews, index);
  const NewsMessage before = news.messageTable[index];
  const PickedText text(picked, news.messageTable[index]);
  if (!text.made()) {
    PressAnyKey(kit, "This message is too large to edit.");
    return;
  }
  // Built before EnterHeadline overwrites the headline in the table: a saved text finds its
  // message again by the stamp and headline it had when picked.
  EditFile file(TextPurpose{true, before.Stamp, before.Headline, PickedTextBytes(picked)});
  if (EnterHeadline(kit, news.messageTable, editor, text.name(), index, file, [&] { return StillThere(kit, picked); }))
    StoreEditedMessage(kit, picked, news.messageTable[index].Headline, file);
}

void DeleteMessage(Kit& kit, MessageSession& news) {
  const std::optional<uint16_t> chosen = SelectMessage(kit, news, kNewsFileName);
  if (!chosen) return;
  news.selectedIndex = *chosen;
  const PickedMessage picked = PickOf(news.listedNews, news.selectedIndex);
  ClearHelpLine(kit);
  const std::string question =
      "Delete [" + news.messageTable[news.selectedIndex].Headline + "] from Gazetron? Y/N";
  if (!AskYesNo(kit, question, 1, 1, 0x0E, 'N')) return;
  // The change goes by picked, not by the number, so a message that has since moved into that
  // place is not deleted instead.
  const std::optional<StoreResult> ran =
      RunStoreChange(kit, [&] { return RewriteMessage(picked, false, "", ""); });
  if (!ran) return;
  if (ran->outcome == StoreOutcome::MessageGone)
    PressAnyKey(kit, "Changed or removed by another Gazetron meanwhile: not deleted.");
  else if (ran->outcome == StoreOutcome::CannotWrite)
    PressAnyKey(kit, FitOnRow("Open File Error: ", ran->reason, ". Not deleted."));
  else if (ran->outcome == StoreOutcome::Stored)
    kit.PostNotice("Deleted: " + news.messageTable[news.selectedIndex].Headline);
}

void ImportText(Kit& kit, MessageSession& news, MessageEditor& editor) {
  if (!RoomForNewMessage(kit)) return;
  DirPickSpec params;
  params.mask = "*.*";
  params.attrMask = 0x3F;
  params.left = 20;
  params.top = 8;
  params.bottom = 20;
  params.columns = 3;
  std::string importFileName;
  const int status = PickFile(kit, params, importFileName);
  if (status != kPickFileOk || importFileName.empty()) return;
  EditFile file;
  // kImportIndex makes the loader read the file as a host text, from its start to its first 0x1A,
  // and refuse one holding a NUL. The headline lands in entry 0, where the store call reads it.
  if (EnterHeadline(kit, news.messageTable, editor, importFileName, kImportIndex, file))
    StoreNewMessage(kit, news.messageTable[0].Headline, file);
}

}  // namespace gzt
