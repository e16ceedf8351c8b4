/*
 * Implements the document model over libxml2. Loading parses into a fresh libxml2 document that
 * replaces the old one only on success, saving serialises the tree into memory through a libxml2
 * save context, and creation makes unlinked nodes owned by their wrappers. The shared handle keeps
 * each libxml2 document alive while wrappers of its nodes exist, and the root wrapper is always
 * released before the handle it belongs to is dropped. Namespace and attribute wrappers edit the
 * records of their parent element directly and unlink and free them in their destructors. List
 * searches are linear scans of direct children by full or local name.
 */
#include "dfe/xml/xml_document.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>

#include "dfe/xml/libxml_parse.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

// Points into the string's own buffer, so the string must outlive the call that uses the pointer.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

std::string LastLibXmlError(const char* fallback) {
  const xmlError* e = xmlGetLastError();
  // Falls back to the given text when libxml2 holds no error.
  if (e && e->message) return platform::Trim(e->message);
  return fallback;
}

}  // namespace

TFiscXmlDocHandle::~TFiscXmlDocHandle() {
  if (doc) xmlFreeDoc(doc);
}

// ---- document --------------------------------------------------------------

TFiscXmlDocument::TFiscXmlDocument(std::string_view AName, std::string_view ANamespace,
                                   std::string_view APrefix) {
  GarantirLibXml2();
  // The handle owns the new libxml2 document from here on.
  handle_ = std::make_shared<TFiscXmlDocHandle>(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  if (!AName.empty()) {
    SetRoot(CreateElement(AName));
    if (!ANamespace.empty()) root_->SetNamespace(ANamespace, APrefix);
  }
}

TFiscXmlDocument::~TFiscXmlDocument() {
  // The node wrappers free their libxml2 objects while the document still exists; nodes also share
  // the handle, so the document goes only with the last reference.
  root_.reset();  // the tree goes first, then (with the last reference) the document
}

void TFiscXmlDocument::Replace(xmlDocPtr parsed, const std::string& erro) {
  // A null parse leaves the current tree and handle untouched.
  if (!parsed) throw EFiscXmlException(erro);
  xmlNodePtr rootElement = xmlDocGetRootElement(parsed);
  if (!rootElement) {
    // Nothing owns the parsed document yet, so it is freed here before raising.
    xmlFreeDoc(parsed);
    throw EFiscXmlException(erro.empty() ? "Documento XML sem elemento raiz." : erro);
  }
  // The new handle is built before anything is released, so a failure here still leaves the old
  // tree in place.
  auto newHandle = std::make_shared<TFiscXmlDocHandle>(parsed);
  // The old wrappers must free their nodes while the old handle still keeps their document alive.
  root_.reset();
  handle_ = std::move(newHandle);
  root_ = std::make_unique<TFiscXmlNode>(this, rootElement);
}

void TFiscXmlDocument::LoadFromXml(std::string_view AXmlDocument) {
  std::string erro;
  xmlDocPtr parsed = LerXmlSeguro(AXmlDocument, erro);
  Replace(parsed, erro);
}

void TFiscXmlDocument::LoadFromFile(const std::string& AFilename) {
  std::string erro;
  xmlDocPtr parsed = LerArquivoXmlSeguro(AFilename, erro);
  Replace(parsed, erro);
}

void TFiscXmlDocument::LoadFromStream(std::istream& AStream) {
  // Reads the stream to its end into memory and parses it as one text.
  const std::string text((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
  LoadFromXml(text);
}

std::string TFiscXmlDocument::Xml() const {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) throw EFiscXmlException("Sem memória para gravar o XML");
  // saveOptions_ goes to libxml2 as is; by default that is formatted XML output.
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buffer, "UTF-8", saveOptions_);
  if (!ctxt) {
    xmlBufferFree(buffer);
    throw EFiscXmlException(LastLibXmlError("Erro ao gravar o XML"));
  }
  const long written = xmlSaveDoc(ctxt, Internal());
  const int closed = xmlSaveClose(ctxt);
  // Both results are checked because closing the context is what flushes the output into the
  // buffer.
  if (written == -1 || closed == -1) {
    xmlBufferFree(buffer);
    throw EFiscXmlException(LastLibXmlError("Erro ao gravar o XML"));
  }
  // The length is taken from the buffer, so the copy does not rely on a terminating null.
  std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                  static_cast<std::size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return out;
}

void TFiscXmlDocument::SaveToFile(const std::string& AFilename) const {
  const std::string xml = Xml();
  std::ofstream out(AFilename, std::ios::binary | std::ios::trunc);
  // Each step runs only while the stream is good, so a failed open, write or close all reach the
  // raise.
  if (out) out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
  if (out) out.close();
  if (!out) throw EFiscXmlException("Erro ao gravar o arquivo XML \"" + AFilename + "\"");
}

void TFiscXmlDocument::SaveToStream(std::ostream& AStream) const { AStream << Xml(); }

void TFiscXmlDocument::SetRoot(std::unique_ptr<TFiscXmlNode> node) {
  // The type is checked before anything is freed, so a rejected node leaves the present root in
  // place.
  if (node && node->Internal()->type != XML_ELEMENT_NODE)
    throw EFiscXmlException("O nó raiz deve ser um elemento.");
  root_.reset();
  // A null node just clears the root.
  if (!node) return;
  // A node created by another document is moved into this one first.
  if (node->Internal()->doc != Internal()) node->AdoptInto(this);
  xmlDocSetRootElement(Internal(), node->Internal());
  node->doc_ = this;
  root_ = std::move(node);
}

std::unique_ptr<TFiscXmlNode> TFiscXmlDocument::CreateElement(std::string_view AName,
                                                              std::string_view ANamespace,
                                                              std::string_view APrefix) {
  if (AName.empty()) throw EFiscXmlException("O nome do nó não pode ser vazio.");
  const std::string name(AName);
  // The element is created unlinked and without a namespace; it belongs to this document until
  // placed.
  xmlNodePtr node = xmlNewDocNode(Internal(), nullptr, X(name), nullptr);
  if (!node) throw EFiscXmlException("Erro ao criar o elemento " + name);
  auto wrapper = std::make_unique<TFiscXmlNode>(this, node);
  if (!ANamespace.empty()) wrapper->SetNamespace(ANamespace, APrefix);
  return wrapper;
}

std::unique_ptr<TFiscXmlNode> TFiscXmlDocument::CreateCDATA(std::string_view AContent) {
  // The length is passed, so the content need not end in a null and may hold embedded nulls.
  xmlNodePtr node = xmlNewCDataBlock(Internal(), reinterpret_cast<const xmlChar*>(AContent.data()),
                                     static_cast<int>(AContent.size()));
  if (!node) throw EFiscXmlException("Erro ao criar o bloco CDATA");
  return std::make_unique<TFiscXmlNode>(this, node);
}

// Only the tree goes; the libxml2 document and its handle stay for new content.
void TFiscXmlDocument::Clear() { root_.reset(); }

std::string TFiscXmlDocument::Name() const {
  const char* name = Internal()->name;
  return name ? name : "";
}

// ---- namespaces ------------------------------------------------------------

namespace {

// Every use of `ns` in the subtree of `node` (element and attribute
// namespaces) is cleared, so a freed declaration is never reached again.
void ForgetNamespace(xmlNodePtr node, xmlNsPtr ns) {
  if (node->ns == ns) node->ns = nullptr;
  // Attributes and children are reached only through elements.
  if (node->type != XML_ELEMENT_NODE) return;  // entity references share their children
  for (xmlAttrPtr a = node->properties; a; a = a->next)
    if (a->ns == ns) a->ns = nullptr;
  for (xmlNodePtr c = node->children; c; c = c->next) ForgetNamespace(c, ns);
}

}  // namespace

// The declaration is unlinked from its element, every use of it in the subtree is cleared, and
// only then is it freed.
TFiscXmlNamespace::~TFiscXmlNamespace() {
  if (!ns_) return;
  xmlNodePtr element = parent_ ? parent_->Internal() : nullptr;
  if (element) {
    // Unlink the declaration from the element's list.
    if (element->nsDef == ns_) {
      element->nsDef = ns_->next;
    } else {
      for (xmlNsPtr p = element->nsDef; p; p = p->next)
        if (p->next == ns_) {
          p->next = ns_->next;
          break;
        }
    }
    ForgetNamespace(element, ns_);
  }
  // Detached so the freed record points to no live declaration.
  ns_->next = nullptr;
  xmlFreeNs(ns_);
}

std::string TFiscXmlNamespace::Prefixo() const {
  return ns_ && ns_->prefix ? reinterpret_cast<const char*>(ns_->prefix) : "";
}

std::string TFiscXmlNamespace::Content() const {
  return ns_ && ns_->href ? reinterpret_cast<const char*>(ns_->href) : "";
}

void TFiscXmlNamespace::SetPrefixo(std::string_view prefixo) {
  // An empty prefix makes it the default namespace; a second default on the same element counts as
  // a clash.
  const std::string p = platform::Trim(prefixo);
  xmlNodePtr element = parent_->Internal();
  for (xmlNsPtr other = element->nsDef; other; other = other->next) {
    if (other == ns_) continue;
    const std::string otherPrefix = other->prefix ? reinterpret_cast<const char*>(other->prefix) : "";
    if (otherPrefix == p) throw EFiscXmlException("Erro ao adicionar namespace");
  }
  // The old prefix is freed before the new copy is stored.
  if (ns_->prefix) xmlFree(const_cast<xmlChar*>(ns_->prefix));
  ns_->prefix = p.empty() ? nullptr : xmlStrdup(X(p));
}

void TFiscXmlNamespace::SetContent(std::string_view uri) {
  // Trimming only tests for blank; the URI is stored as given.
  if (platform::Trim(uri).empty()) throw EFiscXmlException("Erro Namespace não pode ser vazio ou nulo");
  if (ns_->href) xmlFree(const_cast<xmlChar*>(ns_->href));
  ns_->href = xmlStrdup(X(std::string(uri)));
}

TFiscXmlNamespace* TFiscXMLNamespaceList::Add(std::string_view ANamespace, std::string_view APrefix) {
  // SetNamespace only declares; xmlSetNs then puts the element itself in that namespace.
  TFiscXmlNamespace* ns = parent_->SetNamespace(ANamespace, APrefix);
  xmlSetNs(parent_->Internal(), ns->Internal());
  return ns;
}

// ---- attributes ------------------------------------------------------------

TFiscXmlAttribute::~TFiscXmlAttribute() {
  // Destroying the wrapper removes the attribute from its element.
  if (attr_) xmlRemoveProp(attr_);
}

std::string TFiscXmlAttribute::Name() const {
  return attr_ && attr_->name ? reinterpret_cast<const char*>(attr_->name) : "";
}

void TFiscXmlAttribute::SetName(std::string_view name) {
  if (name.empty()) throw EFiscXmlException("O nome do atributo não pode ser vazio.");
  const std::string newName(name);
  // Renaming to the same name does nothing.
  if (newName == Name()) return;
  // The value is saved before the attribute is removed below.
  const std::string content = Content();
  // An attribute already holding the new name gives way to this one.
  if (TFiscXmlAttribute* other = parent_->Attributes().GetItem(std::string_view(newName)))
    parent_->Attributes().Remove(other);
  else if (xmlAttrPtr raw = xmlHasProp(parent_->Internal(), X(newName)))
    xmlRemoveProp(raw);
  // The old attribute is removed and attr_ nulled before the replacement is set, so a failure
  // leaves no dangling pointer.
  xmlRemoveProp(attr_);
  attr_ = nullptr;
  // The replacement is created without a namespace and goes at the end of the element's
  // attributes.
  attr_ = xmlSetProp(parent_->Internal(), X(newName), X(content));
  if (!attr_) throw EFiscXmlException("Erro ao adicionar atributo");
}

std::string TFiscXmlAttribute::Content() const {
  if (!attr_) return "";
  // The attribute's own value, also for an attribute in a namespace.
  xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr_));
  if (!value) return "";
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

