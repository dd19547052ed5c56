// The XML library's parser as the description reader uses it: the description,
// its DTDs and its entities read from local files through the C run-time, the
// parser's memory kept within a budget, limits on entity expansions and on
// nesting, and fatal errors turned into exceptions.
#ifndef OMBRIX_RUNNER_DESCRIPTION_PARSER_H
#define OMBRIX_RUNNER_DESCRIPTION_PARSER_H

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include <memory>
#include <string>

#include "win32.h"

// ---- Text between the wide strings of the runner and the library's XMLCh ----

// XMLCh is the wide character on some platforms and not on others; copying the
// units one by one needs no cast on either.
using XmlString = std::basic_string<XMLCh>;

XmlString ToXml(const WString& text);
// Null reads as the empty text.
WString FromXml(const XMLCh* text);

// ---- The parser ----

// The parser's memory: the library's own manager, as long as no more than a
// budget far above any description's needs is in use. Entities can make a
// small description expand without end; past the budget the library's
// out-of-memory exception ends the reading instead of the machine's memory.
class BudgetedMemory : public xercesc::MemoryManager {
 public:
  xercesc::MemoryManager* getExceptionMemoryManager() override;
  void* allocate(XMLSize_t size) override;
  void deallocate(void* p) override;

 private:
  XMLSize_t inUse_ = 0;
};

// Turns the library's fatal errors (a description that is not well-formed, a
// file that cannot be read) into an exception, so that no part of a broken
// description is ever used. Errors of validity are no failure: the format has no
// grammar, and the scheme "always" reports every element of such a description.
class FatalErrorThrower : public xercesc::ErrorHandler {
 public:
  void warning(const xercesc::SAXParseException&) override {}
  void error(const xercesc::SAXParseException&) override {}
  void fatalError(const xercesc::SAXParseException& exception) override { throw exception; }
  void resetErrors() override {}
};

// The DTDs and external entities of a description are local regular files: each
// is read as the description is, from the folder of the file that names it when
// its identifier is relative, and one that names the network (a URL or a UNC
// path) ends the reading, so that nothing is ever fetched from elsewhere.
class LocalEntities : public xercesc::XMLEntityResolver {
 public:
  xercesc::InputSource* resolveEntity(xercesc::XMLResourceIdentifier* resource) override;
};

// The DOM parser with the reader's settings (validation scheme "always",
// namespaces on), the handler of fatal errors, a limit on entity expansions,
// DTDs and entities from local regular files only, and entities replaced by
// their text in the document. It refuses a description nested
// deeper than any description needs, counting elements and entity references,
// before the library's recursive walks could exhaust the stack.
class DescriptionParser : public xercesc::XercesDOMParser {
 public:
  explicit DescriptionParser(xercesc::MemoryManager& memory);

  void startElement(const xercesc::XMLElementDecl& declaration, unsigned int uriId, const XMLCh* prefix,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, XMLSize_t attributeCount, bool isEmpty,
                    bool isRoot) override;
  void endElement(const xercesc::XMLElementDecl& declaration, unsigned int uriId, bool isRoot,
                  const XMLCh* prefix) override;
  void startEntityReference(const xercesc::XMLEntityDecl& entity) override;
  void endEntityReference(const xercesc::XMLEntityDecl& entity) override;

 private:
  void Enter();
  void Leave() { --depth_; }

  FatalErrorThrower errors_;
  LocalEntities entities_;
  xercesc::SecurityManager limits_;
  int depth_ = 0;
};

using ParserPtr = std::unique_ptr<DescriptionParser>;

// Null when the parser cannot be made.
ParserPtr CreateParser(xercesc::MemoryManager& memory);

// The document element of the description at the path, parsed; null when the
// document has none. Throws on a fatal error of the parse, on a limit passed,
// and when the parser gives no document.
xercesc::DOMElement* ParseDescription(DescriptionParser& parser, const WString& path);

#endif
