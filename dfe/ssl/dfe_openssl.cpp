/*
 * Loads a client certificate from PFX bytes, or a public certificate from Base64 DER, into one
 * CertContext and uses it with OpenSSL to hash, sign and verify streams. Both load paths fill the
 * gateway's TDadosCertificado through PreencherDados. CalcHash and ValidarHash load the
 * certificate through the gateway when signing or verifying needs one, and rethrow
 * certificate-store errors as EFiscDFeException with OpenSSL's error text. The library version is
 * worked out once and cached in FVersion and FOldVersion, which Clear resets.
 */
#include "dfe/ssl/dfe_openssl.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "dfe/ssl/dfe_ssl_record.h"
#include "platform/certstore/base64.h"
#include "platform/certstore/certificate_fields.h"
#include "platform/certstore/openssl_init.h"
#include "platform/certstore/stream_signature.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace cs = platform::certstore;

namespace {

void PreencherDados(TDadosCertificado& dados, X509* cert) {
  // Cleared first so no field from an earlier certificate survives; the CNPJ is scanned from the
  // certificate only when none is set once the subject is in.
  dados.Clear();
  dados.SetNumeroSerie(cs::SerialTextMagnitude(cert));
  dados.SetThumbPrint(cs::ThumbprintSha1(cert));
  dados.SetSubjectName(cs::OpenSSLNameString(X509_get_subject_name(cert)));
  if (dados.CNPJ().empty()) dados.SetCNPJ(cs::IcpBrasilNumberByScan(cert));
  dados.SetDataVenc(cs::NotAfterLocal(cert));
  dados.SetDataInicioValidade(cs::NotBeforeLocal(cert));
  dados.SetIssuerName(cs::OpenSSLNameString(X509_get_issuer_name(cert)));
  dados.SetDERBase64(cs::DerBase64(cert));
  dados.SetTipo(tpcA1);
}

// Compares dot-separated versions part by part, numerically where both
// parts are numbers.
bool VersaoMenor(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string pa, pb;
  while (true) {
    const bool ha = static_cast<bool>(std::getline(sa, pa, '.'));
    const bool hb = static_cast<bool>(std::getline(sb, pb, '.'));
    if (!ha && !hb) return false;
    if (!ha) return true;
    if (!hb) return false;
    char* endA = nullptr;
    char* endB = nullptr;
    // Parts are read in base 16, matching the hexadecimal pairs OpenSSLOldVersion builds; if
    // either part is not all hex digits, the two are compared as text. When every shared part is
    // equal, the shorter version is the smaller: "1.1" is older than "1.1.0", and an empty version
    // is older than any other.
    const long na = std::strtol(pa.c_str(), &endA, 16);
    const long nb = std::strtol(pb.c_str(), &endB, 16);
    if (*endA == '\0' && *endB == '\0') {
      if (na != nb) return na < nb;
    } else if (pa != pb) {
      return pa < pb;
    }
  }
}

}  // namespace

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& dfeSSL) : TDFeSSLCryptClass(dfeSSL) {
  // OpenSSL is set up before anything else in this object uses it.
  cs::EnsureOpenSSL();
  Clear();
}

TDFeOpenSSL::~TDFeOpenSSL() {
  try {
    // Errors are swallowed because a destructor must not throw.
    DescarregarCertificado();
  } catch (...) {
  }
}

cs::CertContext TDFeOpenSSL::CertContextWinApi() {
  FpDFeSSL.CarregarCertificadoSeNecessario();
  return FCert;
}

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX() {
  // Reset first so a failed load leaves no certificate behind.
  FCert = {};
  const std::string& dados = FpDFeSSL.DadosPFX();
  // Clears OpenSSL's error queue so the text in the exception below comes from this parse only.
  ERR_clear_error();
  BIO* bio = BIO_new_mem_buf(dados.data(), static_cast<int>(dados.size()));
  PKCS12* p12 = d2i_PKCS12_bio(bio, nullptr);
  BIO_free(bio);
  X509* cert = nullptr;
  EVP_PKEY* key = nullptr;
  STACK_OF(X509)* ca = nullptr;
  if (p12 != nullptr) {
    const std::string senha = FpDFeSSL.Senha();
    // A failed parse, for example with a wrong password, leaves all three outputs null, which
    // leads to the error below.
    if (PKCS12_parse(p12, senha.c_str(), &key, &cert, &ca) != 1) {
      cert = nullptr;
      key = nullptr;
      ca = nullptr;
    }
    PKCS12_free(p12);
  }
  std::vector<X509*> chain;
  if (ca != nullptr) {
    while (sk_X509_num(ca) > 0) chain.insert(chain.begin(), sk_X509_pop(ca));
    sk_X509_free(ca);
  }
  // With no certificate, the key and chain are freed here, as nothing else will take them.
  if (cert == nullptr) {
    EVP_PKEY_free(key);
    for (X509* c : chain) X509_free(c);
    throw EFiscDFeException(
        "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\n" +
        cs::OpenSSLErrorText());
  }
  // The context takes over the certificate, key and chain.
  FCert = cs::CertContext(cert, key, std::move(chain), cs::KeyStorage::Software);
  PreencherDados(FpDadosCertificado, cert);
}

