/*
 * Carries out the commands to add, edit, delete and import messages. Editing and deleting start
 * with SelectMessage, which reloads the index from the file so that the picked number matches the
 * file's order; adding and importing start with RoomForNewMessage. Except for a deletion,
 * EnterHeadline then puts the headline into the message table and runs the editor, and only a
 * saved text goes on to be stored. The steps hand their results on through App: chosen,
 * selectedIndex and saved.
 */
#include "news/message_commands.h"

#include "editor/front_end.h"
#include "news/news_file.h"
#include "news/news_limits.h"
#include "news/store_edited_text.h"
#include "screen/dir_pick.h"
#include "screen/line_input.h"
#include "screen/line_reader.h"
#include "screen/pick_list.h"
#include "screen/popups.h"

namespace gzt {

namespace {

constexpr uint64_t kStampBytes = 23;

bool NewsFileEmpty() {
  LineReader in;
  int err = 0;
  if (!in.Open(LocateNewsFile(), &err)) return false;  // LoadMessageIndex reports it
  const bool empty = in.AtEnd();
  in.Close(&err);
  return empty;
}

void ShowEmptyNotice(Kit& kit) { ShowNotice(kit, "Empty DAT file", "Use Add New Message", 2000); }

}  // namespace

// Checked before the Sysop types anything.
bool RoomForNewMessage(Kit& kit) {
  EnsureNewsFile(kNewsFileName);
  const NewsFileFacts facts = ReadNewsFileFacts();
  if (facts.messages >= kMaxMessages) {
    PressAnyKey(kit, "GZT.DAT holds 55 messages, its most: delete one first.");
    return false;
  }
  // Counts the smallest head a new message can have: marker 4 + 2 bytes, stamp 23 + 2, empty
  // headline 0 + 2, so 33. The text does not exist yet; its size is checked when it is stored.
  if (facts.size + MessageHeadBytes(std::string(kStampBytes, ' '), "") > kNewsFileMaxBytes) {
    PressAnyKey(kit, "GZT.DAT is at its 64 KiB limit: delete a message first.");
    return false;
  }
  return true;
}

// Messages count from 1; an n outside the table gives a blank item instead of reading past the
// list.
std::string HeadlineItem(const HeadlineList& headlines, int n) {
  return n >= 1 && n <= kMaxMessages ? headlines[static_cast<size_t>(n)] : std::string();
}

void SelectMessage(App& app, const std::string& fileName, uint16_t& selectedIndex, bool& chosen) {
  chosen = false;
  EnsureNewsFile(fileName);
  if (!app.newsFilePrepared) {
    app.newsFilePrepared = true;
    return;
  }
  if (NewsFileEmpty()) {
    ShowEmptyNotice(app.kit);
    return;
  }
  const int count = LoadMessageIndex(app.messageTable, app.headlineList);
  // A file with text but no marker holds no message either.
  if (count == 0) {
    ShowEmptyNotice(app.kit);
    return;
  }
  // Counts every marker in the file, while count stops at what the index can reach: 58 against 55
  // reports 3.
  const int inFile = ReadNewsFileFacts().messages;
  if (inFile > count)
    PressAnyKey(app.kit, "Not listed, past the 55-message/64 KiB limit: " + std::to_string(inFile - count));
  PickListSpec params;
  params.left = 19;
  params.top = 8;
  params.right = 60;
  params.bottom = 19;
  params.title = " Select Message by HeadLine ";
  params.count = count;
  const HeadlineList& headlines = app.headlineList;
  params.item = [&headlines](int n) { return HeadlineItem(headlines, n); };
  // On any other end selectedIndex keeps its old value, so callers must test chosen before using
  // it.
  if (PickList(app.kit, params, app.pickChoice) == PickEnd::Enter) {
    selectedIndex = app.pickChoice;
    chosen = true;
  }
}

void EnterHeadline(App& app, const std::string& sourceName, int index, EditFile& file, bool& saved) {
  saved = false;
  const bool fresh = index == kNewMessageIndex || index == kImportIndex;
  std::string headline = fresh ? std::string() : app.messageTable[static_cast<size_t>(index)].Headline;
  if (!app.kit.OpenWindow(PopupWindow(10, 13, 68, 15))) return;
  LineInputSpec input;
  input.col = 11;
  input.row = 14;
  input.prompt = "Enter HeadLine: ";
  input.maxLength = static_cast<int>(kHeadlineMax);
  input.promptAttr = input.textAttr = input.controlAttr = 0x4F;
  const LineInputEnd end = LineInput(app.kit, input, headline);
  app.kit.CloseWindow();
  if (end == LineInputEnd::Esc) return;
  // An import's headline goes to entry 0, where InsertMessage looks for it.
  app.messageTable[index == kImportIndex ? 0 : static_cast<size_t>(index)].Headline = headline;
  EditMessageText(app.kit, app.editor, app.messageTable, sourceName, index, file, saved);
}

void AddNewMessage(App& app) {
  if (!RoomForNewMessage(app.kit)) return;
  EditFile file;
  EnterHeadline(app, kNewsFileName, kNewMessageIndex, file, app.saved);
  if (app.saved) StoreNewMessage(app, file);
}

void EditMessage(App& app) {
  SelectMessage(app, kNewsFileName, app.selectedIndex, app.chosen);
  if (!app.chosen) return;
  // Copied before EnterHeadline overwrites the table entry: StoreEditedMessage needs the old head
  // and text size to work out how many bytes the replacement frees.
  const NewsMessage before = app.messageTable[app.selectedIndex];
  EditFile file(TextPurpose{true, before.Stamp, before.Headline});
  EnterHeadline(app, kNewsFileName, app.selectedIndex, file, app.saved);
  if (app.saved) StoreEditedMessage(app, app.selectedIndex, before, file);
}

void DeleteMessage(App& app) {
  SelectMessage(app, kNewsFileName, app.selectedIndex, app.chosen);
  if (!app.chosen) return;
  // Row 1 is blanked first, so nothing older shows beyond the end of a short question.
  ClearHelpLine(app.kit);
  const std::string question =
      "Delete [" + app.messageTable[app.selectedIndex].Headline + "] from Gazetron? Y/N";
  if (AskYesNo(app.kit, question, 1, 1, 0x0E, 'N'))
    RewriteMessage(app.kit, app.messageTable, app.selectedIndex, false);
}

void ImportText(App& app) {
  // Cleared so that a name from an earlier import cannot be taken for this pick.
  app.importFileName.clear();
  if (!RoomForNewMessage(app.kit)) return;
  DirPickSpec params;
  params.mask = "*.*";
  params.attrMask = 0x3F;
  params.left = 20;
  params.top = 8;
  params.bottom = 20;
  params.columns = 3;
  const int status = PickFile(app.kit, params, app.importFileName);
  if (status != kPickFileOk || app.importFileName.empty()) return;
  EditFile file;
  EnterHeadline(app, app.importFileName, kImportIndex, file, app.saved);
  if (app.saved) StoreNewMessage(app, file);
}

}  // namespace gzt
