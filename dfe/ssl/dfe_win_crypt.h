#pragma once
// The certificate and cryptography back end of the system certificate store
// (the program's default, cryWinCrypt). On this platform the store is
// platform/certstore: certificates found by serial number in a folder store,
// PFX data imported in memory, keys in software or on a PKCS#11 token.
#include <set>
#include <string>

#include "dfe/ssl/dfe_ssl_crypt_class.h"
#include "platform/certstore/cert_context.h"

namespace quenlo {

class TDFeWinCrypt : public TDFeSSLCryptClass {
 public:
  explicit TDFeWinCrypt(TDFeSSL& dfeSSL);
  ~TDFeWinCrypt() override;

  std::string ClassName() const override { return "TDFeWinCrypt"; }

  platform::certstore::CertContext CertContextWinApi() override;
  std::string CertPFXData() override;
  void CarregarCertificadoDeDadosPFX() override;
  void CarregarCertificadoDeNumeroSerie() override;
  void LerInfoCertificadoCarregado() override;
  std::string Versao() override;
  std::string CalcHash(std::istream& stream, TSSLDgst digest, bool assina) override;
  bool ValidarHash(std::istream& stream, TSSLDgst digest, const std::string& hash,
                   bool assinado) override;
  void DescarregarCertificado() override;
  std::string SelecionarCertificado() override;
  void LerCertificadosStore() override;
  bool CarregarCertificadoPublico(const std::string& dadosX509Base64) override;

  // Serials of the token certificates whose PIN was set in this process.
  static std::set<std::string> SeriesComPin();

 private:
  platform::certstore::CertContext FpCertContext;
  std::string FpPFXData;
};

}  // namespace quenlo
