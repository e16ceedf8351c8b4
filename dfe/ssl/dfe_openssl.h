#pragma once
// The OpenSSL certificate and cryptography back end (cryOpenSSL): PFX data
// only, no store and no serial-number loading.
#include <string>

#include "dfe/ssl/dfe_ssl_crypt_class.h"
#include "platform/certstore/cert_context.h"

namespace quenlo {

class TDFeOpenSSL : public TDFeSSLCryptClass {
 public:
  explicit TDFeOpenSSL(TDFeSSL& dfeSSL);
  ~TDFeOpenSSL() override;

  std::string ClassName() const override { return "TDFeOpenSSL"; }

  platform::certstore::CertContext CertContextWinApi() override;
  void CarregarCertificadoDeDadosPFX() override;
  void Clear() override;
  std::string Versao() override;
  std::string CalcHash(std::istream& stream, TSSLDgst digest, bool assina) override;
  bool ValidarHash(std::istream& stream, TSSLDgst digest, const std::string& hash,
                   bool assinado) override;
  void DescarregarCertificado() override;
  bool CarregarCertificadoPublico(const std::string& dadosX509Base64) override;

  // The library's version text as OpenSSL reports it.
  std::string OpenSSLVersion();
  // The library is older than 1.1.0.
  bool OpenSSLOldVersion();

 private:
  platform::certstore::CertContext FCert;  // certificate, key and chain of the PFX
  std::string FVersion;
  bool FOldVersion = false;
};

}  // namespace quenlo
