#pragma once
// PKCS#12 (PFX) data in and out of a CertContext.
#include <string>
#include <string_view>

#include "platform/certstore/cert_context.h"
#include "platform/certstore/cert_store_error.h"

namespace quenlo::platform::certstore {

// True when the bytes parse as a PKCS#12 structure.
bool IsPfx(std::string_view bytes);

// The certificate that owns the PFX's private key, with the key and the
// other certificates as chain. Raises CertStoreError: NotPfx, WrongPassword,
// NoPrivateKey (a PFX without a key, or whose key matches none of its
// certificates), Other.
CertContext LoadPfx(std::string_view bytes, const std::string& password);

// The certificate with its private key and chain as PFX bytes protected by
// `password` (AES-256, SHA-256 MAC). Raises CertStoreError KeyNotExportable
// when there is no key or it lives on a token.
std::string ExportPfx(const CertContext& context, const std::string& password);

}  // namespace quenlo::platform::certstore
