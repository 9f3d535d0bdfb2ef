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

// reason: why a change was refused; done: the notice of a stored text
// ("Stored: <headline>").
void StoredOrKept(Kit& kit, EditFile& file, bool ran, StoreOutcome outcome, const std::string& reason,
                  const std::string& done) {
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
  // The program's own text, the file and the system's reason, then where the
  // text is.
  if (ran && outcome == StoreOutcome::CannotWrite)
    return PressAnyKey(kit, FitOnRow("Open File Error: ", reason, ". Kept in " + file.path()));
  if (ran && outcome == StoreOutcome::Refused)
    return PressAnyKey(kit, FitOnRow(kNotStored, reason, ". Kept in " + file.path()));
  PressAnyKey(kit, why + "the text is kept in " + file.path());
}

}  // namespace

bool RunStoreChange(Kit& kit, const std::function<StoreResult()>& store, StoreOutcome& outcome,
                    std::string* reason) {
  FileLock lock;
  if (!LockNewsFile(kit, lock, LocateNewsFile())) return false;
  OpenInfoBox(kit, " Updating ", kNewsFileName, "");
  const StoreResult result = store();
  ClosePopup(kit);
  lock.Release();
  // A blocked journal is told as the change's own failure.
  if (result.leftOver != LeftOver::Blocked) ShowLeftOver(kit, result.leftOver);
  outcome = result.outcome;
  if (reason) *reason = result.reason;
  return true;
}

void StoreNewMessage(App& app, EditFile& file) {
  const std::string stamp = MakeStamp(app.kit.clock());
  const std::string headline = app.messageTable[0].Headline;
  StoreOutcome outcome = StoreOutcome::Stored;
  std::string reason;
  const bool ran =
      RunStoreChange(app.kit, [&] { return InsertMessage(headline, stamp, file.path()); }, outcome, &reason);
  StoredOrKept(app.kit, file, ran, outcome, reason, "Added: " + headline);
}

void StoreEditedMessage(App& app, const PickedMessage& picked, const std::string& headline, EditFile& file) {
  StoreOutcome outcome = StoreOutcome::Stored;
  std::string reason;
  const bool ran = RunStoreChange(
      app.kit, [&] { return RewriteMessage(picked, true, headline, file.path()); }, outcome, &reason);
  StoredOrKept(app.kit, file, ran, outcome, reason, "Stored: " + headline);
}

}  // namespace gzt
