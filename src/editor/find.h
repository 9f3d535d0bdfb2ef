// Finding text and replacing it: ^Q F, ^Q A and ^L.
#pragma once
#include <string>

#include "editor/editor_state.h"

namespace gzt {

// What to look for, as the options typed after the text say: U ignores the
// case of letters, B searches backwards from the cursor, W takes whole words
// only, G searches the whole text (from its start, or its end backwards), N
// replaces without asking.
struct FindSpec {
  std::string text, replacement;
  bool replacing = false;
  bool ignoreCase = false, backwards = false, wholeWords = false, wholeText = false, noAsking = false;
};
FindSpec MakeFindSpec(const std::string& text, const std::string& options);

// Position of the first hit at or after from, or 0.
int FindForward(const EditorState& st, const FindSpec& f, int from);
// Position of the last hit starting before pos, or 0.
int FindBackward(const EditorState& st, const FindSpec& f, int pos);

// The commands: ask on the message row, then find (the cursor goes after
// the hit, or onto it backwards) or replace, asking Y/N/A/Q at each hit.
void FindCommand(EditorRun& run, uint8_t);
void ReplaceCommand(EditorRun& run, uint8_t);
// Repeats the last find or replace.
void FindAgain(EditorRun& run, uint8_t);

// Asks for a text on the message row, offering the one given: Enter keeps
// it, a typed character replaces it, the editing keys change it. False on Esc.
bool AskOnMessageRow(EditorRun& run, const std::string& prompt, std::string& text, int length);
// Y or N on the message row (Esc is N).
bool AskYesOnMessageRow(EditorRun& run, const std::string& question);

// Carries out a find or replace from the cursor without asking for it.
void RunFind(EditorRun& run, const FindSpec& f);

}  // namespace gzt
