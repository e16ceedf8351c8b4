#pragma once
// Digests and RSA PKCS#1 v1.5 signatures over a stream's bytes, read from
// position 0 in 32768-byte blocks.
#include <istream>
#include <string>

#include <openssl/types.h>

#include "platform/certstore/cert_store_error.h"

namespace quenlo::platform::certstore {

// The digest named as OpenSSL names it ("sha1", "sha256"...); null when this
// OpenSSL does not provide it.
const EVP_MD* DigestByName(const std::string& name);

std::string DigestStream(std::istream& stream, const EVP_MD* md);
// The signature has exactly the key's size in bytes, most significant first.
std::string SignStream(std::istream& stream, const EVP_MD* md, EVP_PKEY* key);
// True when `signature` is a valid signature of the stream's bytes.
bool VerifyStream(std::istream& stream, const EVP_MD* md, EVP_PKEY* publicKey,
                  const std::string& signature);

}  // namespace quenlo::platform::certstore
