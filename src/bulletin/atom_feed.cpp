#include "bulletin/atom_feed.h"

#include <dlfcn.h>
#include <libxml/xmlwriter.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "bulletin/feed_time.h"
#include "sys/cp437.h"
#include "sys/dynamic_symbol.h"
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

// When a message was written: its stamp, or the news file's last change for
// a stamp no one can read.
std::time_t EntryMoment(const FeedSource& source, const ParsedMessage& m) {
  StampTime t;
  return ParseStamp(m.stamp, &t) ? LocalMoment(t) : source.fallbackTime;
}

// libxml2 brings ICU and its 30 MB of data: linking it would load them at
// every start of the full-screen program. So it is opened only when a feed
// is asked for; its header gives the types (checked by the compiler), dlsym
// the addresses.
struct XmlWriterApi {
  decltype(&xmlBufferCreate) bufferCreate = nullptr;
  decltype(&xmlBufferFree) bufferFree = nullptr;
  decltype(&xmlBufferContent) bufferContent = nullptr;
  decltype(&xmlBufferLength) bufferLength = nullptr;
  decltype(&xmlNewTextWriterMemory) newWriter = nullptr;
  decltype(&xmlFreeTextWriter) freeWriter = nullptr;
  decltype(&xmlTextWriterSetIndent) setIndent = nullptr;
  decltype(&xmlTextWriterSetIndentString) setIndentString = nullptr;
  decltype(&xmlTextWriterStartDocument) startDocument = nullptr;
  decltype(&xmlTextWriterEndDocument) endDocument = nullptr;
  decltype(&xmlTextWriterStartElement) startElement = nullptr;
  decltype(&xmlTextWriterEndElement) endElement = nullptr;
  decltype(&xmlTextWriterWriteAttribute) writeAttribute = nullptr;
  decltype(&xmlTextWriterWriteElement) writeElement = nullptr;
  decltype(&xmlTextWriterWriteString) writeString = nullptr;
};

// Loaded once a name; the library stays loaded (a job writes one feed and ends).
const XmlWriterApi* LoadXmlWriter(const std::string& library, std::string* error) {
  struct Loaded {
    XmlWriterApi api;
    std::string failure;
  };
  static std::map<std::string, Loaded> loaded;
  auto found = loaded.find(library);
  if (found == loaded.end()) {
    Loaded& l = loaded[library];
    XmlWriterApi& api = l.api;
    void* h = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* why = ::dlerror();
      l.failure =
          "--atom needs libxml2, which is not installed (Debian package libxml2): " + std::string(why ? why : library);
    } else if (!(ResolveSymbol(h, "xmlBufferCreate", &api.bufferCreate) &&
                 ResolveSymbol(h, "xmlBufferFree", &api.bufferFree) &&
                 ResolveSymbol(h, "xmlBufferContent", &api.bufferContent) &&
                 ResolveSymbol(h, "xmlBufferLength", &api.bufferLength) &&
                 ResolveSymbol(h, "xmlNewTextWriterMemory", &api.newWriter) &&
                 ResolveSymbol(h, "xmlFreeTextWriter", &api.freeWriter) &&
                 ResolveSymbol(h, "xmlTextWriterSetIndent", &api.setIndent) &&
                 ResolveSymbol(h, "xmlTextWriterSetIndentString", &api.setIndentString) &&
                 ResolveSymbol(h, "xmlTextWriterStartDocument", &api.startDocument) &&
                 ResolveSymbol(h, "xmlTextWriterEndDocument", &api.endDocument) &&
                 ResolveSymbol(h, "xmlTextWriterStartElement", &api.startElement) &&
                 ResolveSymbol(h, "xmlTextWriterEndElement", &api.endElement) &&
                 ResolveSymbol(h, "xmlTextWriterWriteAttribute", &api.writeAttribute) &&
                 ResolveSymbol(h, "xmlTextWriterWriteElement", &api.writeElement) &&
                 ResolveSymbol(h, "xmlTextWriterWriteString", &api.writeString))) {
      l.failure = library + " lacks the text writer --atom needs";
    }
    found = loaded.find(library);
  }
  if (!found->second.failure.empty()) {
    if (error) *error = found->second.failure;
    return nullptr;
  }
  return &found->second.api;
}

