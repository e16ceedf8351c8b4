/*
 * Holds a certificate, its optional key, its chain and a keep-alive object in one
 * reference-counted State. Every CertContext copy shares that State, and the OpenSSL objects are
 * freed only when the last copy goes. A default-constructed context has no State, so every
 * accessor falls back to null, an empty chain or KeyStorage::None.
 */
#include "platform/certstore/cert_context.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace quenlo::platform::certstore {

struct CertContext::State {
  X509* certificate = nullptr;
  EVP_PKEY* privateKey = nullptr;
  std::vector<X509*> chain;
  KeyStorage storage = KeyStorage::None;
  // Declared last, so it is destroyed after the destructor body has freed the key and
  // certificates.
  std::shared_ptr<void> keepAlive;

  ~State() {
    // The key first: a token key still needs its session while it is freed.
    EVP_PKEY_free(privateKey);
    X509_free(certificate);
    for (X509* c : chain) X509_free(c);
  }
};

CertContext::CertContext(X509* certificate, EVP_PKEY* privateKey, std::vector<X509*> chain,
                         KeyStorage storage, std::shared_ptr<void> keepAlive)
    : state_(std::make_shared<State>()) {
  state_->certificate = certificate;
  state_->privateKey = privateKey;
  state_->chain = std::move(chain);
  // A context without a key always reports KeyStorage::None, whatever the caller passed.
  state_->storage = privateKey == nullptr ? KeyStorage::None : storage;
  state_->keepAlive = std::move(keepAlive);
}

X509* CertContext::Certificate() const { return state_ ? state_->certificate : nullptr; }
EVP_PKEY* CertContext::PrivateKey() const { return state_ ? state_->privateKey : nullptr; }
const std::vector<X509*>& CertContext::Chain() const {
  // A static empty vector lets an empty context return a reference that never dangles.
  static const std::vector<X509*> kNone;
  return state_ ? state_->chain : kNone;
}
KeyStorage CertContext::Storage() const { return state_ ? state_->storage : KeyStorage::None; }

}  // namespace quenlo::platform::certstore
