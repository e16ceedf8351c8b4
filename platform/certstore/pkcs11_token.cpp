/*
 * Joins certificates to private keys held on PKCS#11 tokens through libp11 and counts who uses
 * each token's login. ModuleFor keeps one loaded module per path for the whole process, SlotFor
 * picks a token in it by label, and OpenTokenKey logs in and finds the key by its hexadecimal id
 * while holding that module's lock. AddTokenUser and ReleaseTokenUser keep a count per module and
 * label, and the last release logs out through LogoutToken.
 */
#include "platform/certstore/pkcs11_token.h"

#include <map>
#include <memory>
#include <mutex>

#include <libp11.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include "platform/certstore/openssl_init.h"
#include "platform/text/ascii.h"

namespace quenlo::platform::certstore {

namespace {

// These values are compared with the reason code of libp11's last OpenSSL error.
constexpr unsigned long kPinIncorrect = 0xA0;  // CKR_PIN_INCORRECT
constexpr unsigned long kPinLocked = 0xA4;     // CKR_PIN_LOCKED
constexpr unsigned long kAlreadyLoggedIn = 0x100;  // CKR_USER_ALREADY_LOGGED_IN
constexpr unsigned long kGeneralError = 0x05;  // CKR_GENERAL_ERROR

// One loaded module with its slot list; shared by every key taken from it.
struct Module {
  PKCS11_CTX* ctx = nullptr;
  PKCS11_SLOT* slots = nullptr;
  unsigned int count = 0;
  std::mutex lock;  // libp11 objects are not meant for concurrent use

  ~Module() {
    // Slots are released before the module is unloaded, as they belong to it.
    if (slots) PKCS11_release_all_slots(ctx, slots, count);
    if (ctx) {
      PKCS11_CTX_unload(ctx);
      PKCS11_CTX_free(ctx);
    }
  }
};

unsigned long LastReason() {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  // An empty queue is reported as a general error rather than as 0.
  return code == 0 ? kGeneralError : static_cast<unsigned long>(ERR_GET_REASON(code));
}

std::shared_ptr<Module> ModuleFor(const std::string& path) {
  static std::mutex registryLock;
  static std::map<std::string, std::shared_ptr<Module>> modules;
  std::lock_guard guard(registryLock);
  // The map entry is created empty and filled only on success, so a module that failed to load or
  // to list its slots is tried again on the next call.
  auto& module = modules[path];
  if (module) return module;
  auto loaded = std::make_shared<Module>();
  loaded->ctx = PKCS11_CTX_new();
  if (loaded->ctx == nullptr || PKCS11_CTX_load(loaded->ctx, path.c_str()) != 0) {
    const unsigned long reason = LastReason();
    if (loaded->ctx) PKCS11_CTX_free(loaded->ctx);
    loaded->ctx = nullptr;
    throw CertStoreError(CertStoreFailure::TokenFailure, "cannot load PKCS#11 module " + path,
                         reason);
  }
  if (PKCS11_enumerate_slots(loaded->ctx, &loaded->slots, &loaded->count) != 0)
    throw CertStoreError(CertStoreFailure::TokenFailure, "cannot list the slots of " + path,
                         LastReason());
  module = loaded;
  return module;
}

PKCS11_SLOT* SlotFor(Module& module, const std::string& label) {
  for (unsigned int i = 0; i < module.count; ++i) {
    PKCS11_SLOT* slot = &module.slots[i];
    // Labels are compared with surrounding blanks trimmed; slots without a token are skipped and
    // the first match wins.
    if (slot->token != nullptr && slot->token->label != nullptr &&
        platform::Trim(slot->token->label) == platform::Trim(label))
      return slot;
  }
  throw CertStoreError(CertStoreFailure::TokenFailure, "token not found: " + label,
                       0xE0 /* CKR_TOKEN_NOT_PRESENT */);
}

std::string HexId(const unsigned char* id, std::size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    // Two upper-case digits per byte, high nibble first: bytes 0A F1 give "0AF1".
    out += kDigits[id[i] >> 4];
    out += kDigits[id[i] & 15];
  }
  return out;
}

}  // namespace

