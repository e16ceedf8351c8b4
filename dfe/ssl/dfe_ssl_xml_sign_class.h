#pragma once
// Base of the XML-signature back ends of the gateway TDFeSSL. A signer
// computes digests and signatures through the gateway's CalcHash (which
// reaches the loaded certificate), never by itself.
#include <string>

#include "dfe/enums.h"

namespace quenlo {

class TDFeSSL;

class TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignClass(TDFeSSL& dfeSSL) : FpDFeSSL(dfeSSL) {}
  virtual ~TDFeSSLXmlSignClass() = default;
  TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
  TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

  virtual std::string ClassName() const { return "TDFeSSLXmlSignClass"; }

  // Returns the signed document.
  virtual std::string Assinar(const std::string& conteudoXML, const std::string& docElement,
                              const std::string& infElement, const std::string& signatureNode,
                              const std::string& selectionNamespaces,
                              const std::string& idSignature, const std::string& idAttr,
                              const std::string& idSignatureValue);
  // Schema validation; `msgErro` receives the reasons of a refusal.
  virtual bool Validar(const std::string& conteudoXML, const std::string& arqSchema,
                       std::string& msgErro);
  virtual bool VerificarAssinatura(const std::string& conteudoXML, std::string& msgErro,
                                   const std::string& infElement,
                                   const std::string& signatureNode,
                                   const std::string& selectionNamespaces,
                                   const std::string& idSignature, const std::string& idAttr);

  TDFeSSL& Gateway() { return FpDFeSSL; }

 protected:
  // The digest named by the SignatureMethod Algorithm of a signed document.
  TSSLDgst LerDigestAssinatura(const std::string& conteudoXML) const;

  TDFeSSL& FpDFeSSL;
};

}  // namespace quenlo
