#include "news/store_edited_text.h"

#include <cstring>

#include "news/news_file.h"
#include "news/news_limits.h"
#include "screen/popups.h"

namespace gzt {

namespace {

constexpr uint64_t kStampBytes = 23;

// The saved text may still make the file too large for the index to reach
// every message. A change that does not grow the file is always taken.
bool NewSizeFits(uint64_t removedBytes, uint64_t addedHeadBytes, const EditFile& file) {
  const uint64_t size = ReadNewsFileFacts().size;
  const uint64_t added = addedHeadBytes + StoredTextBytes(file.path());
  const uint64_t after = size > removedBytes ? size - removedBytes + added : added;
  return after <= kNewsFileMaxBytes || after <= size;
}

void StoredOrKept(Kit& kit, EditFile& file, bool stored, const std::string& why) {
  if (stored) {
    // Left behind, a stored text would be offered again at the next start.
    const int err = file.Remove();
    if (err != 0) PressAnyKey(kit, "Stored, but " + file.path() + " cannot be removed: " + std::strerror(err));
    return;
  }
  file.Release();
  PressAnyKey(kit, why + "the text is kept in " + file.path());
}

constexpr char kNoRoom[] = "No room in GZT.DAT (64 KiB): ";
constexpr char kNotStored[] = "Not stored: ";

}  // namespace

void StoreNewMessage(App& app, EditFile& file) {
  // Its head lines with a fresh 23-character stamp, and its text.
  const uint64_t head = MessageHeadBytes(std::string(kStampBytes, ' '), app.messageTable[0].Headline);
  if (!NewSizeFits(0, head, file)) return StoredOrKept(app.kit, file, false, kNoRoom);
  StoredOrKept(app.kit, file, InsertMessage(app.kit, app.messageTable, file.path()), kNotStored);
}

void StoreEditedMessage(App& app, int index, const NewsMessage& before, EditFile& file) {
  const NewsMessage& after = app.messageTable[static_cast<size_t>(index)];
  if (!NewSizeFits(MessageHeadBytes(before.Stamp, before.Headline) + before.TextSize,
                   MessageHeadBytes(after.Stamp, after.Headline), file))
    return StoredOrKept(app.kit, file, false, kNoRoom);
  StoredOrKept(app.kit, file, RewriteMessage(app.kit, app.messageTable, index, true, file.path()), kNotStored);
}

}  // namespace gzt
