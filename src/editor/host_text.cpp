#include "editor/host_text.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>

#include "sys/cp437.h"
#include "sys/tab_stops.h"

namespace gzt {

namespace {
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// The C locale for the length of one conversion: glibc's transliteration
// consults the current locale's tables, and the import is to give the same
// look-alikes whatever the Sysop's locale is.
class CLocaleScope {
 public:
  CLocaleScope() : c_(newlocale(LC_ALL_MASK, "C", nullptr)), old_(c_ ? uselocale(c_) : nullptr) {}
  ~CLocaleScope() {
    if (!c_) return;
    uselocale(old_);
    freelocale(c_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t c_;
  locale_t old_;
};

// One converter from UTF-8 to code page 437 with look-alikes.
class Cp437Converter {
 public:
  Cp437Converter() : cd_(iconv_open("CP437//TRANSLIT", "UTF-8")) {}
  ~Cp437Converter() {
    if (ok()) iconv_close(cd_);
  }
  Cp437Converter(const Cp437Converter&) = delete;
  Cp437Converter& operator=(const Cp437Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Appends the code page 437 form of one well-formed sequence; false when
  // iconv has none (then nothing is appended).
  bool Append(std::string& out, const char* sequence, size_t length) {
    // A well-formed UTF-8 sequence is at most four bytes.
    char in[4];
    if (length == 0 || length > sizeof in) return false;
    std::copy(sequence, sequence + length, in);
    char buffer[32];
    char* from = in;
    size_t left = length;
    char* to = buffer;
    size_t room = sizeof buffer;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &from, &left, &to, &room) == static_cast<size_t>(-1) || left != 0) return false;
    out.append(buffer, static_cast<size_t>(to - buffer));
    return true;
  }

 private:
  iconv_t cd_;
};
}  // namespace

bool LooksLikeUtf8(const std::string& text) {
  // A UTF-8 file edited once in a Latin-1 editor keeps a stray byte or two:
  // it is still UTF-8 (the stray bytes become "?"), while a code page 437
  // text almost never holds a well-formed sequence at all.
  size_t characters = 0, stray = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t u = 0;
    const size_t n = Utf8SequenceAt(text, i, &u);
    if (n == 0) ++stray;
    if (n > 1) ++characters;
    i += n == 0 ? 1 : n;
  }
  return characters > 0 && characters > stray;
}

bool IsPlainlyBinary(const std::string& bytes) { return bytes.find('\0') != std::string::npos; }

std::string Utf8TextToCp437(const std::string& utf8) {
  CLocaleScope cLocale;
  Cp437Converter converter;
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t u = 0;
    const size_t n = Utf8SequenceAt(utf8, i, &u);
    if (n == 1) {
      out.push_back(utf8[i]);
    } else if (u == 0xA0) {
      out.push_back(' ');  // code page 437 has it as 0xFF, the telnet command byte
    } else if (n == 0 || !converter.ok() || !converter.Append(out, utf8.data() + i, n)) {
      out.push_back('?');
    }
    i += n == 0 ? 1 : n;
  }
  return out;
}

std::string HostTextToEditorText(const std::string& text) {
  std::string cp437;
  if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) cp437 = Utf8TextToCp437(text.substr(kByteOrderMark.size()));
  else if (LooksLikeUtf8(text)) cp437 = Utf8TextToCp437(text);
  else cp437 = text;
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 16);
  for (size_t i = 0; i < cp437.size(); ++i) {
    if (cp437[i] == '\n' && (i == 0 || cp437[i - 1] != '\r')) out.push_back('\r');
    // 0xFF, code page 437's no-break space, is the telnet command byte: a
    // BBS that sends the bulletin over telnet would start a command with it.
    out.push_back(cp437[i] == '\xFF' ? ' ' : cp437[i]);
  }
  ExpandTabs(out);
  return out;
}

}  // namespace gzt
