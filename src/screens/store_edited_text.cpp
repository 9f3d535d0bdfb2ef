#include "screens/store_edited_text.h"

#include <cstring>

#include "screens/lock_question.h"
#include "screens/message_commands.h"
#include "store/stamp.h"
#include "sys/file_lock.h"
#include "kit/popups.h"

namespace gzt {

namespace {

// Why a text was not stored, ahead of "the text is kept in <file>".
struct OutcomeText {
  StoreOutcome outcome;
  const char* why;
};
const OutcomeText kOutcomeTexts[] = {
    {StoreOutcome::MessageGone, "Changed or removed meanwhile: "},
    {StoreOutcome::NoRoom, "No room in GZT.DAT (64 KiB): "},
    {StoreOutcome::TooMany, "GZT.DAT holds 55 messages: "},
};
constexpr char kNotStored[] = "Not stored: ";

// done: the notice of a stored text ("Stored: <headline>").
void StoredOrKept(Kit& kit, EditFile& file, bool ran, StoreOutcome outcome, const std::string& done) {
  if (ran && outcome == StoreOutcome::Stored) {
    // Left behind, a stored text would be offered again at the next start.
    const int err = file.Remove();
    if (err != 0) PressAnyKey(kit, "Stored, but " + file.path() + " cannot be removed: " + std::strerror(err));
    kit.PostNotice(done);
    return;
  }
  file.Release();
  if (ran && outcome == StoreOutcome::TextMissing) return PressAnyKey(kit, "The edited text is gone: nothing stored.");
  std::string why = kNotStored;
  for (const OutcomeText& t : kOutcomeTexts)
    if (ran && t.outcome == outcome) why = t.why;
  PressAnyKey(kit, why + "the text is kept in " + file.path());
}

}  // namespace

bool RunStoreChange(Kit& kit, const std::function<StoreResult()>& store, StoreOutcome& outcome) {
  FileLock lock;
  if (!LockNewsFile(kit, lock, LocateNewsFile())) return false;
  OpenInfoBox(kit, " Updating ", kNewsFileName, "");
  const StoreResult result = store();
  ClosePopup(kit);
  lock.Release();
  ShowLeftOver(kit, result.leftOver);
  outcome = result.outcome;
  return true;
}

void StoreNewMessage(App& app, EditFile& file) {
  const std::string stamp = MakeStamp(app.kit.clock());
  const std::string headline = app.messageTable[0].Headline;
  StoreOutcome outcome = StoreOutcome::Stored;
  const bool ran =
      RunStoreChange(app.kit, [&] { return InsertMessage(headline, stamp, file.path()); }, outcome);
  StoredOrKept(app.kit, file, ran, outcome, "Added: " + headline);
}

void StoreEditedMessage(App& app, const PickedMessage& picked, const std::string& headline, EditFile& file) {
  StoreOutcome outcome = StoreOutcome::Stored;
  const bool ran =
      RunStoreChange(app.kit, [&] { return RewriteMessage(picked, true, headline, file.path()); }, outcome);
  StoredOrKept(app.kit, file, ran, outcome, "Stored: " + headline);
}

}  // namespace gzt
