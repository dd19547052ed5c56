// The XML library's parser as the description reader uses it.
#include "description_parser.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "c_file.h"

using xercesc::BinInputStream;
using xercesc::DOMElement;
using xercesc::InputSource;
using xercesc::MemoryManager;
using xercesc::OutOfMemoryException;
using xercesc::RefVectorOf;
using xercesc::XercesDOMParser;
using xercesc::XMLAttr;
using xercesc::XMLElementDecl;
using xercesc::XMLEntityDecl;
using xercesc::XMLPlatformUtils;
using xercesc::XMLResourceIdentifier;
using xercesc::XMLString;

XmlString ToXml(const WString& text) { return XmlString(text.begin(), text.end()); }

WString FromXml(const XMLCh* text) {
  if (text == nullptr) return WString();
  return WString(text, text + XMLString::stringLen(text));
}

namespace {

// Far deeper than any description, and shallow enough that the library's
// recursive walks of a subtree (text content, serialisation) stay well inside a
// 32-bit program's 1 MB stack.
constexpr int kMaxNesting = 256;

// Entity references the library expands in one description, in text and in
// attribute values alike. Descriptions seldom use entities at all; each
// expansion costs the library a reader of its own, so its default of 50,000
// let a few hundred bytes of nested entities hold the reading for seconds
// before any limit stopped them.
constexpr XMLSize_t kMaxEntityExpansions = 1000;

// Far more than any description needs (100,000 properties take under 100 MB),
// and far less than a 32-bit program can address.
constexpr XMLSize_t kParserMemoryBudget = 256u << 20;

// Before each block of BudgetedMemory its size, in room that keeps the block
// aligned as the library's own blocks are.
constexpr std::size_t kBlockHeader = std::max(sizeof(XMLSize_t), alignof(std::max_align_t));

// ---- Reading the description's files ----

// The bytes of an open file, for the parser.
class FileByteStream : public BinInputStream {
 public:
  explicit FileByteStream(FilePtr file) : file_(std::move(file)) {}
  XMLFilePos curPos() const override { return position_; }
  XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
    const std::size_t read = std::fread(toFill, 1, maxToRead, file_.get());
    position_ += read;
    return read;
  }
  const XMLCh* getContentType() const override { return nullptr; }

 private:
  FilePtr file_;
  XMLFilePos position_ = 0;
};