// libxml2's calls return a negative number on failure; the first one ends
// the document.
class Doc {
 public:
  Doc(const XmlWriterApi& api, xmlTextWriter* w) : api_(api), w_(w) {}
  bool ok() const { return ok_; }
  void Start(const char* name) { Check(api_.startElement(w_, X(name))); }
  void End() { Check(api_.endElement(w_)); }
  void Attribute(const char* name, const std::string& value) {
    Check(api_.writeAttribute(w_, X(name), X(value.c_str())));
  }
  void Element(const char* name, const std::string& text) { Check(api_.writeElement(w_, X(name), X(text.c_str()))); }
  void String(const std::string& text) { Check(api_.writeString(w_, X(text.c_str()))); }
  void TextElement(const char* name, const std::string& text) {
    Start(name);
    Attribute("type", "text");
    String(text);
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
  const XmlWriterApi& api_;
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

std::string AtomFeedBytes(const FeedSource& source, std::string* error) {
  return AtomFeedBytesWith(GAZETRON_LIBXML2_SONAME, source, error);
}

std::string AtomFeedBytesWith(const std::string& library, const FeedSource& source, std::string* error) {
  const XmlWriterApi* api = LoadXmlWriter(library, error);
  if (!api) return std::string();
  const NewsConfig& config = *source.config;
  xmlBuffer* buffer = api->bufferCreate();
  if (!buffer) return std::string();
  xmlTextWriter* writer = api->newWriter(buffer, 0);
  if (!writer) {
    api->bufferFree(buffer);
    return std::string();
  }
  api->setIndent(writer, 1);
  api->setIndentString(writer, reinterpret_cast<const xmlChar*>("  "));

  // The newest moment of all, for the feed's own updated.
  std::time_t newest = source.news->messages.empty() ? source.fallbackTime : 0;
  for (size_t i = 0; i < source.news->messages.size(); ++i) {
    const std::time_t moment = EntryMoment(source, source.news->messages[i]);
    if (i == 0 || moment > newest) newest = moment;
  }

  Doc doc(*api, writer);
  doc.Check(api->startDocument(writer, nullptr, "UTF-8", nullptr));
  doc.Start("feed");
  doc.Attribute("xmlns", kAtomNamespace);
  const std::string title = Trimmed(Utf8Text(config.bbsName));
  doc.TextElement("title", title.empty() ? "News" : title);
  doc.Element("id", FeedId(source));
  doc.Element("updated", Rfc3339Local(newest));
  doc.Start("author");
  const std::string sysop = Trimmed(Utf8Text(config.sysopName));
  doc.Element("name", sysop.empty() ? "Sysop" : sysop);
  doc.End();
  if (!source.siteUrl.empty()) doc.Link(source.siteUrl);
  doc.Start("generator");
  if (!source.version.empty()) doc.Attribute("version", source.version);
  doc.String("Gazetron");
  doc.End();

  std::map<uint64_t, int> seen;
  for (const ParsedMessage& m : source.news->messages) {
    const int same = ++seen[Fnv1a(ContentKey(m))];
    doc.Start("entry");
    doc.TextElement("title", Utf8Text(m.headline));
    doc.Element("id", EntryId(source, m, same));
    doc.Element("updated", Rfc3339Local(EntryMoment(source, m)));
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
  doc.Check(api->endDocument(writer));
  api->freeWriter(writer);  // flushes into the buffer
  std::string bytes;
  if (doc.ok())
    bytes.assign(reinterpret_cast<const char*>(api->bufferContent(buffer)), static_cast<size_t>(api->bufferLength(buffer)));
  api->bufferFree(buffer);
  if (bytes.empty() && error) *error = "the XML writer failed";
  return bytes;
}

FeedOutcome WriteAtomFeed(const FeedSource& source, const std::string& fileName, int* errorNumber,
                          std::string* error) {
  const std::string bytes = AtomFeedBytes(source, error);
  if (bytes.empty())
    return LoadXmlWriter(GAZETRON_LIBXML2_SONAME, nullptr) ? FeedOutcome::WriterFailed : FeedOutcome::WriterMissing;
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
