#pragma once
// OpenSSL is set up once per process: the default provider and the legacy
// one (so that PFX files protected with RC2 or 3DES open).
#include <string>

namespace quenlo::platform::certstore {

void EnsureOpenSSL();

// Text of OpenSSL's last error in the thread's queue, empty when none; the
// queue is emptied.
std::string LastOpenSSLError();
// "Error: %d - %s" with OpenSSL's last error code and text.
std::string OpenSSLErrorText();

}  // namespace quenlo::platform::certstore