void TFiscXmlAttribute::SetContent(std::string_view content) {
  if (!attr_) return;
  // Set by the attribute's own namespace and name, so a namespaced attribute keeps its namespace.
  xmlSetNsProp(parent_->Internal(), attr_->ns, attr_->name, X(std::string(content)));
}

TFiscXmlAttribute* TFiscXMLAttributeList::GetItem(std::string_view AName) const {
  // Linear scan; with duplicate names the first in list order wins.
  for (TFiscXmlAttribute* a : *this)
    if (a->Name() == AName) return a;
  return nullptr;
}

// ---- node list searches ----------------------------------------------------

TFiscXmlNode* TFiscXMLNodeList::Find(std::string_view Name) const {
  for (TFiscXmlNode* n : *this)
    if (n->Name() == Name) return n;
  return nullptr;
}

std::vector<TFiscXmlNode*> TFiscXMLNodeList::FindAll(std::string_view Name) const {
  std::vector<TFiscXmlNode*> found;
  for (TFiscXmlNode* n : *this)
    if (n->Name() == Name) found.push_back(n);
  return found;
}

TFiscXmlNode* TFiscXMLNodeList::FindAnyNs(std::string_view Name) const {
  // The first match wins, whatever prefix it carries.
  for (TFiscXmlNode* n : *this)
    if (n->LocalName() == Name) return n;
  return nullptr;
}

std::vector<TFiscXmlNode*> TFiscXMLNodeList::FindAllAnyNs(std::string_view Name) const {
  std::vector<TFiscXmlNode*> found;
  for (TFiscXmlNode* n : *this)
    if (n->LocalName() == Name) found.push_back(n);
  return found;
}

}  // namespace quenlo
