// The commands that change the news file: Add New Message, Edit, Delete and
// Import Text, with the headline pick list and the headline prompt.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "store/edit_file.h"
#include "store/news_journal.h"
#include "kit/kit.h"
#include "screens/front_end.h"
#include "screens/message_session.h"

namespace gzt {

// Message numbers for EnterHeadline and the editor beyond 1-55.
constexpr int kNewMessageIndex = 0;
constexpr int kImportIndex = 100;

// Row 1 tells the Sysop what an interrupted update left, when anything.
void ShowLeftOver(Kit& kit, const LeftOver& left);

// Removes the copies of picked messages (GZT.MSG.XXXXXX beside the news
// file) that sessions killed during an Edit left and nobody holds.
void RemoveStalePickedTexts();

// The pick list's item function: headline n of the list.
std::string HeadlineItem(const HeadlineList& headlines, int n);

// Which call of SelectMessage: the one at start-up, or one of a command.
enum class SelectCall { StartUp, Pick };

// Makes sure the news file exists. The start-up call does only that; every
// later call loads the index and lets the Sysop pick a message by headline:
// the number of the one picked with Enter, nothing otherwise. An empty news
// file, or one without any message, gets the "Empty DAT file" notice instead.
// The index is loaded into news; the pick list opens on news.pickChoice and
// leaves it on the last item highlighted.
std::optional<uint16_t> SelectMessage(Kit& kit, MessageSession& news, const std::string& fileName,
                                      SelectCall call = SelectCall::Pick);

// Asks for the headline (starting from the message's own for 1-55, empty
// for a new or imported message), stores it in the table entry (entry 0 for
// an import) and runs the editor on sourceName. True when the editor wrote
// the text to file. Esc at the prompt stores nothing. beforeEditor, when
// given, runs once the headline is in and may call the edit off.
[[nodiscard]] bool EnterHeadline(Kit& kit, MessageTable& table, MessageEditor& editor, const std::string& sourceName,
                                 int index, EditFile& file, const std::function<bool()>& beforeEditor = {});

// A new message needs a place among the 55 and room for at least its head
// lines; row 1 says why not.
bool RoomForNewMessage(Kit& kit);

// The four message commands. Edit and Delete leave news.selectedIndex on
// the message picked.
void AddNewMessage(Kit& kit, MessageSession& news, MessageEditor& editor);
void EditMessage(Kit& kit, MessageSession& news, MessageEditor& editor);
void DeleteMessage(Kit& kit, MessageSession& news);
void ImportText(Kit& kit, MessageSession& news, MessageEditor& editor);

}  // namespace gzt
