#pragma once
// The XML document model: a thin object layer over a libxml2 tree, through
// which the fiscal components read replies. The document owns the libxml2
// tree; every node, attribute and namespace wrapper owns the libxml2 object
// it stands for, and lists own their wrappers, so the tree is released
// bottom-up through the wrappers and nothing is freed twice. All texts are
// UTF-8.
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/xml/xml_exception.h"
#include "dfe/xml/xml_list.h"
#include "platform/text/datetime.h"

namespace quenlo {

class TFiscXmlDocument;
class TFiscXmlNode;
class TFiscXmlNamespace;
class TFiscXmlAttribute;

enum TFiscXmlNodeType {
  ntUnknown,
  ntElement,
  ntAttribute,
  ntText,
  ntCData,
  ntEntityRef,
  ntEntity,
  ntProcessingInstr,
  ntComment,
  ntDocument,
  ntDocType,
  ntDocFragment,
  ntNotation,
  ntHtmlDocument,
  ntDtd,
  ntElementDeclaration,
  ntAttributeDeclaration,
  ntEntityDeclaration,
  ntNamespaceDeclaration,
  ntXIncludeStart,
  ntXIncludeEnd,
  ntDocbDocument
};

// libxml2 save flags; the value handed to libxml2 is the sum of the members.
enum TFiscXmlSaveOption : int {
  xsoFormat = 1,
  xsoNoDeclaration = 2,
  xsoNoEmptyTags = 4,
  xsoNoXhtml = 8,
  xsoXhtml = 16,
  xsoAsXml = 32,
  xsoAsHtml = 64,
  xsoWhitespaceSignificant = 128
};

// Keeps a libxml2 document alive while any wrapper of one of its nodes exists
// (a created node that was never placed may outlive its TFiscXmlDocument).
struct TFiscXmlDocHandle {
  explicit TFiscXmlDocHandle(xmlDocPtr d) : doc(d) {}
  ~TFiscXmlDocHandle();
  TFiscXmlDocHandle(const TFiscXmlDocHandle&) = delete;
  TFiscXmlDocHandle& operator=(const TFiscXmlDocHandle&) = delete;
  xmlDocPtr doc;
};

class TFiscXMLNamespaceList : public TFiscXmlList<TFiscXmlNamespace> {
 public:
  using TFiscXmlList::TFiscXmlList;
  using TFiscXmlList::Add;
  // Declares the namespace on the parent element and puts the element in it.
  TFiscXmlNamespace* Add(std::string_view ANamespace, std::string_view APrefix = "");
};

class TFiscXMLNodeList : public TFiscXmlList<TFiscXmlNode> {
 public:
  using TFiscXmlList::TFiscXmlList;
  // Direct children only; names compared exactly (case-sensitive).
  TFiscXmlNode* Find(std::string_view Name) const;
  std::vector<TFiscXmlNode*> FindAll(std::string_view Name) const;
  // Same, comparing the name without its prefix.
  TFiscXmlNode* FindAnyNs(std::string_view Name) const;
  std::vector<TFiscXmlNode*> FindAllAnyNs(std::string_view Name) const;
};

class TFiscXMLAttributeList : public TFiscXmlList<TFiscXmlAttribute> {
 public:
  using TFiscXmlList::TFiscXmlList;
  using TFiscXmlList::GetItem;
  // The first attribute of that exact name, or null.
  TFiscXmlAttribute* GetItem(std::string_view AName) const;
};

using TFiscXmlNodeArray = std::vector<TFiscXmlNode*>;
using TFiscXMLNamespaceListEnumerator = TFiscXmlListEnumerator<TFiscXmlNamespace>;
using TFiscXMLNodeListEnumerator = TFiscXmlListEnumerator<TFiscXmlNode>;
using TFiscXMLAttributeListEnumerator = TFiscXmlListEnumerator<TFiscXmlAttribute>;

class TFiscXmlNamespace {
 public:
  TFiscXmlNamespace(TFiscXmlNode* parent, xmlNsPtr ns) : parent_(parent), ns_(ns) {}
  ~TFiscXmlNamespace();
  TFiscXmlNamespace(const TFiscXmlNamespace&) = delete;
  TFiscXmlNamespace& operator=(const TFiscXmlNamespace&) = delete;

  TFiscXmlNode* Node() const { return parent_; }
  std::string Prefixo() const;
  std::string Content() const;
  // Replace the declaration's prefix or URI; every use of the declaration
  // follows. A prefix the element already declares raises.
  void SetPrefixo(std::string_view prefixo);
  void SetContent(std::string_view uri);
  xmlNsPtr Internal() const { return ns_; }

 private:
  TFiscXmlNode* parent_;
  xmlNsPtr ns_;
};

class TFiscXmlAttribute {
 public:
  TFiscXmlAttribute(TFiscXmlNode* parent, xmlAttrPtr attr) : parent_(parent), attr_(attr) {}
  ~TFiscXmlAttribute();
  TFiscXmlAttribute(const TFiscXmlAttribute&) = delete;
  TFiscXmlAttribute& operator=(const TFiscXmlAttribute&) = delete;

  TFiscXmlNode* Node() const { return parent_; }
  std::string Name() const;
  void SetName(std::string_view name);
  std::string Content() const;
  void SetContent(std::string_view content);
  xmlAttrPtr Internal() const { return attr_; }

 private:
  TFiscXmlNode* parent_;
  xmlAttrPtr attr_;
};

class TFiscXmlNode {
 public:
  // Wraps an existing node of the document with its whole subtree.
  TFiscXmlNode(TFiscXmlDocument* xmlDoc, xmlNodePtr xmlNode);
  ~TFiscXmlNode();
  TFiscXmlNode(const TFiscXmlNode&) = delete;
  TFiscXmlNode& operator=(const TFiscXmlNode&) = delete;

