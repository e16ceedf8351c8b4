// fuzz-link: dfe
// Loads arbitrary text into the document model, walks and reads the whole
// tree, serialises it, and tears parts of it down, so that a fault in the
// wrappers' ownership shows under AddressSanitizer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dfe/xml/xml_base.h"
#include "dfe/xml/xml_document.h"
#include "platform/error.h"

namespace {

void Walk(quenlo::TFiscXmlNode* node, int depth) {
  node->Name();
  node->LocalName();
  node->OuterXml();
  for (int tipo = quenlo::tcStr; tipo <= quenlo::tcDatBol; ++tipo) {
    try {
      quenlo::LerConteudoNo(node, static_cast<quenlo::TFiscTipoCampo>(tipo));
    } catch (const quenlo::platform::Exception&) {
    }
  }
  for (quenlo::TFiscXmlAttribute* a : node->Attributes()) quenlo::LerConteudoAtributo(a);
  for (quenlo::TFiscXmlNamespace* ns : node->Namespaces()) ns->Content();
  quenlo::LerCNPJCPFNo(node);
  quenlo::TFiscAssinatura assinatura;
  quenlo::LerAssinaturaNo(node, assinatura);
  node->Childrens().FindAnyNs("Body");
  if (depth < 64)
    for (quenlo::TFiscXmlNode* child : node->Childrens()) Walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  quenlo::TFiscXmlDocument doc;
  try {
    doc.LoadFromXml(input);
  } catch (const quenlo::EFiscXmlException&) {
    return 0;
  }
  quenlo::TFiscXmlNode* root = doc.Root();
  Walk(root, 0);
  doc.Xml();
  // Edits: rename and rewrite attributes, add text and CDATA, re-prefix.
  try {
    if (root->Attributes().Count() > 1)
      root->Attributes().GetItem(1)->SetName(root->Attributes().GetItem(0)->Name());
    if (root->Attributes().Count() > 0) root->Attributes().GetItem(0)->SetContent("v&<");
    if (root->Namespaces().Count() > 0) root->Namespaces().GetItem(0)->SetPrefixo("q");
  } catch (const quenlo::EFiscXmlException&) {
  }
  for (quenlo::TFiscXmlNode* child : root->Childrens()) {
    try {
      child->SetContent(size % 2 ? "<![CDATA[x]]>" : "text");
    } catch (const quenlo::EFiscXmlException&) {
    }
    break;
  }
  root->SetContent("tail");
  root->AddChild("added")->SetAttribute("k", "v");
  doc.Xml();
  // Tear down: namespaces first (still in use by the tree), then children.
  while (root->Namespaces().Count() > 0) root->Namespaces().Remove(root->Namespaces().GetItem(0));
  doc.Xml();
  if (root->Attributes().Count() > 0) root->Attributes().Remove(root->Attributes().GetItem(0));
  if (root->Childrens().Count() > 0) root->Childrens().Remove(root->Childrens().GetItem(0));
  try {
    root->ImportXml(input);
  } catch (const quenlo::EFiscXmlException&) {
  }
  doc.Xml();
  return 0;
}