CertContext OpenTokenKey(const TokenRef& ref, const CertContext& certificate,
                         const std::string& pin) {
  EnsureOpenSSL();
  auto module = ModuleFor(ref.module);
  std::lock_guard guard(module->lock);
  PKCS11_SLOT* slot = SlotFor(*module, ref.token);

  int loggedIn = 0;
  // A failed query counts as not logged in; with an empty PIN no login is tried and the key lookup
  // goes ahead.
  if (PKCS11_is_logged_in(slot, 0, &loggedIn) != 0) loggedIn = 0;
  if (!loggedIn && !pin.empty() && PKCS11_login(slot, 0, pin.c_str()) != 0) {
    const unsigned long reason = LastReason();
    if (reason == kPinIncorrect)
      throw CertStoreError(CertStoreFailure::WrongPin, "wrong PIN", reason);
    if (reason == kPinLocked)
      throw CertStoreError(CertStoreFailure::PinBlocked, "PIN blocked", reason);
    // Another session having logged in first is not an error.
    if (reason != kAlreadyLoggedIn)
      throw CertStoreError(CertStoreFailure::TokenFailure, "login failed", reason);
  }

  PKCS11_KEY* keys = nullptr;
  unsigned int count = 0;
  if (PKCS11_enumerate_keys(slot->token, &keys, &count) != 0)
    throw CertStoreError(CertStoreFailure::TokenFailure, "cannot list the token's keys",
                         LastReason());
  // The wanted id is upper-cased to match HexId, so "0af1" finds key 0AF1; the first key with that
  // id is used.
  const std::string wanted = platform::UpperAscii(ref.id);
  for (unsigned int i = 0; i < count; ++i) {
    if (HexId(keys[i].id, keys[i].id_len) != wanted) continue;
    EVP_PKEY* key = PKCS11_get_private_key(&keys[i]);
    // A matching key that yields no EVP_PKEY ends the search, which then reports the key as not
    // found.
    if (key == nullptr) break;
    X509* cert = certificate.Certificate();
    // The certificate and chain get their own references so the new context owns them apart from
    // `certificate`; the module goes with it too.
    X509_up_ref(cert);
    std::vector<X509*> chain;
    for (X509* c : certificate.Chain()) {
      X509_up_ref(c);
      chain.push_back(c);
    }
    return CertContext(cert, key, std::move(chain), KeyStorage::Hardware, module);
  }
  ERR_clear_error();
  throw CertStoreError(CertStoreFailure::NoPrivateKey, "key not found on the token",
                       0x82 /* CKR_OBJECT_HANDLE_INVALID */);
}

void LogoutToken(const TokenRef& ref) {
  try {
    auto module = ModuleFor(ref.module);
    std::lock_guard guard(module->lock);
    PKCS11_logout(SlotFor(*module, ref.token));
  } catch (...) {
  }
  ERR_clear_error();
}

namespace {

std::mutex& UsersLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, int>& Users() {
  static std::map<std::string, int> users;
  return users;
}
std::string SessionKey(const TokenRef& ref) {
  // The key id is not part of this key, so every key on one token shares one count.
  return ref.module + '\n' + platform::Trim(ref.token);
}

}  // namespace

void AddTokenUser(const TokenRef& ref) {
  std::lock_guard guard(UsersLock());
  ++Users()[SessionKey(ref)];
}

bool ReleaseTokenUser(const TokenRef& ref) {
  // Held through the logout, so a user that joins meanwhile waits for it.
  std::lock_guard guard(UsersLock());
  const auto it = Users().find(SessionKey(ref));
  // A token with no counted user is logged out as well.
  if (it != Users().end() && --it->second > 0) return false;
  if (it != Users().end()) Users().erase(it);
  LogoutToken(ref);
  return true;
}

bool TokenLoggedIn(const TokenRef& ref) {
  try {
    auto module = ModuleFor(ref.module);
    std::lock_guard guard(module->lock);
    int loggedIn = 0;
    if (PKCS11_is_logged_in(SlotFor(*module, ref.token), 0, &loggedIn) != 0) return false;
    return loggedIn != 0;
  } catch (...) {
    return false;
  }
}

}  // namespace quenlo::platform::certstore
