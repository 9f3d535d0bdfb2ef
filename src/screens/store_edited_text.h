// Storing the text the editor saved to its file, once the editor is done:
// the file goes only when the message is stored; otherwise it stays, for the
// next start to offer, and row 1 says where it is and why.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "store/edit_file.h"
#include "store/news_file.h"
#include "kit/kit.h"

namespace gzt {

// One change of the news file as the Sysop sees it: the lock (asking
// whether to wait longer), the " Updating " box while the store reads,
// compares and writes, and row 1 on what an interrupted update left. The
// store's result, or nothing when the Sysop gave up waiting for the lock
// (nothing changed).
std::optional<StoreResult> RunStoreChange(Kit& kit, const std::function<StoreResult()>& store);

// As a new message with the headline given.
void StoreNewMessage(Kit& kit, const std::string& headline, EditFile& file);
// In place of the picked message, with the headline given.
void StoreEditedMessage(Kit& kit, const PickedMessage& picked, const std::string& headline, EditFile& file);

}  // namespace gzt
