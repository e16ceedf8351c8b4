#include "dfe/ssl/dfe_win_crypt.h"

#include "dfe/ssl/dfe_ssl.h"

namespace quenlo {

TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& dfeSSL) : TDFeSSLCryptClass(dfeSSL) {}
TDFeWinCrypt::~TDFeWinCrypt() = default;
platform::certstore::CertContext TDFeWinCrypt::CertContextWinApi() {
  FpDFeSSL.CarregarCertificadoSeNecessario();
  return FpCertContext;
}
std::string TDFeWinCrypt::CertPFXData() { return TDFeSSLCryptClass::CertPFXData(); }
void TDFeWinCrypt::CarregarCertificadoDeDadosPFX() { TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX(); }
void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie() { TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie(); }
void TDFeWinCrypt::LerInfoCertificadoCarregado() {}
std::string TDFeWinCrypt::Versao() { return {}; }
std::string TDFeWinCrypt::CalcHash(std::istream& s, TSSLDgst d, bool a) { return TDFeSSLCryptClass::CalcHash(s, d, a); }
bool TDFeWinCrypt::ValidarHash(std::istream& s, TSSLDgst d, const std::string& h, bool a) { return TDFeSSLCryptClass::ValidarHash(s, d, h, a); }
void TDFeWinCrypt::DescarregarCertificado() { FpCertContext = {}; TDFeSSLCryptClass::DescarregarCertificado(); }
std::string TDFeWinCrypt::SelecionarCertificado() { return TDFeSSLCryptClass::SelecionarCertificado(); }
void TDFeWinCrypt::LerCertificadosStore() { TDFeSSLCryptClass::LerCertificadosStore(); }
bool TDFeWinCrypt::CarregarCertificadoPublico(const std::string& d) { return TDFeSSLCryptClass::CarregarCertificadoPublico(d); }
std::set<std::string> TDFeWinCrypt::SeriesComPin() { return {}; }

}  // namespace quenlo
