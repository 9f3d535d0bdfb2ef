// Word wrap at the margin and the reformatting of paragraphs.
#pragma once
#include <string>

#include "editor/editor_state.h"

namespace gzt {

// Splits s at margin m: first never ends in a blank and is at most m long,
// except that leading blanks and one word longer than m give an empty first
// part; rest follows without its leading blanks.
void SplitAtMargin(const std::string& s, int m, std::string& first, std::string& rest);
// The same split of the len characters at s: the first part's length and
// where the rest starts (both len when s fits).
void SplitPoint(const char* s, int len, int m, int& firstLength, int& restStart);
// Breaks the current line at the margin and moves the cursor to the rest.
void WrapCurrentLine(EditorRun& run, bool strict);
// Joins the current paragraph (a run of lines that are not empty) and wraps
// it again at the margin.
void ReformatParagraph(EditorRun& run);
// Reformats every paragraph of the text.
void ReformatAll(EditorRun& run);

}  // namespace gzt
