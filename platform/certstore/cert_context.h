#pragma once
// One loaded certificate with what belongs to it: the X.509 certificate, its
// private key when there is one (in memory, or on a PKCS#11 token) and the
// chain of issuers that came with it.
//
// This is the client identity handed to the HTTPS transports. Copies share
// the same OpenSSL objects (reference counted, thread safe), so a transport
// may keep its copy for a whole request even if the owner unloads the
// certificate meanwhile. The raw pointers stay valid as long as any copy lives.
#include <memory>
#include <vector>

#include <openssl/types.h>

namespace quenlo::platform::certstore {

// Where the private key lives: a software key (an "A1" certificate) or a key
// on a hardware token (an "A3" certificate).
enum class KeyStorage { None, Software, Hardware };

class CertContext {
 public:
  CertContext() = default;
  // Takes ownership of one reference of each object. `keepAlive` holds what
  // a token key depends on (module, session) and is released after the key.
  CertContext(X509* certificate, EVP_PKEY* privateKey, std::vector<X509*> chain,
              KeyStorage storage, std::shared_ptr<void> keepAlive = {});

  bool Empty() const { return state_ == nullptr; }
  explicit operator bool() const { return !Empty(); }

  X509* Certificate() const;
  // Null when the certificate came without a private key.
  EVP_PKEY* PrivateKey() const;
  // Issuers that came with the certificate (never the certificate itself).
  const std::vector<X509*>& Chain() const;
  KeyStorage Storage() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quenlo::platform::certstore