void TDFeOpenSSL::Clear() {
  TDFeSSLCryptClass::Clear();
  FVersion.clear();
  FOldVersion = false;
}

std::string TDFeOpenSSL::OpenSSLVersion() {
  // Called first so FVersion is filled as well.
  OpenSSLOldVersion();
  return OpenSSL_version(OPENSSL_VERSION);
}

bool TDFeOpenSSL::OpenSSLOldVersion() {
  // A non-empty FVersion means the answer is cached; an empty one, from a version text without a
  // blank, is worked out again on each call.
  if (!FVersion.empty()) return FOldVersion;
  const unsigned long number = OpenSSL_version_num();
  if (number == 0) {
    const std::string text = OpenSSL_version(OPENSSL_VERSION);
    const auto blank = text.find(' ');
    // With no numeric version, the second blank-separated word of the version text is used: "Name
    // 1.0.2k more" gives "1.0.2k".
    const auto next = blank == std::string::npos ? std::string::npos : text.find(' ', blank + 1);
    FVersion = blank == std::string::npos
                   ? std::string()
                   : platform::Trim(text.substr(blank + 1, next == std::string::npos
                                                               ? std::string::npos
                                                               : next - blank - 1));
  } else {
    char hex[32];
    std::snprintf(hex, sizeof hex, "%09lX", number);
    const std::string h = hex;
    FVersion = h.substr(0, 2) + "." + h.substr(2, 2) + "." + h.substr(4, 2) + "." + h.substr(6);
  }
  FOldVersion = VersaoMenor(FVersion, "1.1.0");
  return FOldVersion;
}

std::string TDFeOpenSSL::Versao() { return OpenSSLVersion(); }

std::string TDFeOpenSSL::CalcHash(std::istream& stream, TSSLDgst digest, bool assina) {
  // Signing needs the private key, so a missing one triggers a load from the gateway's settings.
  if (assina && FCert.PrivateKey() == nullptr) CarregarCertificado();
  const EVP_MD* md = cs::DigestByName(NomeDigestOpenSSL(digest));
  if (md == nullptr)
    throw EFiscDFeException(std::string("Erro ao carregar Digest: ") + NomeDigestOpenSSL(digest) +
                            "\r\n" + cs::OpenSSLErrorText());
  try {
    // Without signing, only the digest of the stream is returned.
    if (!assina) return cs::DigestStream(stream, md);
    // A certificate that came without its private key cannot sign.
    if (FCert.PrivateKey() == nullptr)
      throw EFiscDFeException("Certificado sem Chave Privada, não é possível assinar");
    return cs::SignStream(stream, md, FCert.PrivateKey());
  } catch (const cs::CertStoreError& e) {
    // Store errors are rethrown with OpenSSL's queued error text added.
    throw EFiscDFeException(std::string(e.what()) + "\r\n" + cs::OpenSSLErrorText());
  }
}

bool TDFeOpenSSL::ValidarHash(std::istream& stream, TSSLDgst digest, const std::string& hash,
                              bool assinado) {
  // Verifying needs only the public key, so any loaded certificate is enough, even one without a
  // key.
  if (assinado && FCert.Empty()) CarregarCertificado();
  const EVP_MD* md = cs::DigestByName(NomeDigestOpenSSL(digest));
  if (md == nullptr)
    throw EFiscDFeException(std::string("Erro ao carregar Digest: ") + NomeDigestOpenSSL(digest) +
                            "\r\n" + cs::OpenSSLErrorText());
  try {
    // The unsigned case compares the raw digest bytes with `hash` as given, so the caller must
    // pass the binary form.
    if (!assinado) return cs::DigestStream(stream, md) == hash;
    return cs::VerifyStream(stream, md, X509_get0_pubkey(FCert.Certificate()), hash);
  } catch (const cs::CertStoreError& e) {
    throw EFiscDFeException(std::string(e.what()) + "\r\n" + cs::OpenSSLErrorText());
  }
}

void TDFeOpenSSL::DescarregarCertificado() {
  // FCert is released before the base class clears its own state.
  FCert = {};
  TDFeSSLCryptClass::DescarregarCertificado();
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& dadosX509Base64) {
  // Unloading first means each failure below returns false with no certificate loaded.
  DescarregarCertificado();
  const auto der = cs::DecodeBase64(dadosX509Base64);
  if (!der) return false;
  X509* cert = cs::CertificateFromDer(*der);
  if (cert == nullptr) return false;
  // A public certificate comes with no key and no chain, so it can verify but not sign.
  FCert = cs::CertContext(cert, nullptr, {}, cs::KeyStorage::None);
  PreencherDados(FpDadosCertificado, cert);
  return true;
}

}  // namespace quenlo
