/*
 * Gives the signer back ends default operations that raise EFiscDFeException, and a reader that
 * maps a signed document's SignatureMethod Algorithm to a gateway digest. Back ends override
 * Assinar, Validar and VerificarAssinatura, and use LerDigestAssinatura on the text of a signature
 * they found.
 */
#include "dfe/ssl/dfe_ssl_xml_sign_class.h"

#include "dfe/exceptions.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

constexpr const char* kDSig = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kDSigMore = "http://www.w3.org/2001/04/xmldsig-more#";

// Returns the text after the first occurrence of `prefix` up to the next double quote, lowercased.
// A prefix ending in "xmldsig#" followed by `rsa-SHA256"` gives "rsa-sha256". The prefix itself is
// matched case-sensitively, and a missing prefix gives an empty string.
std::string AlgoritmoApos(const std::string& xml, const std::string& prefix) {
  const auto at = xml.find(prefix);
  if (at == std::string::npos) return {};
  const auto start = at + prefix.size();
  const auto end = xml.find('"', start);
  return platform::LowerAscii(xml.substr(start, end == std::string::npos ? std::string::npos
                                                                          : end - start));
}


}  // namespace

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&,
                                         const std::string&, const std::string&,
                                         const std::string&, const std::string&,
                                         const std::string&, const std::string&) {
  // The base never signs; every call raises, naming the concrete class through the virtual
  // ClassName.
  throw EFiscDFeException(ClassName() + ".Assinar, não implementado");
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string& msgErro) {
  // `msgErro` is emptied before the exception, so a caller that catches it does not see an earlier
  // message.
  msgErro.clear();
  throw EFiscDFeException("\"Validar\" não suportado em: " + ClassName());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string& msgErro,
                                              const std::string&, const std::string&,
                                              const std::string&, const std::string&,
                                              const std::string&) {
  msgErro.clear();
  throw EFiscDFeException("\"ValidarAssinatura\" não suportado em: " + ClassName());
}

TSSLDgst TDFeSSLXmlSignClass::LerDigestAssinatura(const std::string& conteudoXML) const {
  const std::string attr = "SignatureMethod Algorithm=\"";
  std::string name = AlgoritmoApos(conteudoXML, attr + kDSig);
  // The xmldsig-more namespace is tried only when the xmldsig one gives nothing; only the first
  // occurrence of each prefix is read.
  if (name.empty()) name = AlgoritmoApos(conteudoXML, attr + kDSigMore);
  if (name.empty())
    throw EFiscDFeException("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
  // Only the RSA forms of SHA-1, SHA-256 and SHA-512 map to a digest. Any other name, such as
  // "rsa-md5", raises with that name in the message.
  if (name == "rsa-sha1") return dgstSHA1;
  if (name == "rsa-sha256") return dgstSHA256;
  if (name == "rsa-sha512") return dgstSHA512;
  throw EFiscDFeException("Digest Algorithm, \"" + name + "\" não suportado");
}

}  // namespace quenlo
