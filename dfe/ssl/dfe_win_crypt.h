#pragma once
// The certificate and cryptography back end of the system certificate store
// (the program's default, cryWinCrypt). On this platform the store is
// platform/certstore: certificates found by serial number in a store folder,
// PFX data imported in memory, keys in software (A1) or on a PKCS#11 token
// (A3, its PIN set once per process from the gateway's password).
#include <optional>
#include <set>
#include <string>

#include "dfe/ssl/dfe_ssl_crypt_class.h"
#include "platform/certstore/cert_context.h"
#include "platform/certstore/cert_store.h"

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

  // Serials of the token certificates whose PIN is set in this process (until
  // the last gateway holding a certificate of that token unloads it).
  static std::set<std::string> SeriesComPin();

 private:
  void AbrirStore();
  void DefinirPin(const std::string& pin, bool raiseOthers);
  // Counts this back end as a user of its token's login while it holds a
  // token certificate; the last user to leave logs out.
  void EntrarNaSessaoToken();
  void SairDaSessaoToken();

  platform::certstore::CertContext FpCertContext;
  std::optional<platform::certstore::TokenRef> FpToken;  // where the key lives (A3)
  bool FpUsuarioToken = false;  // counted as a user of the token's login
  std::optional<platform::certstore::CertStore> FpStore;
  std::string FpPFXData;
};

// PFX bytes to a loaded certificate with its private key, with the messages
// of the store back end ("PFXDataToCertContextWinApi: ...").
platform::certstore::CertContext PFXDataToCertContextWinApi(const std::string& dadosPFX,
                                                            const std::string& senha);
// The PFX bytes (certificate, chain and private key) of a loaded certificate.
std::string ExportCertStoreToPFXData(const platform::certstore::CertContext& context,
                                     const std::string& senha);

}  // namespace quenlo
