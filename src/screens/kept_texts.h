// Edited texts left behind by sessions that ended before storing them (a
// hang-up or SIGTERM in the editor, a news file without room, a store that
// did not happen): at start-up each is offered to the Sysop, who stores it,
// goes on editing it, discards it, or leaves it for a later start.
#pragma once
#include "store/edit_file.h"
#include "kit/kit.h"
#include "screens/front_end.h"
#include "screens/message_session.h"

namespace gzt {

// Offers every saved text in the current directory that no other session
// holds, one after the other.
void OfferSavedTexts(Kit& kit, MessageSession& news, MessageEditor& editor);

// Stores a saved text for what it was written for: a new message, or the
// message it edits, found by the stamp and headline it had when picked (a
// message no longer there makes it a new message). The file goes once stored.
void StoreSavedText(Kit& kit, MessageSession& news, EditFile& file, const SavedText& text);

}  // namespace gzt
