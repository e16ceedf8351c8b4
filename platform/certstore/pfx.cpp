/*
 * Reads PKCS#12 bytes into a CertContext and writes one back out. Parsing goes through a helper
 * that starts OpenSSL. Loading then checks the MAC password, parses the key, certificate and extra
 * certificates, and hands all of them, owned, to a CertContext marked as software storage.
 * Exporting accepts only such software contexts.
 */
#include "platform/certstore/pfx.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include "platform/certstore/openssl_init.h"

namespace quenlo::platform::certstore {

namespace {

PKCS12* ParsePkcs12(std::string_view bytes) {
  EnsureOpenSSL();
  // Empty input is refused before any BIO is made; the memory BIO reads the caller's bytes in
  // place, so it is freed right after parsing.
  if (bytes.empty()) return nullptr;
  BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
  PKCS12* p12 = d2i_PKCS12_bio(bio, nullptr);
  BIO_free(bio);
  return p12;
}

}  // namespace

bool IsPfx(std::string_view bytes) {
  PKCS12* p12 = ParsePkcs12(bytes);
  // A failed parse leaves errors queued; they are cleared so a later error report does not pick
  // them up.
  ERR_clear_error();
  if (p12 == nullptr) return false;
  PKCS12_free(p12);
  return true;
}

CertContext LoadPfx(std::string_view bytes, const std::string& password) {
  PKCS12* p12 = ParsePkcs12(bytes);
  if (p12 == nullptr) {
    ERR_clear_error();
    throw CertStoreError(CertStoreFailure::NotPfx, "not a PKCS#12 structure");
  }
  // An empty password may have been stored as no password at all.
  const char* pass = password.c_str();
  // Length -1 makes OpenSSL take the password's length from its terminating zero. A file with no
  // MAC skips this check and goes straight to parsing.
  if (PKCS12_mac_present(p12) && !PKCS12_verify_mac(p12, pass, -1)) {
    if (password.empty() && PKCS12_verify_mac(p12, nullptr, 0)) {
      pass = nullptr;
    } else {
      PKCS12_free(p12);
      ERR_clear_error();
      throw CertStoreError(CertStoreFailure::WrongPassword, "wrong PKCS#12 password");
    }
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  const int ok = PKCS12_parse(p12, pass, &key, &cert, &ca);
  PKCS12_free(p12);
  std::vector<X509*> chain;
  if (ca != nullptr) {
    while (sk_X509_num(ca) > 0) chain.insert(chain.begin(), sk_X509_pop(ca));
    sk_X509_free(ca);
  }
  // Nothing owns the key, certificate and chain yet, so each failure path frees them here.
  if (!ok) {
    const std::string error = LastOpenSSLError();
    EVP_PKEY_free(key);
    X509_free(cert);
    for (X509* c : chain) X509_free(c);
    throw CertStoreError(CertStoreFailure::Other, "PKCS12_parse: " + error);
  }
  if (key == nullptr || cert == nullptr) {
    EVP_PKEY_free(key);
    X509_free(cert);
    for (X509* c : chain) X509_free(c);
    ERR_clear_error();
    throw CertStoreError(CertStoreFailure::NoPrivateKey, "no certificate with a private key");
  }
  return CertContext(cert, key, std::move(chain), KeyStorage::Software);
}

std::string ExportPfx(const CertContext& context, const std::string& password) {
  EnsureOpenSSL();
  if (context.Empty() || context.PrivateKey() == nullptr ||
      context.Storage() != KeyStorage::Software)
    throw CertStoreError(CertStoreFailure::KeyNotExportable, "private key not exportable");
  STACK_OF(X509)* chain = sk_X509_new_null();
  // The stack only borrows the context's certificates; sk_X509_free below frees the stack, not
  // them.
  for (X509* c : context.Chain()) sk_X509_push(chain, c);
  // The zeros pick OpenSSL's defaults for the key and certificate algorithms, both iteration
  // counts and the key type.
  PKCS12* p12 = PKCS12_create(password.c_str(), nullptr, context.PrivateKey(),
                              context.Certificate(), chain, 0, 0, 0, 0, 0);
  sk_X509_free(chain);
  if (p12 == nullptr)
    throw CertStoreError(CertStoreFailure::Other, "PKCS12_create: " + LastOpenSSLError());
  unsigned char* der = nullptr;
  const int n = i2d_PKCS12(p12, &der);
  PKCS12_free(p12);
  if (n <= 0) throw CertStoreError(CertStoreFailure::Other, "i2d_PKCS12: " + LastOpenSSLError());
  std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(n));
  OPENSSL_free(der);
  return bytes;
}

}  // namespace quenlo::platform::certstore
