/*
 * Wraps a libxml2 node tree in owning TFiscXmlNode objects: each wrapper mirrors its node's
 * namespace declarations, attributes and children in three lists and keeps one enumerator per
 * list. The constructor builds the whole wrapper subtree at once, and every mutation (adding
 * children, content, attributes, namespaces, importing) updates the libxml2 tree and the matching
 * list together so both stay in step. Nodes from another document are first copied into this one
 * by AdoptInto. Content can be read back as text, integer, decimal or date-time.
 */
#include "dfe/xml/xml_document.h"

#include "dfe/xml/data_hora_texto.h"
#include "dfe/xml/libxml_parse.h"
#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo {

namespace {

// The pointer is only valid while `s` lives, so callers pass strings that outlive the libxml2
// call, mostly temporaries that last to the end of the full expression.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// A null libxml2 string becomes an empty std::string, so callers need no null check.
std::string FromXml(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

}  // namespace

TFiscXmlNode::TFiscXmlNode(TFiscXmlDocument* xmlDoc, xmlNodePtr xmlNode)
    : node_(xmlNode),
      doc_(xmlDoc),
      namespaces_(std::make_unique<TFiscXMLNamespaceList>(this)),
      children_(std::make_unique<TFiscXMLNodeList>(this)),
      attributes_(std::make_unique<TFiscXMLAttributeList>(this)),
      namespaceEnum_(namespaces_.get()),
      childEnum_(children_.get()),
      attributeEnum_(attributes_.get()) {
  // The lists are already built at this point, but nothing has been read from either pointer yet.
  if (!xmlDoc) throw EFiscXmlException("XmlDocument não pode ser nulo.");
  if (!xmlNode) throw EFiscXmlException("XmlNode não pode ser nulo.");
  // The document handle is copied into each wrapper so that every wrapper holds on to the
  // document.
  handle_ = xmlDoc->Handle();
  // Only elements carry namespace declarations and attributes. Every other node type gets empty
  // lists for these.
  if (node_->type == XML_ELEMENT_NODE) {
    for (xmlNsPtr ns = node_->nsDef; ns; ns = ns->next)
      namespaces_->Add(std::make_unique<TFiscXmlNamespace>(this, ns));
    for (xmlAttrPtr a = node_->properties; a; a = a->next)
      attributes_->Add(std::make_unique<TFiscXmlAttribute>(this, a));
  }
  // Entity references share their children with the declaration: not owned.
  if (node_->type != XML_ENTITY_REF_NODE)
    for (xmlNodePtr c = node_->children; c; c = c->next)
      children_->Add(std::make_unique<TFiscXmlNode>(xmlDoc, c));
}

// Child wrappers are released first, so each one unlinks and frees its own libxml2 node before
// xmlFreeNode runs here, which frees whatever subtree is still linked.
TFiscXmlNode::~TFiscXmlNode() {
  // Bottom-up: the children, the attributes and the declarations first, then
  // the node itself. The document handle is released last.
  children_->Clear();
  attributes_->Clear();
  namespaces_->Clear();
  // node_ is null when libxml2 has already merged this node into a text node and freed it (see
  // AppendChild), so it must not be freed a second time.
  if (node_) {
    xmlUnlinkNode(node_);
    xmlFreeNode(node_);
    node_ = nullptr;
  }
}

// Precondition: doc is not null. The recursive deep copy (third argument 1) is made first, so a
// failed copy throws before the current node or its wrappers are touched.
void TFiscXmlNode::AdoptInto(TFiscXmlDocument* doc) {
  // A node of another libxml2 document is copied into this one (names may
  // live in that document's dictionary); the original goes with the wrapper.
  xmlNodePtr copy = xmlDocCopyNode(node_, doc->Internal(), 1);
  if (!copy) throw EFiscXmlException("Erro ao copiar o nó para o documento");
  // The old wrappers point into the node that is about to be freed. They are dropped, then rebuilt
  // from the copy below in the same order as the constructor.
  children_->Clear();
  attributes_->Clear();
  namespaces_->Clear();
  xmlUnlinkNode(node_);
  xmlFreeNode(node_);
  node_ = copy;
  doc_ = doc;
  handle_ = doc->Handle();
  if (node_->type == XML_ELEMENT_NODE) {
    for (xmlNsPtr ns = node_->nsDef; ns; ns = ns->next)
      namespaces_->Add(std::make_unique<TFiscXmlNamespace>(this, ns));
    for (xmlAttrPtr a = node_->properties; a; a = a->next)
      attributes_->Add(std::make_unique<TFiscXmlAttribute>(this, a));
  }
  for (xmlNodePtr c = node_->children; c; c = c->next)
    children_->Add(std::make_unique<TFiscXmlNode>(doc, c));
}

std::string TFiscXmlNode::Name() const { return FromXml(node_->name); }

void TFiscXmlNode::SetName(std::string_view name) {
  if (name.empty()) throw EFiscXmlException("O nome do nó não pode ser vazio.");
  // libxml2 stores its own copy of the name, so the temporary string may die right after the call.
  xmlNodeSetName(node_, X(std::string(name)));
}

// Drops everything up to the first colon, e.g. "nfe:infNFe" gives "infNFe"; a name with no colon
// is returned whole.
std::string TFiscXmlNode::LocalName() const {
  const std::string name = Name();
  const std::size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string TFiscXmlNode::Content() const {
  // xmlNodeGetContent returns a freshly allocated string holding the concatenated text of the
  // whole subtree. It is freed with xmlFree after being copied.
  xmlChar* content = xmlNodeGetContent(node_);
  std::string out = FromXml(content);
  if (content) xmlFree(content);
  return out;
}

void TFiscXmlNode::SetContent(std::string_view value) {
  // An entity reference shares its text with the document's entity
  // declaration: adding to it would grow and free the declaration's text.
  if (node_->type == XML_ENTITY_REF_NODE)
    throw EFiscXmlException("O nó \"" + Name() + "\" é uma referência de entidade e não recebe conteúdo.");
  // A value that contains "<![CDATA[" becomes a CDATA child instead of text. The 9 added below is
  // the length of that marker.
  const std::size_t open = value.find("<![CDATA[");
  if (open != std::string_view::npos) {
    const std::size_t start = open + 9;
    const std::size_t close = value.find("]]>", start);
    // With no closing "]]>", everything after the marker is used, e.g. "<![CDATA[a<b" gives a
    // CDATA section holding "a<b".
    const std::string_view inner =
        value.substr(start, close == std::string_view::npos ? std::string_view::npos : close - start);
    if (!doc_) throw EFiscXmlException("XmlDocument não pode ser nulo.");
    AppendChild(doc_->CreateCDATA(inner));
    return;
  }
  const std::string text(value);
  // The text is appended to existing content, not put in its place. libxml2 escapes it on output.
  xmlNodeAddContentLen(node_, X(text), static_cast<int>(text.size()));
}

std::string TFiscXmlNode::OuterXml() const {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return "";
  // Level 0 and format 0 mean no indentation or added line breaks, so the output matches the tree
  // byte for byte.
  xmlNodeDump(buffer, node_->doc, node_, 0, 0);
  std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                  static_cast<std::size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return out;
}

std::string TFiscXmlNode::InnerXml() const {
  std::string out;
  for (const TFiscXmlNode* child : *children_) out += child->OuterXml();
  return out;
}

TFiscXmlNodeType TFiscXmlNode::NodeType() const {
  const int type = static_cast<int>(node_->type);
  // Values from 1 to 21 map one to one onto TFiscXmlNodeType. Anything else becomes ntUnknown.
  return type >= 1 && type <= 21 ? static_cast<TFiscXmlNodeType>(type) : ntUnknown;
}

TFiscXmlNode* TFiscXmlNode::AddChild(std::string_view AName, std::string_view ANamespace,
                                     std::string_view APrefix) {
  if (!doc_) throw EFiscXmlException("XmlDocument não pode ser nulo.");
  // Checked before the element is created, so a call on a non-element throws without building an
  // orphan node.
  ExigirElemento();
  return AppendChild(doc_->CreateElement(AName, ANamespace, APrefix));
}

void TFiscXmlNode::ExigirElemento() const {
  if (node_->type != XML_ELEMENT_NODE)
    throw EFiscXmlException("O nó \"" + Name() + "\" não é um elemento e não recebe nós filhos.");
}

TFiscXmlNode* TFiscXmlNode::AppendChild(std::unique_ptr<TFiscXmlNode> ANode) {
  // An empty input gives nullptr, and also a wrapper whose node was already merged away.
  if (!ANode || !ANode->node_) return nullptr;
  // libxml2 merges whatever is appended to a text node into its text and
  // frees it with its whole subtree, which the wrappers own: only text may
  // join a text node, and nothing else takes children but an element.
  const xmlElementType tipo = ANode->node_->type;
  // E.g. a text or CDATA node appended to a text node is allowed. An element appended to a text
  // node, or anything appended to a comment, throws.
  const bool textoEmTexto = node_->type == XML_TEXT_NODE &&
                            (tipo == XML_TEXT_NODE || tipo == XML_CDATA_SECTION_NODE);
  if (!textoEmTexto) ExigirElemento();
  // Without this step, the node's names could still point into the other document's dictionary.
  if (ANode->node_->doc != node_->doc) ANode->AdoptInto(doc_);
  xmlNodePtr placed = xmlAddChild(node_, ANode->node_);
  if (!placed) throw EFiscXmlException("Erro ao adicionar o nó");
  if (placed != ANode->node_) {
    // libxml2 merged a text node into this text node or into the last text
    // child, and freed ours: the wrapper must not free it again.
    ANode->node_ = nullptr;
    // When the node was merged into this text node, the caller receives this node. When it was
    // merged into the last text child, the caller receives that child's existing wrapper.
    if (placed == node_) return this;
    for (TFiscXmlNode* child : *children_)
      if (child->node_ == placed) return child;
    // Reached when the merged-into child has no wrapper yet, so one is made for it.
    return children_->Add(std::make_unique<TFiscXmlNode>(doc_, placed));
  }
  ANode->doc_ = doc_;
  // Ownership passes to the children list. The returned pointer stays valid as long as this node
  // keeps the child.
  return children_->Add(std::move(ANode));
}

void TFiscXmlNode::ImportXml(std::string_view AXmlString) {
  if (AXmlString.empty()) return;
  ExigirElemento();
  // The wrapper element lets the input hold several top-level elements, e.g. "<x/><y/>".
  const std::string wrapped = "<a>" + std::string(AXmlString) + "</a>";
  std::string erro;
  xmlDocPtr temp = LerXmlSeguro(wrapped, erro);
  if (!temp) throw EFiscXmlException(erro);
  // Frees the temporary document on every exit, including the throws inside the loop.
  struct Freer {
    xmlDocPtr d;
    ~Freer() { xmlFreeDoc(d); }
  } freer{temp};
  xmlNodePtr root = xmlDocGetRootElement(temp);
  for (xmlNodePtr c = root ? root->children : nullptr; c; c = c->next) {
    // Only elements are imported. Text, comments and processing instructions between them are
    // dropped.
    if (c->type != XML_ELEMENT_NODE) continue;
    // The copy is made straight into this node's document, so AppendChild finds the documents
    // equal and needs no adoption.
    xmlNodePtr copy = xmlDocCopyNode(c, node_->doc, 1);
    if (!copy) throw EFiscXmlException("Erro ao importar o XML");
    AppendChild(std::make_unique<TFiscXmlNode>(doc_, copy));
  }
}

TFiscXmlAttribute* TFiscXmlNode::SetAttribute(std::string_view AName, std::string_view AContent) {
  if (AName.empty()) throw EFiscXmlException("Erro ao adicionar atributo");
  // For a name already present, xmlSetProp updates that attribute and returns it. That is why the
  // list is searched before a new wrapper is added.
  xmlAttrPtr attr = xmlSetProp(node_, X(std::string(AName)), X(std::string(AContent)));
  if (!attr) throw EFiscXmlException("Erro ao adicionar atributo");
  for (TFiscXmlAttribute* a : *attributes_)
    if (a->Internal() == attr) return a;
  return attributes_->Add(std::make_unique<TFiscXmlAttribute>(this, attr));
}

TFiscXmlNamespace* TFiscXmlNode::SetNamespace(std::string_view AHref, std::string_view APrefix) {
  if (platform::Trim(AHref).empty()) throw EFiscXmlException("Erro Namespace não pode ser vazio ou nulo");
  const std::string href(AHref);
  const std::string prefix(APrefix);
  const bool hasPrefix = !platform::Trim(prefix).empty();
  // A blank prefix declares the default namespace (null prefix). xmlNewNs returns null, for
  // example, when the node already declares that prefix.
  xmlNsPtr ns = xmlNewNs(node_, X(href), hasPrefix ? X(prefix) : nullptr);
  if (!ns) throw EFiscXmlException("Erro ao adicionar namespace");
  return namespaces_->Add(std::make_unique<TFiscXmlNamespace>(this, ns));
}

// Each node keeps a single enumerator for its children, so successive calls walk the list once. At
// the end the call returns false and sets ANode to nullptr.
bool TFiscXmlNode::GetNextChild(TFiscXmlNode*& ANode) {
  const bool more = childEnum_.MoveNext();
  ANode = more ? childEnum_.Current() : nullptr;
  return more;
}

bool TFiscXmlNode::GetNextAttribute(TFiscXmlAttribute*& AAttribute) {
  const bool more = attributeEnum_.MoveNext();
  AAttribute = more ? attributeEnum_.Current() : nullptr;
  return more;
}

bool TFiscXmlNode::GetNextNamespace(TFiscXmlNamespace*& ANamespace) {
  const bool more = namespaceEnum_.MoveNext();
  ANamespace = more ? namespaceEnum_.Current() : nullptr;
  return more;
}

// Parses the whole subtree text from Content(), so mixed content is read as one string.
std::int64_t TFiscXmlNode::AsInteger() const { return platform::ParseInt(Content()); }

double TFiscXmlNode::AsDouble() const {
  const std::string text = Content();
  // A dot separator is tried first and a comma second, so both "12.50" and "12,50" are accepted.
  // Anything else throws.
  if (auto v = platform::TryParseDecimal(text, '.')) return *v;
  if (auto v = platform::TryParseDecimal(text, ',')) return *v;
  throw platform::Exception("'" + text + "' is not a valid floating point value");
}

platform::DateTime TFiscXmlNode::AsDateTime(std::string_view Format) const {
  return LerDataHoraTexto(Content(), Format);
}

platform::DateTime TFiscXmlNode::AsDate(std::string_view Format) const {
  // Same parse as AsDateTime, with the time of day dropped.
  return AsDateTime(Format).DateOnly();
}

platform::DateTime TFiscXmlNode::AsTime(std::string_view Format) const {
  const platform::DateTime d = AsDateTime(Format);
  // Subtracting the date-only value from the full value leaves only the time of day.
  return platform::DateTime(d.value - d.DateOnly().value);
}

}  // namespace quenlo
