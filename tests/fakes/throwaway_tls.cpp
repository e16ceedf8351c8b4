/*
 * Builds a throwaway TLS set with the openssl tool: a root, server and client certificates signed
 * by it, and a self-signed untrusted server identity. Steps run in dependency order: the extension
 * files and root come before the signings that use them. The untrusted key is written last, so its
 * presence marks a complete set and later calls only return the paths.
 */
#include "tests/fakes/throwaway_tls.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace quenlo::testing {
namespace {

void Run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("openssl failed: " + command);
}

}  // namespace

ThrowawayTls MakeThrowawayTls(const std::string& folder) {
  ThrowawayTls t;
  t.caFile = folder + "/root.pem";
  t.serverCertFile = folder + "/server.pem";
  t.serverKeyFile = folder + "/server.key";
  t.clientCertFile = folder + "/client.pem";
  t.clientKeyFile = folder + "/client.key";
  t.untrustedCertFile = folder + "/untrusted.pem";
  t.untrustedKeyFile = folder + "/untrusted.key";
  // A run that failed midway leaves this key absent, so the whole set is made again.
  if (std::filesystem::exists(t.untrustedKeyFile)) return t;
  std::filesystem::create_directories(folder);
  const std::string f = "'" + folder + "'";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  {
    std::ofstream ext(folder + "/server.ext");
    ext << "subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n";
    std::ofstream cext(folder + "/client.ext");
    cext << "extendedKeyUsage=clientAuth\n";
  }
  // The root key stays in the folder because both signing steps below need it.
  Run("openssl req -x509" + ec + " -keyout " + f + "/root.key -out " + f +
      "/root.pem -days 2 -subj '/CN=Quenlo Test Root'");
  Run("openssl req" + ec + " -keyout " + f + "/server.key -out " + f +
      "/server.csr -subj '/CN=127.0.0.1'");
  // -CAcreateserial writes root.srl on the first signing; the client signing reuses it, so the two
  // certificates get different serials.
  Run("openssl x509 -req -in " + f + "/server.csr -CA " + f + "/root.pem -CAkey " + f +
      "/root.key -CAcreateserial -days 2 -extfile " + f + "/server.ext -out " + f + "/server.pem");
  Run("openssl req" + ec + " -keyout " + f + "/client.key -out " + f +
      "/client.csr -subj '/CN=EMPRESA TESTE LTDA:11222333000181'");
  Run("openssl x509 -req -in " + f + "/client.csr -CA " + f + "/root.pem -CAkey " + f +
      "/root.key -CAcreateserial -days 2 -extfile " + f + "/client.ext -out " + f + "/client.pem");
  Run("openssl req -x509" + ec + " -keyout " + f + "/untrusted.key -out " + f +
      "/untrusted.pem -days 2 -subj '/CN=127.0.0.1' -addext subjectAltName=IP:127.0.0.1");
  return t;
}

}  // namespace quenlo::testing
