#pragma once
// TLS material for tests that talk to the fake servers: the test PKI's
// authority, server and client identities, plus a self-signed server identity
// that nobody trusts.
#include <string>

#include "platform/certstore/cert_context.h"
#include "tests/fakes/fake_server.h"

namespace quenlo::testing {

// A server identity for 127.0.0.1 signed by no trusted authority (made once
// per process with the openssl command).
struct UntrustedIdentity {
  std::string certPem;
  std::string keyPem;
};
const UntrustedIdentity& Untrusted();

// Options of an HTTPS fake server with the PKI's server identity.
FakeServerOptions TrustedServerOptions();
// The same with the untrusted identity.
FakeServerOptions UntrustedServerOptions();

// Points the program folder ($QUENLO_PROGRAM_DIR) at a temporary folder whose
// "ca" subfolder holds the PKI's authority, so the transports trust the fake
// servers. Call before starting threads (it sets an environment variable).
void TrustTestAuthority();

// The PKI's company client identity (certificate, key and chain) in memory.
platform::certstore::CertContext EmpresaClientContext();

}  // namespace quenlo::testing
