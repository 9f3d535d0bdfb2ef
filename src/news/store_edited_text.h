// Storing the text the editor saved to its file, once the editor is done:
// the file goes only when the message is stored; otherwise it stays, for the
// next start to offer, and row 1 says where it is.
#pragma once
#include "editor/edit_file.h"
#include "shell/app.h"

namespace gzt {

// As a new message with the headline of table entry 0.
void StoreNewMessage(App& app, EditFile& file);
// In place of message index (before: the entry as it was when picked).
void StoreEditedMessage(App& app, int index, const NewsMessage& before, EditFile& file);

}  // namespace gzt
