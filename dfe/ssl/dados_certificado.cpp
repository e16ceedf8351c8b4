/*
 * Derives display texts from a certificate's distinguished names and keeps an owning list of
 * certificate records. The subject and issuer setters recompute their derived fields only when the
 * text changes, so a RazaoSocial or CNPJ set directly afterwards stays until a different subject
 * arrives.
 */
#include "dfe/ssl/dados_certificado.h"

#include "dfe/xml/documento_valido.h"
#include "dfe/xml/validador_texto.h"
#include "platform/text/ascii.h"

namespace quenlo {

// Example: "CN=EMPRESA X:123, O=AC" gives "EMPRESA X"; with no colon, the cut falls at the comma.
std::string RazaoSocialDoSubject(const std::string& subject) {
  const auto cn = subject.find("CN=");
  if (cn == std::string::npos) return {};
  const auto start = cn + 3;
  auto end = subject.find(':', start);
  if (end == std::string::npos) end = subject.find(',', start);
  if (end == std::string::npos) end = subject.size();
  return subject.substr(start, end - start);
}

std::string CNPJDoSubject(const std::string& subject) {
  const auto cn = subject.find("CN=");
  if (cn == std::string::npos) return {};
  const auto colon = subject.find(':', cn + 3);
  if (colon == std::string::npos) return {};
  // An 11-digit CPF followed by ", O" still yields just those 11 digits, because every non-digit
  // is dropped.
  const std::string digits = platform::OnlyDigits(subject.substr(colon + 1, 14));
  if (DocumentoCNPJValido(digits) || DocumentoCPFValido(digits))
    return digits;
  return {};
}

std::string CertificadoraDoIssuer(const std::string& issuer) {
  const auto cn = issuer.find("CN=");
  if (cn == std::string::npos) return {};
  const auto start = cn + 3;
  // Example: "CN=AC EXEMPLO RFB v5, O=X" is cut before "RFB" and trimmed to "AC EXEMPLO".
  auto end = issuer.find("RFB", start);
  if (end == std::string::npos) end = issuer.find(',', start);
  if (end == std::string::npos) end = issuer.size();
  return platform::Trim(issuer.substr(start, end - start));
}

void TDadosCertificado::SetSubjectName(const std::string& v) {
  if (v == FSubjectName) return;
  FSubjectName = v;
  FRazaoSocial = RazaoSocialDoSubject(v);
  FCNPJ = CNPJDoSubject(v);
}

void TDadosCertificado::SetIssuerName(const std::string& v) {
  if (v == FIssuerName) return;
  FIssuerName = v;
  FCertificadora = CertificadoraDoIssuer(v);
}

TDadosCertificado& TListaCertificados::New() {
  FItems.push_back(std::make_unique<TDadosCertificado>());
  return *FItems.back();
}

void TListaCertificados::Add(std::unique_ptr<TDadosCertificado> item) {
  // A null item is ignored, so every stored pointer can be dereferenced by operator[].
  if (item) FItems.push_back(std::move(item));
}

}  // namespace quenlo
