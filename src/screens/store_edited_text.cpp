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

// ran: the store's result, nothing when the Sysop gave up on the lock;
// done: the notice of a stored text ("Stored: <headline>").
void StoredOrKept(Kit& kit, EditFile& file, const std::optional<StoreResult>& ran, const std::string& done) {
  const StoreOutcome outcome = ran ? ran->outcome : StoreOutcome::Stored;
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
    return PressAnyKey(kit, FitOnRow("Open File Error: ", ran->reason, ". Kept in " + file.path()));
  if (ran && outcome == StoreOutcome::Refused)
    return PressAnyKey(kit, FitOnRow(kNotStored, ran->reason, ". Kept in " + file.path()));
  PressAnyKey(kit, why + "the text is kept in " + file.path());
}

}  // namespace

std::optional<StoreResult> RunStoreChange(Kit& kit, const std::function<StoreResult()>& store) {
  FileLock lock;
  if (!LockNewsFile(kit, lock, LocateNewsFile())) return std::nullopt;
  OpenInfoBox(kit, " Updating ", kNewsFileName, "");
  const StoreResult result = store();
  ClosePopup(kit);
  lock.Release();
  // A blocked journal is told as the change's own failure.
  if (result.leftOver != LeftOver::Blocked) ShowLeftOver(kit, result.leftOver);
  return result;
}

void StoreNewMessage(Kit& kit, const std::string& headline, EditFile& file) {
  const std::string stamp = MakeStamp(kit.clock());
  const std::optional<StoreResult> ran =
      RunStoreChange(kit, [&] { return InsertMessage(headline, stamp, file.path()); });
  StoredOrKept(kit, file, ran, "Added: " + headline);
}

void StoreEditedMessage(Kit& kit, const PickedMessage& picked, const std::string& headline, EditFile& file) {
  const std::optional<StoreResult> ran =
      RunStoreChange(kit, [&] { return RewriteMessage(picked, true, headline, file.path()); });
  StoredOrKept(kit, file, ran, "Stored: " + headline);
}

}  // namespace gzt
