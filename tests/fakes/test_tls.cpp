/*
 * Supplies TLS material to tests that use the fake servers. A self-signed identity is made once
 * per process with the openssl tool, in a temporary folder that is never deleted. Server options
 * pair either that identity or the shared PKI's server chain with its key. TrustTestAuthority
 * copies the PKI's authority into a program folder and exports it through an environment variable.
 * EmpresaClientContext loads the company client's certificate, key and CA into memory.
 */
#include "tests/fakes/test_tls.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

TempDir& Folder() {
  static TempDir* dir = new TempDir();  // lives for the whole process
  return *dir;
}

// Output is discarded; any nonzero status throws, including a shell that could not run the
// command.
void Run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("command failed: " + command);
}

}  // namespace

const UntrustedIdentity& Untrusted() {
  static std::once_flag once;
  static UntrustedIdentity identity;
  // call_once makes concurrent first callers wait for one generation; if Run throws, the flag
  // stays unset and the next call tries again.
  std::call_once(once, [] {
    identity.certPem = Folder() / "untrusted.pem";
    identity.keyPem = Folder() / "untrusted.key";
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
        identity.keyPem + "' -out '" + identity.certPem +
        "' -days 2 -subj '/CN=127.0.0.1' -addext subjectAltName=IP:127.0.0.1,DNS:localhost");
  });
  return identity;
}

FakeServerOptions TrustedServerOptions() {
  FakeServerOptions o;
  // The chain file lets clients receive the server certificate together with the CA.
  o.certificateFile = Pki().serverChainPem;
  o.keyFile = Pki().serverKeyPem;
  return o;
}

FakeServerOptions UntrustedServerOptions() {
  FakeServerOptions o;
  o.certificateFile = Untrusted().certPem;
  o.keyFile = Untrusted().keyPem;
  return o;
}

void TrustTestAuthority() {
  // The same folder is reused on every call; overwrite_existing lets repeated calls succeed.
  const std::string program = Folder() / "program";
  std::filesystem::create_directories(program + "/ca");
  std::filesystem::copy_file(Pki().caCertPem, program + "/ca/test-root.pem",
                             std::filesystem::copy_options::overwrite_existing);
  ::setenv("QUENLO_PROGRAM_DIR", program.c_str(), 1);
}

platform::certstore::CertContext EmpresaClientContext() {
  BIO* certBio = BIO_new_file(Pki().empresa.certPem.c_str(), "r");
  X509* cert = certBio ? PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(certBio);
  BIO* keyBio = BIO_new_file(Pki().empresa.keyPem.c_str(), "r");
  EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(keyBio);
  BIO* caBio = BIO_new_file(Pki().caCertPem.c_str(), "r");
  X509* ca = caBio ? PEM_read_bio_X509(caBio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(caBio);
  // Any of the three files missing or unreadable ends here with an exception instead of an
  // incomplete context.
  if (!cert || !key || !ca) throw std::runtime_error("cannot read the PKI's client identity");
  return platform::certstore::CertContext(cert, key, {ca}, platform::certstore::KeyStorage::Software);
}

}  // namespace quenlo::testing
