#pragma once
// The demo's certificates, made with OpenSSL when the demo tree is made: a
// demo authority, the 127.0.0.1 identity of the demo services and the
// company's ICP-Brasil-like certificate (CN "NAME:CNPJ", the CNPJ also in the
// subject alternative name), plus an expired copy of it for the failure path
// a user meets when the certificate runs out. The authority's key stays in
// this folder, outside the ERP's folders.
#include <string>

namespace quenlo::demo {

struct PkiDemo {
  std::string pasta;
  std::string ca;              // ca.pem: the demo services' clients must chain to it
  std::string servidor;        // server.pem (127.0.0.1, localhost)
  std::string chaveServidor;   // server-key.pem
  std::string pfxEmpresa;      // empresa.pfx, protected by `senhaPfx`
  std::string pfxEmpresaLoja;  // empresa-loja.pfx, empty password (certificate store copy)
  std::string pfxExpirado;     // empresa-expirada.pfx, same subject, expired, `senhaPfx`
  std::string serie;           // serial text as the store shows it (upper-case hex)
  std::string senhaPfx;
};

// The demo PFX password (the company's PFX and the expired one).
inline constexpr const char* kSenhaPfxDemo = "demo1234";

// The paths, serial and password of the set in `pasta`; nothing is written.
PkiDemo CaminhosPkiDemo(const std::string& pasta);

// Makes the files in `pasta` (created when missing) unless a complete set is
// there already; the company's CN carries `razaoSocial` and `cnpj`. Raises
// platform::Exception when OpenSSL or the folder fails.
PkiDemo CriaPkiDemo(const std::string& pasta, const std::string& razaoSocial, const std::string& cnpj);

}  // namespace quenlo::demo
