// fuzz-link: dfe test_pki
// Checks the signature of arbitrary text and signs it, so that a fault in
// the signer's tree handling, canonical form or error capture shows under
// AddressSanitizer. Failures must arrive as the framework's exceptions or
// as answers, never as crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dfe/ssl/dfe_ssl.h"
#include "platform/error.h"
#include "tests/fakes/pki/test_pki.h"

namespace {

quenlo::TDFeSSL& Gateway() {
  static quenlo::TDFeSSL* ssl = [] {
    auto* g = new quenlo::TDFeSSL();
    g->SetSSLCryptLib(quenlo::cryOpenSSL);
    g->SetArquivoPFX(quenlo::testing::Pki().empresa.pfxModern);
    g->SetSenha(quenlo::testing::kPfxPassword);
    g->SetSSLXmlSignLib(quenlo::xsLibXml2);
    return g;
  }();
  return *ssl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string texto(reinterpret_cast<const char*>(data), size);
  quenlo::TDFeSSL& ssl = Gateway();
  std::string msg;
  try {
    ssl.VerificarAssinatura(texto, msg, "infDoc");
  } catch (const quenlo::platform::Exception&) {
  }
  try {
    const std::string assinado = ssl.Assinar(texto, "", "infDoc");
    if (!ssl.VerificarAssinatura(assinado, msg, "infDoc") && msg.rfind("DigestValue", 0) == 0)
      __builtin_trap();  // our own signature must hold
  } catch (const quenlo::platform::Exception&) {
  }
  return 0;
}
