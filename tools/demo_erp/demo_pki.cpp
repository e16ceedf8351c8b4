#include "tools/demo_erp/demo_pki.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/certstore/openssl_init.h"
#include "platform/error.h"
#include "platform/path/path.h"

namespace quenlo::demo {
namespace {

using Chave = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificado = std::unique_ptr<X509, decltype(&X509_free)>;

// Fixed so that the company's CONFIGKP.INI and the store agree from run to
// run; the high bit is clear, so the serial text has no leading "00".
constexpr const char* kSerieEmpresa = "4D5E6F708192A3B4";
// The expired certificate's serial differs from the valid one only in its last hex digit, so both
// can be held at once without sharing a serial.
constexpr const char* kSerieExpirado = "4D5E6F708192A3B5";

// Throws when `ok` is false, naming the failed step and appending OpenSSL's last error; returns
// silently otherwise.
void Confere(bool ok, const std::string& oque) {
  if (!ok)
    throw platform::Exception("Certificados de demonstração: " + oque + ": " +
                              platform::certstore::LastOpenSSLError());
}

// Each call yields an unrelated key, which the unique_ptr frees with EVP_PKEY_free when its holder
// goes out of scope.
Chave NovaChave() {
  Chave chave(EVP_RSA_gen(2048), EVP_PKEY_free);
  Confere(chave != nullptr, "chave RSA");
  return chave;
}

// Everything Emite needs besides keys: subject entries in order (a field may repeat, as OU does in
// NomeIcp), the serial as hex text, both validity bounds as second offsets from the moment of
// issue, and extensions as a NID plus OpenSSL configuration text.
struct Plano {
  std::vector<std::pair<const char*, std::string>> nome;
  std::string serie;
  long inicio = 0;  // seconds from now (negative: in the past)
  long fim = 0;
  std::vector<std::pair<int, std::string>> extensoes;
};

// Builds a v3 certificate from `plano` for public key `chave`. With `emissor` null the certificate
// is self-signed: its issuer name is its own subject and `chave` signs it. Otherwise the issuer
// name comes from `emissor` and `chaveEmissor` signs. The authority's call passes nullptr for
// both; the server's passes ca and chaveCa.
Certificado Emite(const Plano& plano, EVP_PKEY* chave, X509* emissor, EVP_PKEY* chaveEmissor) {
  Certificado cert(X509_new(), X509_free);
  // The value 2 means X.509 v3, which the extensions added below need.
  X509_set_version(cert.get(), 2);
  BIGNUM* bn = nullptr;
  // BN_hex2bn returns the number of hex digits it read, and 0 on bad text, so "01" gives 1 and
  // passes.
  Confere(BN_hex2bn(&bn, plano.serie.c_str()) > 0, "série");
  ASN1_INTEGER* serie = BN_to_ASN1_INTEGER(bn, nullptr);
  X509_set_serialNumber(cert.get(), serie);
  ASN1_INTEGER_free(serie);
  BN_free(bn);
  // With inicio = -kDia and fim = 365 * kDia the certificate is valid from one day before issue to
  // a year after it; the expired plan's -400 and -35 days put both bounds in the past.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), plano.inicio);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), plano.fim);
  X509_NAME* nome = X509_get_subject_name(cert.get());
  for (const auto& [campo, valor] : plano.nome)
    Confere(X509_NAME_add_entry_by_txt(nome, campo, MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(valor.data()),
                                       static_cast<int>(valor.size()), -1, 0) == 1,
            "nome");
  // Runs after the subject loop, so a self-signed certificate gets its complete subject as issuer.
  X509_set_issuer_name(cert.get(), emissor ? X509_get_subject_name(emissor) : nome);
  X509_set_pubkey(cert.get(), chave);
  X509V3_CTX ctx;
  // Comes after X509_set_pubkey, because the authority's "hash" subject key identifier is computed
  // from the subject's public key through this context; a self-signed certificate is its own
  // issuer here.
  X509V3_set_ctx(&ctx, emissor ? emissor : cert.get(), cert.get(), nullptr, nullptr, 0);
  for (const auto& [nid, valor] : plano.extensoes) {
    // The text is parsed as OpenSSL configuration, where a "critical," prefix marks the extension
    // critical; on failure the text itself names the step.
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor.c_str());
    Confere(ext != nullptr, valor);
    // X509_add_ext keeps its own copy, so the local extension is freed right after.
    X509_add_ext(cert.get(), ext, -1);
    X509_EXTENSION_free(ext);
  }
  Confere(X509_sign(cert.get(), chaveEmissor ? chaveEmissor : chave, EVP_sha256()) > 0, "assinatura");
  return cert;
}

// Writes one PEM object per file: the certificate when `cert` is set, otherwise the private key
// with no cipher and no password. The BIO is freed before Confere so that a failed write still
// closes the file.
void GravaPem(const std::string& caminho, X509* cert, EVP_PKEY* chave) {
  BIO* bio = BIO_new_file(caminho.c_str(), "wb");
  Confere(bio != nullptr, caminho);
  bool ok = cert ? PEM_write_bio_X509(bio, cert) == 1
                 : PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  BIO_free(bio);
  Confere(ok, caminho);
}

// Packs key, certificate and the authority as the chain into PKCS#12 with friendly name "empresa",
// AES-256-CBC for both key and certificates, the default iteration count and a MAC iteration of 1.
void GravaPfx(const std::string& caminho, const char* senha, EVP_PKEY* chave, X509* cert, X509* ca) {
  STACK_OF(X509)* cadeia = sk_X509_new_null();
  sk_X509_push(cadeia, ca);
  PKCS12* p12 = PKCS12_create(senha, "empresa", chave, cert, cadeia, NID_aes_256_cbc, NID_aes_256_cbc,
                              PKCS12_DEFAULT_ITER, 1, 0);
  // Frees only the stack; `ca` stays owned by the caller's unique_ptr.
  sk_X509_free(cadeia);
  Confere(p12 != nullptr, "PKCS12");
  BIO* bio = BIO_new_file(caminho.c_str(), "wb");
  const bool ok = bio != nullptr && i2d_PKCS12_bio(bio, p12) == 1;
  BIO_free(bio);
  PKCS12_free(p12);
  Confere(ok, caminho);
}

// A fixed subject with two OU entries; only the CN varies between the valid and the expired
// certificates.
std::vector<std::pair<const char*, std::string>> NomeIcp(const std::string& cn) {
  return {{"C", "BR"},
          {"O", "ICP-Brasil"},
          {"ST", "SP"},
          {"L", "SAO PAULO"},
          {"OU", "Secretaria da Receita Federal do Brasil - RFB"},
          {"OU", "Certificado PJ A1"},
          {"CN", cn}};
}

// A leaf certificate for signing and client authentication, not an authority. The subject
// alternative name carries `cnpj` as an octet string under the otherName the code gives; the valid
// and expired copies differ only in serial and validity.
Plano PlanoEmpresa(const std::string& cn, const std::string& cnpj, const char* serie, long inicio, long fim) {
  return {NomeIcp(cn),
          serie,
          inicio,
          fim,
          {{NID_basic_constraints, "critical,CA:FALSE"},
           {NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment"},
           {NID_ext_key_usage, "clientAuth,emailProtection"},
           {NID_subject_alt_name, "otherName:2.16.76.1.3.3;OCTETSTRING:" + cnpj}}};
}

// Seconds in a day (86400).
constexpr long kDia = 24L * 3600;

}  // namespace

// Pure path computation from `pasta` and the fixed file names, so callers know the files before
// they exist.
PkiDemo CaminhosPkiDemo(const std::string& pasta) {
  PkiDemo pki;
  pki.pasta = pasta;
  pki.ca = platform::JoinPath(pasta, "ca.pem");
  pki.servidor = platform::JoinPath(pasta, "server.pem");
  pki.chaveServidor = platform::JoinPath(pasta, "server-key.pem");
  pki.pfxEmpresa = platform::JoinPath(pasta, "empresa.pfx");
  pki.pfxEmpresaLoja = platform::JoinPath(pasta, "empresa-loja.pfx");
  pki.pfxExpirado = platform::JoinPath(pasta, "empresa-expirada.pfx");
  pki.serie = kSerieEmpresa;
  pki.senhaPfx = kSenhaPfxDemo;
  return pki;
}

PkiDemo CriaPkiDemo(const std::string& pasta, const std::string& razaoSocial, const std::string& cnpj) {
  PkiDemo pki = CaminhosPkiDemo(pasta);
  const std::string completo = platform::JoinPath(pasta, "completo");
  // The marker is written last, so a run cut off midway leaves no marker; the next call then
  // regenerates the whole set and overwrites any partial files.
  if (platform::FileExists(completo)) return pki;

  // Makes sure OpenSSL is set up before any key or certificate call.
  platform::certstore::EnsureOpenSSL();
  if (!platform::ForceDirectories(pasta)) throw platform::Exception("Não foi possível criar " + pasta);

  Chave chaveCa = NovaChave();
  Certificado ca = Emite({{{"C", "BR"}, {"O", "Quenlo Demo"}, {"CN", "Quenlo Demo CA"}},
                          "01",
                          -kDia,
                          3650 * kDia,
                          {{NID_basic_constraints, "critical,CA:TRUE"},
                           {NID_key_usage, "critical,keyCertSign,cRLSign"},
                           {NID_subject_key_identifier, "hash"}}},
                         chaveCa.get(), nullptr, nullptr);
  Chave chaveServidor = NovaChave();
  Certificado servidor = Emite({{{"C", "BR"}, {"O", "Quenlo Demo"}, {"CN", "127.0.0.1"}},
                                "02",
                                -kDia,
                                3650 * kDia,
                                {{NID_basic_constraints, "critical,CA:FALSE"},
                                 {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                                 {NID_ext_key_usage, "serverAuth"},
                                 {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"}}},
                               chaveServidor.get(), ca.get(), chaveCa.get());
  // The company CN joins the two arguments with a colon: "X" and "123" give "X:123".
  const std::string cn = razaoSocial + ":" + cnpj;
  Chave chaveEmpresa = NovaChave();
  Certificado empresa = Emite(PlanoEmpresa(cn, cnpj, kSerieEmpresa, -kDia, 365 * kDia), chaveEmpresa.get(),
                              ca.get(), chaveCa.get());
  // Reuses the company's key, so the expired twin matches the valid certificate in subject and key
  // and differs in serial and in its past validity window.
  Certificado expirado = Emite(PlanoEmpresa(cn, cnpj, kSerieExpirado, -400 * kDia, -35 * kDia),
                               chaveEmpresa.get(), ca.get(), chaveCa.get());

  GravaPem(pki.ca, ca.get(), nullptr);
  GravaPem(platform::JoinPath(pasta, "ca-key.pem"), nullptr, chaveCa.get());
  GravaPem(pki.servidor, servidor.get(), nullptr);
  GravaPem(pki.chaveServidor, nullptr, chaveServidor.get());
  GravaPfx(pki.pfxEmpresa, kSenhaPfxDemo, chaveEmpresa.get(), empresa.get(), ca.get());
  // The store copy has an empty password, unlike the other two PFX files.
  GravaPfx(pki.pfxEmpresaLoja, "", chaveEmpresa.get(), empresa.get(), ca.get());
  GravaPfx(pki.pfxExpirado, kSenhaPfxDemo, chaveEmpresa.get(), expirado.get(), ca.get());
  GravaPem(completo, ca.get(), nullptr);  // written last: the set is whole
  return pki;
}

}  // namespace quenlo::demo
