#include "screens/kept_texts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "screens/front_end.h"
#include "screens/message_commands.h"
#include "store/control_bytes.h"
#include "store/news_file.h"
#include "screens/store_edited_text.h"
#include "sys/line_reader.h"
#include "sys/safe_open.h"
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

// The news file as it is, or nothing when it is no plain file of ours to read.
std::string ReadNewsBytes(const std::string& path) {
  std::string bytes;
  ReadPlainFile(path, kNewsFileReadCap, &bytes, nullptr);
  return bytes;
}

// The message's lines as the news file stores them.
std::string StoredForm(const std::string& text) {
  LineReader in;
  in.OpenBytes(text);
  std::string out;
  while (!in.AtEnd()) out += CutTo(in.ReadLine(), kTextLineMax) + "\r\n";
  return out;
}

// A session stopped between storing a text and removing its file leaves a
// text that is in the news file already: storing it again would double it.
bool AlreadyStored(App& app, const SavedText& t) {
  const int count = LoadMessageIndex(app.messageTable, app.headlineList);
  const std::string dat = ReadNewsBytes(LocateNewsFile());
  const std::string stored = StoredForm(t.text);
  for (int i = 1; i <= count; ++i) {
    const NewsMessage& m = app.messageTable[static_cast<size_t>(i)];
    if (m.Headline != t.headline || (t.purpose.edit && m.Stamp != t.purpose.stamp)) continue;
    if (m.TextSize == stored.size() && m.TextOffset <= dat.size() && dat.compare(m.TextOffset, m.TextSize, stored) == 0) return true;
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

void EditAgain(App& app, EditFile& file, SavedText& t) {
  app.messageTable[0].Headline = t.headline;
  bool saved = false;
  EditMessageText(app.kit, app.editor, app.messageTable, file.path(), kSavedTextEntry, file, saved);
  if (!saved) return Kept(app.kit, file);
  StoreSavedText(app, file, t);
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

void StoreSavedText(App& app, EditFile& file, const SavedText& kept) {
  // A kept text may come from an older version, or have been changed on
  // disk: what is no text for a bulletin is left out before it is stored.
  SavedText text = kept;
  const size_t leftOut =
      StripNonTextControlBytes(text.text) + StripNonTextControlBytesFromLine(text.headline);
  if (leftOut > 0) {
    const int err = file.Write(text.headline, text.text);
    if (err != 0) {
      PressAnyKey(app.kit, "Cannot store the kept text: " + std::string(std::strerror(err)));
      return Kept(app.kit, file);
    }
    PressAnyKey(app.kit, std::to_string(leftOut) + " control character" + (leftOut == 1 ? "" : "s") +
                             " (ESC and the like) left out: no text for a bulletin.");
  }
  if (text.purpose.edit) {
    // A kept text knows the stamp and headline of the message it edits, and
    // its text as picked: a message another session changed since is not the
    // one edited, and storing over it would lose that session's work.
    ParsedNewsFile news;
    const int count = LoadMessageIndex(app.messageTable, app.headlineList, news);
    for (int i = 1; i <= count; ++i) {
      const NewsMessage& m = app.messageTable[static_cast<size_t>(i)];
      if (m.Stamp != text.purpose.stamp || m.Headline != text.purpose.oldHeadline) continue;
      PickedMessage picked = PickOf(news, i);
      if (text.purpose.oldText) {
        picked.lines = TextLines(*text.purpose.oldText);
        if (FindPicked(news, picked) == 0) continue;
      }
      return StoreEditedMessage(app, picked, text.headline, file);
    }
    PressAnyKey(app.kit, "The message it edits was changed or removed: it is stored as a new message.");
  }
  if (!RoomForNewMessage(app.kit)) return Kept(app.kit, file);
  app.messageTable[0].Headline = text.headline;
  StoreNewMessage(app, file);
}

void OfferSavedTexts(App& app) {
  std::vector<std::string> names = SavedTextNames();
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    EditFile file;
    SavedText text;
    if (!file.Adopt(name, text)) continue;
    switch (AskWhatToDo(app.kit, text, AlreadyStored(app, text))) {
      case Choice::Store: StoreSavedText(app, file, text); break;
      case Choice::Edit: EditAgain(app, file, text); break;
      case Choice::Discard: Discard(app.kit, file, text); break;
      case Choice::Later: file.Release(); break;
    }
  }
}

}  // namespace gzt
