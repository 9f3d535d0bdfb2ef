#include "bulletin/atom_feed.h"

#include <libxml/xmlwriter.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>

#include "bulletin/feed_time.h"
#include "sys/cp437.h"
#include "sys/replacement_file.h"
#include "sys/tab_stops.h"

namespace gzt {

namespace {

constexpr char kAtomNamespace[] = "http://www.w3.org/2005/Atom";

// The news file's text as UTF-8: tabs laid out as the bulletins lay them
// out, every code page 437 byte a character (the PC glyphs for 0x01-0x1F and
// 0x7F, none of which XML may carry as a control).
std::string Utf8Text(std::string cp437) {
  ExpandTabs(cp437);
  return Cp437ToUtf8(cp437);
}

std::string Trimmed(const std::string& s) {
  const size_t from = s.find_first_not_of(' ');
  if (from == std::string::npos) return std::string();
  return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

// FNV-1a, 64 bits: small, fixed for ever, the same on every machine.
uint64_t Fnv1a(const std::string& bytes, uint64_t h = 0xCBF29CE484222325ull) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

// A message's content as one byte string, its parts told apart by line ends
// (no part holds CR or LF).
std::string ContentKey(const ParsedMessage& m) {
  std::string key = m.stamp + "\n" + m.headline + "\n";
  for (const std::string& l : m.lines) key += l + "\n";
  return key;
}

// The tag: authority: the BBS name as a DNS-style name ("Corvalis BBS" ->
// "corvalis-bbs").
std::string TagAuthority(const std::string& bbsName) {
  std::string out;
  for (unsigned char c : bbsName) {
    if (std::isalnum(c) && c < 0x80) out.push_back(static_cast<char>(std::tolower(c)));
    else if (!out.empty() && out.back() != '-') out.push_back('-');
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "bbs" : out;
}

std::string FeedId(const FeedSource& source) {
  if (!source.siteUrl.empty()) return source.siteUrl;
  return "tag:" + TagAuthority(source.config->bbsName) + ",1992:news";
}

// The site's address without a fragment, for ids made from it.
std::string SiteBase(const std::string& url) { return url.substr(0, url.find('#')); }

std::string EntryUpdated(const FeedSource& source, const ParsedMessage& m) {
  StampTime t;
  return ParseStamp(m.stamp, &t) ? Rfc3339Local(t) : Rfc3339Local(source.fallbackTime);
}

struct WriterDeleter {
  void operator()(xmlTextWriter* w) const { xmlFreeTextWriter(w); }
};
struct BufferDeleter {
  void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

// libxml2's calls return a negative number on failure; the first one ends
// the document.
class Doc {
 public:
  explicit Doc(xmlTextWriter* w) : w_(w) {}
  bool ok() const { return ok_; }
  void Start(const char* name) { Check(xmlTextWriterStartElement(w_, X(name))); }
  void End() { Check(xmlTextWriterEndElement(w_)); }
  void Attribute(const char* name, const std::string& value) {
    Check(xmlTextWriterWriteAttribute(w_, X(name), X(value.c_str())));
  }
  void Element(const char* name, const std::string& text) {
    Check(xmlTextWriterWriteElement(w_, X(name), X(text.c_str())));
  }
  void TextElement(const char* name, const std::string& text) {
    Start(name);
    Attribute("type", "text");
    Check(xmlTextWriterWriteString(w_, X(text.c_str())));
    End();
  }
  void Link(const std::string& href) {
    Start("link");
    Attribute("rel", "alternate");
    Attribute("href", href);
    End();
  }
  void Check(int result) { ok_ = ok_ && result >= 0; }

 private:
  static const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
  xmlTextWriter* w_;
  bool ok_ = true;
};

}  // namespace

std::string EntryId(const FeedSource& source, const ParsedMessage& m, int sameBefore) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(ContentKey(m))));
  const std::string suffix = sameBefore > 1 ? "-" + std::to_string(sameBefore) : "";
  if (!source.siteUrl.empty()) return SiteBase(source.siteUrl) + "#news-" + hash + suffix;
  return "tag:" + TagAuthority(source.config->bbsName) + ",1992:news/" + hash + suffix;
}

std::string AtomFeedBytes(const FeedSource& source) {
  const NewsConfig& config = *source.config;
  std::unique_ptr<xmlBuffer, BufferDeleter> buffer(xmlBufferCreate());
  if (!buffer) return std::string();
  std::unique_ptr<xmlTextWriter, WriterDeleter> writer(xmlNewTextWriterMemory(buffer.get(), 0));
  if (!writer) return std::string();
  xmlTextWriterSetIndent(writer.get(), 1);
  xmlTextWriterSetIndentString(writer.get(), reinterpret_cast<const xmlChar*>("  "));

  // The newest moment of all, for the feed's own updated.
  std::string newest = Rfc3339Local(source.fallbackTime);
  std::time_t newestTime = 0;
  bool anyStamp = false;
  for (const ParsedMessage& m : source.news->messages) {
    StampTime t;
    if (!ParseStamp(m.stamp, &t)) continue;
    const std::time_t moment = LocalMoment(t);
    if (!anyStamp || moment > newestTime) newestTime = moment;
    anyStamp = true;
  }
  if (anyStamp) newest = Rfc3339Local(newestTime);

  Doc doc(writer.get());
  doc.Check(xmlTextWriterStartDocument(writer.get(), nullptr, "UTF-8", nullptr));
  doc.Start("feed");
  doc.Attribute("xmlns", kAtomNamespace);
  const std::string title = Trimmed(Utf8Text(config.bbsName));
  doc.TextElement("title", title.empty() ? "News" : title);
  doc.Element("id", FeedId(source));
  doc.Element("updated", newest);
  doc.Start("author");
  const std::string sysop = Trimmed(Utf8Text(config.sysopName));
  doc.Element("name", sysop.empty() ? "Sysop" : sysop);
  doc.End();
  if (!source.siteUrl.empty()) doc.Link(source.siteUrl);
  doc.Start("generator");
  if (!source.version.empty()) doc.Attribute("version", source.version);
  doc.Check(xmlTextWriterWriteString(writer.get(), reinterpret_cast<const xmlChar*>("Gazetron")));
  doc.End();

  std::map<uint64_t, int> seen;
  for (const ParsedMessage& m : source.news->messages) {
    const int same = ++seen[Fnv1a(ContentKey(m))];
    doc.Start("entry");
    doc.TextElement("title", Utf8Text(m.headline));
    doc.Element("id", EntryId(source, m, same));
    doc.Element("updated", EntryUpdated(source, m));
    if (!source.siteUrl.empty()) doc.Link(source.siteUrl);
    std::string text;
    for (size_t i = 0; i < m.lines.size(); ++i) {
      if (i > 0) text += '\n';
      text += Utf8Text(m.lines[i]);
    }
    doc.TextElement("content", text);
    doc.End();
  }
  doc.End();
  doc.Check(xmlTextWriterEndDocument(writer.get()));
  writer.reset();  // flushes into the buffer
  if (!doc.ok()) return std::string();
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<size_t>(xmlBufferLength(buffer.get())));
}

FeedOutcome WriteAtomFeed(const FeedSource& source, const std::string& fileName, int* errorNumber) {
  const std::string bytes = AtomFeedBytes(source);
  if (bytes.empty()) return FeedOutcome::WriterFailed;
  ReplacementFile file;
  if (!file.Create(fileName)) {
    *errorNumber = errno;
    return FeedOutcome::CannotCreate;
  }
  file.out.Put(bytes);
  file.Close();
  file.Commit();
  return FeedOutcome::Written;
}

}  // namespace gzt
