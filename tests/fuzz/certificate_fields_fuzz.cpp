// fuzz-link: platform
// Certificates come from files and downloads: any bytes must give a record
// or a refusal, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <openssl/x509.h>

#include "platform/certstore/base64.h"
#include "platform/certstore/cert_store_error.h"
#include "platform/certstore/certificate_fields.h"
#include "platform/certstore/pfx.h"

using namespace quenlo::platform::certstore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (X509* cert = CertificateFromDer(bytes)) {
    SerialTextDer(cert);
    SerialTextMagnitude(cert);
    ThumbprintSha1(cert);
    X500NameString(X509_get_subject_name(cert));
    OpenSSLNameString(X509_get_issuer_name(cert));
    IcpBrasilNumberFromAltName(cert);
    IcpBrasilNumberByScan(cert);
    NotAfterLocal(cert);
    NotBeforeLocal(cert);
    DerBase64(cert);
    X509_free(cert);
  }
  if (auto decoded = DecodeBase64(bytes)) EncodeBase64(*decoded);
  try {
    LoadPfx(bytes, "");
  } catch (const CertStoreError&) {
  }
  return 0;
}
