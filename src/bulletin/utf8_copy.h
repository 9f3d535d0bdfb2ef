// The UTF-8 copies of the bulletins, for BBS software and web terminals that
// speak UTF-8: every code page 437 character as its Unicode form, 0x01-0x1F
// and 0x7F of message text as the PC glyphs (☺ ☻ ♥ ... ⌂) the viewer shows,
// and only the bytes that colour codes, line ends and the Sysop's control
// codes need kept as control bytes.
#pragma once
#include <string>

#include "sys/file_writer.h"

namespace gzt {

// Frame strings and marquee rows: ESC, CR and LF are the colour codes' and
// line ends' own bytes; everything else is a character.
void AppendFrameUtf8(std::string& out, const std::string& cp437);
// Message text (stamps, headlines, text lines): every byte a character but
// NUL, which has no glyph of its own (the PC shows a blank) and stays NUL.
void AppendTextUtf8(std::string& out, const std::string& cp437);
// A control code line: the BBS reads its control bytes (0x00-0x1F, 0x7F) as
// they are; the bytes 0x80-0xFF are characters.
void AppendCodeUtf8(std::string& out, const std::string& cp437);

// One bulletin being written, and its UTF-8 copy when one is asked for: the
// same pieces go to both, each converted by what it is.
class BulletinWriter {
 public:
  explicit BulletinWriter(FileWriter& cp437, FileWriter* utf8 = nullptr) : cp437_(cp437), utf8_(utf8) {}

  void Put(const std::string& frame) {
    cp437_.Put(frame);
    if (utf8_) Copy(AppendFrameUtf8, frame);
  }
  void PutText(const std::string& text) {
    cp437_.Put(text);
    if (utf8_) Copy(AppendTextUtf8, text);
  }
  void PutCode(const std::string& code) {
    cp437_.Put(code);
    if (utf8_) Copy(AppendCodeUtf8, code);
  }
  void EndLine() {
    cp437_.EndLine();
    if (utf8_) utf8_->EndLine();
  }
  void PutLine(const std::string& frame) {
    Put(frame);
    EndLine();
  }

 private:
  void Copy(void (*convert)(std::string&, const std::string&), const std::string& piece) {
    converted_.clear();
    convert(converted_, piece);
    utf8_->Put(converted_);
  }
  FileWriter& cp437_;
  FileWriter* utf8_;
  std::string converted_;  // its storage reused piece after piece
};

}  // namespace gzt