  std::string Name() const;
  void SetName(std::string_view name);
  // Name without everything up to and including its first ":".
  std::string LocalName() const;
  // Text of the node and all its descendants.
  std::string Content() const;
  // Adds text after the present content; a value holding "<![CDATA[...]]>"
  // adds a CDATA child with the text between the markers instead.
  void SetContent(std::string_view value);
  std::string OuterXml() const;
  std::string InnerXml() const;
  TFiscXmlNodeType NodeType() const;

  TFiscXMLNamespaceList& Namespaces() { return *namespaces_; }
  TFiscXMLNodeList& Childrens() { return *children_; }
  TFiscXMLAttributeList& Attributes() { return *attributes_; }
  const TFiscXMLNamespaceList& Namespaces() const { return *namespaces_; }
  const TFiscXMLNodeList& Childrens() const { return *children_; }
  const TFiscXMLAttributeList& Attributes() const { return *attributes_; }
  TFiscXmlDocument* Document() const { return doc_; }
  bool FloatIsIntString = false;

  TFiscXmlNode* AddChild(std::string_view AName, std::string_view ANamespace = "",
                         std::string_view APrefix = "");
  // Links the node as the last child and takes it into Childrens. Returns the
  // placed child (null when there was nothing to place). Only an element
  // takes children; a text node takes only text (a text or CDATA node, whose
  // text joins its own, and the text node is returned). Anything else raises
  // EFiscXmlException and leaves the tree as it was.
  TFiscXmlNode* AppendChild(std::unique_ptr<TFiscXmlNode> ANode);
  // Appends copies of the elements of an XML fragment; raises when it does
  // not parse, or when this node is not an element.
  void ImportXml(std::string_view AXmlString);
  TFiscXmlAttribute* SetAttribute(std::string_view AName, std::string_view AContent);
  TFiscXmlNamespace* SetNamespace(std::string_view AHref, std::string_view APrefix = "");

  bool GetNextChild(TFiscXmlNode*& ANode);
  bool GetNextAttribute(TFiscXmlAttribute*& AAttribute);
  bool GetNextNamespace(TFiscXmlNamespace*& ANamespace);

  std::string AsString() const { return Content(); }
  std::int64_t AsInteger() const;
  double AsDouble() const;
  platform::DateTime AsDateTime(std::string_view Format) const;
  platform::DateTime AsDate(std::string_view Format) const;
  platform::DateTime AsTime(std::string_view Format) const;

  xmlNodePtr Internal() const { return node_; }

 private:
  friend class TFiscXmlDocument;
  friend class TFiscXMLNamespaceList;
  void AdoptInto(TFiscXmlDocument* doc);
  void ExigirElemento() const;  // raises unless this node is an element

  xmlNodePtr node_;
  TFiscXmlDocument* doc_;
  std::shared_ptr<TFiscXmlDocHandle> handle_;
  std::unique_ptr<TFiscXMLNamespaceList> namespaces_;
  std::unique_ptr<TFiscXMLNodeList> children_;
  std::unique_ptr<TFiscXMLAttributeList> attributes_;
  TFiscXmlListEnumerator<TFiscXmlNamespace> namespaceEnum_;
  TFiscXmlListEnumerator<TFiscXmlNode> childEnum_;
  TFiscXmlListEnumerator<TFiscXmlAttribute> attributeEnum_;
};

class TFiscXmlDocument {
 public:
  // An empty document; with a name, a root element of that name, declaring
  // ANamespace (with APrefix) when given.
  explicit TFiscXmlDocument(std::string_view AName = "", std::string_view ANamespace = "",
                            std::string_view APrefix = "");
  ~TFiscXmlDocument();
  TFiscXmlDocument(const TFiscXmlDocument&) = delete;
  TFiscXmlDocument& operator=(const TFiscXmlDocument&) = delete;

  // Parse and replace the whole tree. Failures raise EFiscXmlException with
  // the parser's message and leave the current tree in place. The parse never
  // reaches the network, loads no DTD and substitutes no entity.
  void LoadFromXml(std::string_view AXmlDocument);
  void LoadFromFile(const std::string& AFilename);
  void LoadFromStream(std::istream& AStream);

  std::string Xml() const;
  void SaveToFile(const std::string& AFilename) const;
  void SaveToStream(std::ostream& AStream) const;

  TFiscXmlNode* Root() const { return root_.get(); }
  // Frees the present root (with its tree) and places the node as root.
  void SetRoot(std::unique_ptr<TFiscXmlNode> node);
  std::unique_ptr<TFiscXmlNode> CreateElement(std::string_view AName, std::string_view ANamespace = "",
                                              std::string_view APrefix = "");
  std::unique_ptr<TFiscXmlNode> CreateCDATA(std::string_view AContent);
  void Clear();
  std::string Name() const;

  int SaveOptions() const { return saveOptions_; }
  void SetSaveOptions(int options) { saveOptions_ = options; }

  xmlDocPtr Internal() const { return handle_->doc; }
  const std::shared_ptr<TFiscXmlDocHandle>& Handle() const { return handle_; }

 private:
  void Replace(xmlDocPtr parsed, const std::string& erro);

  std::shared_ptr<TFiscXmlDocHandle> handle_;
  std::unique_ptr<TFiscXmlNode> root_;
  int saveOptions_ = xsoFormat | xsoAsXml;
};

}  // namespace quenlo
