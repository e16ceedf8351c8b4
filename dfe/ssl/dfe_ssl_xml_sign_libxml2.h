#pragma once
// TDFeSSLXmlSignLibXml2: the XML-signature back end of TDFeSSL on libxml2.
// Signs a document with an enveloped XML-DSig signature (Canonical XML 1.0
// without comments, RSA with the gateway's digest), checks such a signature
// and validates a document against an XSD schema file. Digests and RSA
// signatures come from the gateway's cryptography back end.
//
// Documents are read with network access, DTD loading and entity
// substitution off, and libxml2's errors are collected per call into the
// messages; nothing is printed and no process-wide setting of the library
// is changed.
#include <string>

#include "dfe/ssl/dfe_ssl_xml_sign_class.h"

namespace quenlo {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignLibXml2(TDFeSSL& dfeSSL);

  std::string ClassName() const override { return "TDFeSSLXmlSignLibXml2"; }

  // The document with its signature as the last child of `docElement` (the
  // root when empty), without line breaks; an existing signature of
  // `infElement` is replaced. The text keeps its XML declaration only when it
  // declared UTF-8.
  std::string Assinar(const std::string& conteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& signatureNode,
                      const std::string& selectionNamespaces, const std::string& idSignature,
                      const std::string& idAttr, const std::string& idSignatureValue) override;
  // False with libxml2's reason in `msgErro` when the document breaks the
  // schema or cannot be read.
  bool Validar(const std::string& conteudoXML, const std::string& arqSchema,
               std::string& msgErro) override;
  // False with the reason in `msgErro` when the signature of `infElement`
  // does not hold. The gateway's certificate is unloaded afterwards.
  bool VerificarAssinatura(const std::string& conteudoXML, std::string& msgErro,
                           const std::string& infElement, const std::string& signatureNode,
                           const std::string& selectionNamespaces,
                           const std::string& idSignature, const std::string& idAttr) override;

 protected:
  // The signature element searched for: always "Signature" in the XML
  // Signature namespace, whatever was passed.
  virtual void AjustarNoAssinatura(std::string& signatureNode, std::string& selectionNamespaces);

 private:
  void InicializarLibXml2();

  bool FLibXml2Inicializada = false;
};

}  // namespace quenlo
