// The bytes a message's lines (its headline and text) may not hold. The
// bulletins carry message text to every caller's terminal, where a C0 control
// byte is no character but a command: ESC starts a sequence (an OSC 52 writes
// the caller's clipboard, others retitle the window or redefine keys), BEL
// rings, BS and a lone CR overwrite the frame, SO switches the character set,
// ENQ asks for the answerback; in the plain GZT.ASC each shows as garbage. So
// none but TAB (laid out as blanks by the rebuild) goes into GZT.DAT, nor
// DEL. The bytes 0x80-0xFF are code page 437 characters and stay.
//
// They are kept out where text comes in: typing with ^P (refused), an
// imported file and a kept text (left out, and the Sysop told how many). A
// GZT.DAT edited by hand, and the control codes of Setup, are the Sysop's own
// on purpose: the rebuild writes them as they are.
#pragma once
#include <cstddef>
#include <string>

namespace gzt {

// True for a byte that is no text of a message line.
bool IsNonTextControlByte(unsigned char c);

// Every such byte, for a field's list of bytes it refuses.
const std::string& NonTextControlBytes();

// Removes every such byte from a text of lines, but its line ends: an LF
// stays, and so does a CR before it; a lone CR becomes CR LF, the line end
// every reader of GZT.DAT takes it for. Returns how many bytes went.
size_t StripNonTextControlBytes(std::string& text);

// The same for one line (a headline): every such byte goes.
size_t StripNonTextControlBytesFromLine(std::string& line);

}  // namespace gzt
