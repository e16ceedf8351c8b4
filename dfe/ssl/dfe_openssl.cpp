#include "dfe/ssl/dfe_openssl.h"

#include "dfe/ssl/dfe_ssl.h"

namespace quenlo {

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& dfeSSL) : TDFeSSLCryptClass(dfeSSL) {}
TDFeOpenSSL::~TDFeOpenSSL() = default;
platform::certstore::CertContext TDFeOpenSSL::CertContextWinApi() {
  FpDFeSSL.CarregarCertificadoSeNecessario();
  return FCert;
}
void TDFeOpenSSL::CarregarCertificadoDeDadosPFX() { TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX(); }
void TDFeOpenSSL::Clear() { TDFeSSLCryptClass::Clear(); FVersion.clear(); FOldVersion = false; }
std::string TDFeOpenSSL::Versao() { return {}; }
std::string TDFeOpenSSL::CalcHash(std::istream& s, TSSLDgst d, bool a) { return TDFeSSLCryptClass::CalcHash(s, d, a); }
bool TDFeOpenSSL::ValidarHash(std::istream& s, TSSLDgst d, const std::string& h, bool a) { return TDFeSSLCryptClass::ValidarHash(s, d, h, a); }
void TDFeOpenSSL::DescarregarCertificado() { FCert = {}; TDFeSSLCryptClass::DescarregarCertificado(); }
bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& d) { return TDFeSSLCryptClass::CarregarCertificadoPublico(d); }
std::string TDFeOpenSSL::OpenSSLVersion() { return {}; }
bool TDFeOpenSSL::OpenSSLOldVersion() { return false; }

}  // namespace quenlo
