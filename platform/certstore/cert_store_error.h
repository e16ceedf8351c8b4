#pragma once
// Failures of the certificate store layer, with a reason the callers map to
// their own messages.
#include <string>

#include "platform/error.h"

namespace quenlo::platform::certstore {

enum class CertStoreFailure {
  NotPfx,          // the bytes are not a PKCS#12 structure
  WrongPassword,   // the password does not open it (MAC check failed)
  NoPrivateKey,    // no certificate with a usable private key
  KeyNotExportable,// the private key cannot leave its token
  StoreNotFound,   // the store folder does not exist
  WrongPin,        // the token refused the PIN
  PinBlocked,      // the token's PIN is blocked
  TokenFailure,    // any other token failure (code() holds the PKCS#11 code)
  Other,
};

class CertStoreError : public platform::Exception {
 public:
  CertStoreError(CertStoreFailure failure, const std::string& message, unsigned long code = 0)
      : platform::Exception(message), failure_(failure), code_(code) {}
  CertStoreFailure failure() const { return failure_; }
  unsigned long code() const { return code_; }

 private:
  CertStoreFailure failure_;
  unsigned long code_;
};

}  // namespace quenlo::platform::certstore