// A device (a terminal, the console) could hold the reading without end; a
// pipe, a socket or a folder holds no document.
bool IsRegularFile(FILE* file) {
  struct stat status {};
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

// A file of the description (the description itself, or a DTD or entity that it
// names) by its Windows path, opened through the C run-time as the runner opens
// every file, so that the library reads it alike on every platform; the path is
// also the file's system identifier. A file that cannot be opened, or that is
// no regular file, is a fatal error of the parse.
class DescriptionSource : public InputSource {
 public:
  explicit DescriptionSource(const WString& path) : InputSource(ToXml(path).c_str()), path_(path) {}
  BinInputStream* makeStream() const override {
    FilePtr file = OpenFile(path_, TEXT("rb"));
    if (file == nullptr || !IsRegularFile(file.get())) return nullptr;
    return new FileByteStream(std::move(file));
  }

 private:
  WString path_;
};

bool IsSeparator(WCHAR c) { return c == TEXT('\\') || c == TEXT('/'); }

bool IsSchemeCharacter(WCHAR c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

// True for a system identifier that names a place on the network: a UNC path,
// or a URL (a scheme of two or more characters before a colon; one letter and a
// colon is a drive).
bool NamesTheNetwork(const WString& id) {
  if (id.size() >= 2 && IsSeparator(id[0]) && IsSeparator(id[1])) return true;
  const std::size_t colon = id.find(TEXT(':'));
  if (colon == WString::npos || colon < 2) return false;
  return std::all_of(id.begin(), id.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeCharacter);
}

// A relative identifier names a file in the folder of the file that names it
// (the description, or the DTD that declares an entity), as the library's own
// resolution takes it; a path with a drive or from the root stands as written.
WString ResolveAgainst(const WString& base, const WString& id) {
  if ((!id.empty() && IsSeparator(id[0])) || (id.size() >= 2 && id[1] == TEXT(':'))) return id;
  const std::size_t folderEnd = base.find_last_of(TEXT("\\/"));
  return folderEnd == WString::npos ? id : base.substr(0, folderEnd + 1) + id;
}

}  // namespace

InputSource* LocalEntities::resolveEntity(XMLResourceIdentifier* resource) {
  const WString id = FromXml(resource->getSystemId());
  if (NamesTheNetwork(id)) throw std::runtime_error("an entity on the network");
  return new DescriptionSource(ResolveAgainst(FromXml(resource->getBaseURI()), id));
}

// ---- The parser's memory ----

MemoryManager* BudgetedMemory::getExceptionMemoryManager() { return XMLPlatformUtils::fgMemoryManager; }

void* BudgetedMemory::allocate(XMLSize_t size) {
  if (size > kParserMemoryBudget - inUse_) throw OutOfMemoryException();
  auto* block = static_cast<unsigned char*>(XMLPlatformUtils::fgMemoryManager->allocate(size + kBlockHeader));
  std::memcpy(block, &size, sizeof size);
  inUse_ += size;
  return block + kBlockHeader;
}

void BudgetedMemory::deallocate(void* p) {
  if (p == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kBlockHeader;
  XMLSize_t size = 0;
  std::memcpy(&size, block, sizeof size);
  inUse_ -= size;
  XMLPlatformUtils::fgMemoryManager->deallocate(block);
}

// ---- The parser ----

DescriptionParser::DescriptionParser(MemoryManager& memory)
    : XercesDOMParser(/*valToAdopt=*/nullptr, &memory, /*gramPool=*/nullptr) {
  setValidationScheme(Val_Always);
  setDoNamespaces(true);
  setErrorHandler(&errors_);
  limits_.setEntityExpansionLimit(kMaxEntityExpansions);
  setSecurityManager(&limits_);
  setXMLEntityResolver(&entities_);
  setDisableDefaultEntityResolution(true);  // nothing the resolver leaves is looked for elsewhere
  // An entity's text stands in the document in place of its reference, so
  // that an element written out holds no reference whose declaration it lacks.
  setCreateEntityReferenceNodes(false);
}

void DescriptionParser::startElement(const XMLElementDecl& declaration, unsigned int uriId, const XMLCh* prefix,
                                     const RefVectorOf<XMLAttr>& attributes, XMLSize_t attributeCount, bool isEmpty,
                                     bool isRoot) {
  Enter();
  XercesDOMParser::startElement(declaration, uriId, prefix, attributes, attributeCount, isEmpty, isRoot);
  if (isEmpty) Leave();  // the library's interface: no endElement follows an empty element
}

void DescriptionParser::endElement(const XMLElementDecl& declaration, unsigned int uriId, bool isRoot,
                                   const XMLCh* prefix) {
  XercesDOMParser::endElement(declaration, uriId, isRoot, prefix);
  Leave();
}

void DescriptionParser::startEntityReference(const XMLEntityDecl& entity) {
  Enter();
  XercesDOMParser::startEntityReference(entity);
}

void DescriptionParser::endEntityReference(const XMLEntityDecl& entity) {
  XercesDOMParser::endEntityReference(entity);
  Leave();
}

void DescriptionParser::Enter() {
  if (++depth_ > kMaxNesting) throw std::runtime_error("description nested too deeply");
}

ParserPtr CreateParser(MemoryManager& memory) {
  try {
    return ParserPtr(new DescriptionParser(memory));
  } catch (const OutOfMemoryException&) {
    return nullptr;
  }
}

DOMElement* ParseDescription(DescriptionParser& parser, const WString& path) {
  parser.parse(DescriptionSource(path));
  xercesc::DOMDocument* document = parser.getDocument();
  if (document == nullptr) throw std::runtime_error("Empty XML document!!");
  return document->getDocumentElement();
}
