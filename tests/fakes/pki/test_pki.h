#pragma once
// A small public-key infrastructure for the tests, generated on first use
// into $TMPDIR/quenlo-test-pki-<version>-<uid> and reused by later test
// processes (read-only for tests: copy what you need to change): a CA, a
// server certificate for 127.0.0.1 and localhost, ICP-Brasil style client
// certificates (CN "NAME:CNPJ", subject alternative names with the OIDs
// 2.16.76.1.3.3 CNPJ and 2.16.76.1.3.1 CPF data), PFX files in the legacy
// (RC2/3DES) and the modern (AES) encryption, PEM files and a certificate
// store folder. See README.md beside this file.
#include <string>

namespace quenlo::testing {

struct PkiClient {
  std::string subjectCN;      // the CN as written in the certificate
  std::string serialHex;      // serial as the store shows it (DER content, "00" kept)
  std::string cnpj;           // CNPJ or CPF the record must show ("" when none)
  std::string certPem;        // path: the certificate (PEM)
  std::string keyPem;         // path: its private key (PEM, unencrypted)
  std::string pfxLegacy;      // path: PFX with RC2/3DES and SHA-1 MAC, password kPfxPassword
  std::string pfxModern;      // path: PFX with AES-256 and SHA-256 MAC, password kPfxPassword
  int keyBits = 2048;
};

struct TestPki {
  std::string folder;         // everything lives below this folder
  std::string caCertPem;      // CA certificate (trust anchor for both sides)
  std::string caKeyPem;
  std::string serverCertPem;  // CN=localhost, SAN DNS:localhost, IP:127.0.0.1
  std::string serverKeyPem;
  std::string serverChainPem; // server certificate followed by the CA

  PkiClient empresa;     // CN "EMPRESA TESTE LTDA:11222333000181", SAN CNPJ 11222333000181
  PkiClient altoSerial;  // serial with its high bit set ("00" in front), CN without ":",
                         // CNPJ only in the SAN (33000167000101)
  PkiClient pessoa;      // CN "JOAO DA SILVA" (no ":"), SAN CPF data with CPF 52998224725
  PkiClient expirado;    // valid 1999-01-01 to 2001-01-01 (UTCTime years 99 and 01)
  PkiClient grande;      // 4096-bit key, CN "EMPRESA GRANDE SA:11444777000161"
  std::string pfxSemChave;    // PFX holding empresa's certificate and no private key
  std::string naoPfx;         // a file of bytes that is no PFX

  // Store root for $QUENLO_CERTSTORE: <root>/CurrentUser/My holds, in
  // file-name order, "10-empresa.pfx" (empty password), "20-empresa-dup.pem"
  // (another certificate with empresa's serial, CN "EMPRESA DUPLICADA:..."),
  // "30-alto-serial.pem" and "40-pessoa.pfx"; <root>/LocalMachine/My holds
  // "10-grande.pem".
  std::string storeRoot;
};

inline constexpr const char* kPfxPassword = "1234";

// Generates the files when no complete PKI of this version exists yet
// (thread and process safe); later calls return the same PKI.
const TestPki& Pki();

// Runs a shell command (an oracle such as the openssl tool) and returns its
// standard output as bytes; raises when it exits with an error.
std::string RunCommand(const std::string& command);

}  // namespace quenlo::testing
