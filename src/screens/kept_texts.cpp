#include "screens/kept_texts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "screens/front_end.h"
#include "screens/message_commands.h"
#include "store/control_bytes.h"
#include "store/news_file.h"
#include "screens/store_edited_text.h"
#include "store/message_checks.h"
#include "screens/lock_question.h"
#include "sys/file_lock.h"
#include "sys/line_reader.h"
#include "kit/popups.h"

namespace gzt {

namespace {

constexpr int kLeft = 6, kTop = 6, kRight = 75, kBottom = 18;
constexpr int kPreviewLines = 5;
constexpr TextAttr kTextAttr = 0x1F;
constexpr TextAttr kInfoAttr = 0x13;
constexpr TextAttr kChoiceAttr = 0x1E;
constexpr TextAttr kMessageAttr = 0x0E;

enum class Choice { Store, Edit, Discard, Later };

struct ChoiceKey {
  char key;
  Choice choice;
};
const ChoiceKey kChoiceKeys[] = {
    {'Y', Choice::Store}, {'E', Choice::Edit}, {'N', Choice::Discard}, {'\x1B', Choice::Later}};

// What the text is for, on two lines.
void ShowPurpose(Kit& kit, const SavedText& t) {
  if (!t.purpose.edit) return kit.WindowWrite(2, 2, "For:      a new message", kInfoAttr);
  kit.WindowWrite(2, 2, "For:      an edit of \"" + t.purpose.oldHeadline + "\"", kInfoAttr);
  kit.WindowWrite(2, 3, "          of " + t.purpose.stamp, kInfoAttr);
}

// The text's first lines, as the editor shows them.
std::vector<std::string> Preview(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (lines.size() < static_cast<size_t>(kPreviewLines) && at <= text.size()) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

// Lines that each end in CR LF.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// The message's lines as the news file stores them.
std::vector<std::string> StoredForm(const std::string& text) {
  LineReader in;
  in.OpenBytes(text);
  std::vector<std::string> lines;
  while (!in.AtEnd()) AppendStoredTextLines(in.ReadLine(), lines);
  for (std::string& line : lines) line = StoredLine(line);
  return lines;
}

// A session stopped between storing a text and removing its file leaves a
// text that is in the news file already: storing it again would double it.
// GZT.DAT is read once, under its lock, so another session's change cannot
// fall between two readings.
bool AlreadyStored(Kit& kit, const SavedText& t) {
  FileLock lock;
  const std::string name = LocateNewsFile();
  if (!LockNewsFile(kit, lock, name)) return false;
  ParsedNewsFile news;
  if (ReadNewsFile(name, news).outcome != NewsReadOutcome::Read) return false;
  const std::vector<std::string> stored = StoredForm(t.text);
  for (const ParsedMessage& m : news.messages) {
    if (Cut(m.headline, kHeadlineMax) != t.headline || (t.purpose.edit && Cut(m.stamp, kStampMax) != t.purpose.stamp))
      continue;
    if (m.lines.size() != stored.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < stored.size(); ++i) same = StoredLine(m.lines[i]) == stored[i];
    if (same) return true;
  }
  return false;
}

Choice AskWhatToDo(Kit& kit, const SavedText& t, bool stored) {
  if (!kit.OpenWindow(PopupWindow(kLeft, kTop, kRight, kBottom, " Text Kept From An Earlier Session ")))
    return Choice::Later;
  kit.WindowWrite(2, 1, "HeadLine: " + t.headline, kInfoAttr);
  ShowPurpose(kit, t);
  if (stored) kit.WindowWrite(2, 4, "GZT.DAT holds this message already.", kChoiceAttr);
  const int width = kRight - kLeft - 3;
  int row = 5;
  for (const std::string& line : Preview(t.text)) {
    std::string shown = line.substr(0, static_cast<size_t>(width));
    shown.resize(static_cast<size_t>(width), ' ');
    kit.WindowWrite(2, row++, shown, kTextAttr);
  }
  const std::string question = "Y store it   E go on editing   N discard it   Esc later";
  kit.WindowWrite(2, kBottom - kTop - 1, question, kChoiceAttr);
  Screen& s = kit.screen;
  const CursorShape shape = s.cursorShape;
  s.cursorShape = CursorShape::Normal;
  s.GotoXY(kLeft + 2 + static_cast<int>(question.size()) + 2, kBottom - 1);
  Choice choice = Choice::Later;
  for (bool chosen = false; !chosen;) {
    const int c = std::toupper(KeyChar(kit.ReadKey()));
    for (const ChoiceKey& k : kChoiceKeys)
      if (c == k.key) {
        choice = k.choice;
        chosen = true;
      }
  }
  s.cursorShape = shape;
  kit.CloseWindow();
  return choice;
}

void Kept(Kit& kit, EditFile& file) {
  file.Release();
  PressAnyKey(kit, "Not stored: the text is kept in " + file.path());
}

// False when the text is too large for the editor: the offer is made again.
bool EditAgain(Kit& kit, MessageSession& news, MessageEditor& editor, EditFile& file, SavedText& t) {
  if (t.text.size() + 3 > kEditCapacity) {
    PressAnyKey(kit, "Too large to edit (" + std::to_string(t.text.size()) + " bytes): " + file.path());
    return false;
  }
  news.messageTable[0].Headline = t.headline;
  if (!EditMessageText(kit, editor, news.messageTable, file.path(), kSavedTextEntry, file)) {
    Kept(kit, file);
    return true;
  }
  StoreSavedText(kit, news, file, t);
  return true;
}

void Discard(Kit& kit, EditFile& file, const SavedText& t) {
  ClearHelpLine(kit);
  if (!AskYesNo(kit, "Discard the kept text [" + t.headline + "] for good? Y/N", 1, 1, kMessageAttr, 'N')) {
    ClearHelpLine(kit);
    return Kept(kit, file);
  }
  ClearHelpLine(kit);
  const int err = file.Remove();
  if (err != 0) PressAnyKey(kit, file.path() + " cannot be removed: " + std::strerror(err));
}

}  // namespace

void StoreSavedText(Kit& kit, MessageSession& news, EditFile& file, const SavedText& kept) {
  // A kept text may come from an older version, or have been changed on
  // disk: what is no text for a bulletin is left out before it is stored.
  SavedText text = kept;
  const size_t leftOut =
      StripNonTextControlBytes(text.text) + StripNonTextControlBytesFromLine(text.headline);
  if (leftOut > 0) {
    const int err = file.Write(text.headline, text.text);
    if (err != 0) {
      PressAnyKey(kit, "Cannot store the kept text: " + std::string(std::strerror(err)));
      return Kept(kit, file);
    }
    PressAnyKey(kit, std::to_string(leftOut) + " control character" + (leftOut == 1 ? "" : "s") +
                             " (ESC and the like) left out: no text for a bulletin.");
  }
  if (text.purpose.edit) {
    // A kept text knows the stamp and headline of the message it edits, and
    // its text as picked: a message another session changed since is not the
    // one edited, and storing over it would lose that session's work.
    ParsedNewsFile listed;
    const int count = LoadMessageIndex(news.messageTable, news.headlineList, listed);
    for (int i = 1; i <= count; ++i) {
      const NewsMessage& m = news.messageTable[static_cast<size_t>(i)];
      if (m.Stamp != text.purpose.stamp || m.Headline != text.purpose.oldHeadline) continue;
      PickedMessage picked = PickOf(listed, i);
      if (text.purpose.oldText) {
        picked.lines = TextLines(*text.purpose.oldText);
        if (FindPicked(listed, picked) == 0) continue;
      }
      return StoreEditedMessage(kit, picked, text.headline, file);
    }
    PressAnyKey(kit, "The message it edits was changed or removed: it is stored as a new message.");
  }
  if (!RoomForNewMessage(kit)) return Kept(kit, file);
  news.messageTable[0].Headline = text.headline;
  StoreNewMessage(kit, text.headline, file);
}

void OfferSavedTexts(Kit& kit, MessageSession& news, MessageEditor& editor) {
  RemoveUnusedReserves();
  std::vector<std::string> names = SavedTextNames();
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    EditFile file;
    SavedText text;
    if (!file.Adopt(name, text)) continue;
    const bool stored = AlreadyStored(kit, text);
    for (bool asked = false; !asked;) {
      asked = true;
      switch (AskWhatToDo(kit, text, stored)) {
        case Choice::Store: StoreSavedText(kit, news, file, text); break;
        case Choice::Edit: asked = EditAgain(kit, news, editor, file, text); break;
        case Choice::Discard: Discard(kit, file, text); break;
        case Choice::Later: file.Release(); break;
      }
    }
  }
}

}  // namespace gzt
