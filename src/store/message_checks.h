// The checks of every byte that reaches GZT.DAT, whichever way it comes
// (typed, imported, or a text kept from an earlier session): the store
// applies them at its one door, so no headline can split a message or end
// the file, and no text line can read back as the line that opens a message.
#pragma once
#include <string>
#include <vector>

namespace gzt {

// Why a headline cannot be a line of GZT.DAT (it holds a CR, an LF, a 0x1A
// or a NUL), or empty when it can.
std::string HeadlineProblem(const std::string& headline);

// The lines one text line becomes in GZT.DAT so that it reads back as text:
// a bare LF in it ends a line when the file is read, so it is split there;
// a line that is exactly the marker gets one blank after it.
void AppendStoredTextLines(const std::string& line, std::vector<std::string>& out);

}  // namespace gzt
