/*
 * Sets OpenSSL up once per process and turns the calling thread's OpenSSL error queue into text;
 * both error helpers drain the whole queue and report only the most recent code.
 */
#include "platform/certstore/openssl_init.h"

#include <cstdlib>
#include <mutex>

#include <openssl/err.h>
#include <openssl/provider.h>
#include <openssl/ssl.h>

namespace quenlo::platform::certstore {

void EnsureOpenSSL() {
  static std::once_flag once;
  // call_once runs the setup a single time even when several threads arrive at once; the provider
  // pointers are static so the exit handler can still reach them.
  std::call_once(once, [] {
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    // Loading any provider explicitly stops the implicit default one, so
    // both are loaded; they are unloaded when the process ends.
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    std::atexit([] {
      if (legacy) OSSL_PROVIDER_unload(legacy);
      if (standard) OSSL_PROVIDER_unload(standard);
    });
  });
}

std::string LastOpenSSLError() {
  unsigned long code = 0, last = 0;
  while ((code = ERR_get_error()) != 0) last = code;
  if (last == 0) return {};
  char buffer[1024];
  ERR_error_string_n(last, buffer, sizeof buffer);
  return buffer;
}

std::string OpenSSLErrorText() {
  unsigned long code = 0, last = 0;
  while ((code = ERR_get_error()) != 0) last = code;
  char buffer[1024] = {0};
  if (last != 0) ERR_error_string_n(last, buffer, sizeof buffer);
  // With no error queued the code is 0 and the text empty, giving "Error: 0 - ".
  return "Error: " + std::to_string(static_cast<long>(last)) + " - " + buffer;
}

}  // namespace quenlo::platform::certstore
