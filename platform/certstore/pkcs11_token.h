#pragma once
// Private keys on PKCS#11 tokens (smart cards and USB tokens of "A3"
// certificates), through libp11. Each module is loaded once per process and
// stays loaded; logging in to a token (setting its PIN) lasts until logout.
#include <string>

#include "platform/certstore/cert_context.h"
#include "platform/certstore/cert_store_error.h"

namespace quenlo::platform::certstore {

struct TokenRef {
  std::string module;  // path of the PKCS#11 module
  std::string token;   // token label
  std::string id;      // key id in hexadecimal (CKA_ID)
};

// Logs in to the token with `pin` (a token already logged in is left as it
// is) and returns `certificate` (with its chain) joined to the token's key.
// Raises CertStoreError: WrongPin, PinBlocked, TokenFailure (code() = CK_RV).
CertContext OpenTokenKey(const TokenRef& ref, const CertContext& certificate,
                         const std::string& pin);
// Logs out of the token; failures are ignored.
void LogoutToken(const TokenRef& ref);
// Whether the token is logged in now.
bool TokenLoggedIn(const TokenRef& ref);

}  // namespace quenlo::platform::certstore
