#pragma once
// Short-lived TLS files made with the openssl command for one test run: a root
// authority, a server identity for 127.0.0.1 signed by it, a client identity
// signed by it, and a self-signed server identity nobody trusts.
#include <string>

namespace quenlo::testing {

struct ThrowawayTls {
  std::string caFile;            // root authority certificate (PEM)
  std::string serverCertFile;    // 127.0.0.1 / localhost, signed by the root
  std::string serverKeyFile;
  std::string clientCertFile;    // client identity signed by the root
  std::string clientKeyFile;
  std::string untrustedCertFile; // self-signed 127.0.0.1, not trusted by anyone
  std::string untrustedKeyFile;
};

// Writes the files into `folder` (made once per folder; later calls reuse them).
ThrowawayTls MakeThrowawayTls(const std::string& folder);

}  // namespace quenlo::testing
