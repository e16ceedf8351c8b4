/*
 * Fills a certificate record from an OpenSSL X509 and names digest enumerators. The record's type
 * survives the refill. Both name functions return string literals, so the pointers stay valid for
 * the whole program.
 */
#include "dfe/ssl/dfe_ssl_record.h"

#include <openssl/x509.h>

#include "platform/certstore/certificate_fields.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace cs = platform::certstore;

void PreencherDadosCertificadoStore(TDadosCertificado& dados, X509* cert) {
  // The type is saved before Clear and put back after it, so the caller's choice survives the
  // refill.
  const TSSLTipoCertificado tipo = dados.Tipo();
  dados.Clear();
  dados.SetTipo(tipo);
  dados.SetNumeroSerie(platform::Trim(cs::SerialTextDer(cert)));
  dados.SetThumbPrint(platform::Trim(cs::ThumbprintSha1(cert)));
  dados.SetSubjectName(cs::X500NameString(X509_get_subject_name(cert)));
  // The CNPJ/CPF from the alternative name is written only when the record holds none after Clear.
  if (dados.CNPJ().empty()) dados.SetCNPJ(cs::IcpBrasilNumberFromAltName(cert));
  dados.SetDataVenc(cs::NotAfterLocal(cert));
  dados.SetDataInicioValidade(cs::NotBeforeLocal(cert));
  dados.SetIssuerName(cs::X500NameString(X509_get_issuer_name(cert)));
  dados.SetDERBase64(cs::DerBase64(cert));
}

const char* NomeDigestOpenSSL(TSSLDgst digest) {
  switch (digest) {
    case dgstMD2: return "md2";
    case dgstMD4: return "md4";
    case dgstMD5: return "md5";
    case dgstRMD160: return "rmd160";
    case dgstSHA: return "sha";
    case dgstSHA1: return "sha1";
    case dgstSHA256: return "sha256";
    case dgstSHA512: return "sha512";
  }
  // A value outside the listed enumerators gives an empty name; the same holds for NomeEnumDigest.
  return "";
}

const char* NomeEnumDigest(TSSLDgst digest) {
  switch (digest) {
    case dgstMD2: return "dgstMD2";
    case dgstMD4: return "dgstMD4";
    case dgstMD5: return "dgstMD5";
    case dgstRMD160: return "dgstRMD160";
    case dgstSHA: return "dgstSHA";
    case dgstSHA1: return "dgstSHA1";
    case dgstSHA256: return "dgstSHA256";
    case dgstSHA512: return "dgstSHA512";
  }
  return "";
}

}  // namespace quenlo
