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

// The login of a token is one session shared by every key taken from it in
// this process. Each holder of such a key counts as a user; the session is
// logged out when the last user leaves, never under another user's feet.
// Users are counted per token (module and label); thread safe. Join before
// taking the key (OpenTokenKey) and release when the key is given up.
void AddTokenUser(const TokenRef& ref);
// Ends one use; the last user logs the token out. Returns whether it did.
bool ReleaseTokenUser(const TokenRef& ref);
// Whether the token is logged in now.
bool TokenLoggedIn(const TokenRef& ref);

}  // namespace quenlo::platform::certstore
