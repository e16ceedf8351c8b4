/*
 * Implements the base certificate back end of TDFeSSL: the load sequence that picks one
 * certificate source, the download from URLPFX with ArquivoPFX as a local cache, and record
 * accessors that load on first use. Operations a back end does not override raise through
 * NaoSuportado, so the base alone can drive the sequence but cannot parse a PFX. Loading from the
 * cache or a download goes through the gateway's SetDadosPFX, which clears the other sources, so
 * every exit restores the URL and cache as the source with RestaurarFonteURL.
 */
#include "dfe/ssl/dfe_ssl_crypt_class.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/text/number.h"

namespace quenlo {

namespace {

// Replaces only the first "%s" with `a`; a pattern without one is returned unchanged.
std::string Formatar(const char* pattern, const std::string& a) {
  std::string out = pattern;
  const auto at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, a);
  return out;
}

// Whole days of a date-time (the integer part).
long long DiasInteiros(platform::DateTime d) { return static_cast<long long>(d.value); }

}  // namespace

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& dfeSSL) : FpDFeSSL(dfeSSL) {}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

// Always throws; being [[noreturn]], it lets the value-returning stubs below end without a return
// statement.
void TDFeSSLCryptClass::NaoSuportado(const std::string& operation) const {
  throw EFiscDFeException("\"" + operation + "\" não suportado em: " + ClassName());
}

platform::certstore::CertContext TDFeSSLCryptClass::CertContextWinApi() { return {}; }

std::string TDFeSSLCryptClass::CertPFXData() { return FpDFeSSL.DadosPFX(); }

void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX() {
  const std::string file = FpDFeSSL.ArquivoPFX();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw EFiscDFeException("Arquivo: " + file + " não encontrado");
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // SetDadosPFX with non-empty bytes clears ArquivoPFX, so after this the certificate's source is
  // the data, not the file.
  FpDFeSSL.SetDadosPFX(bytes);
  CarregarCertificadoDeDadosPFX();
}

// The cache serves when the certificate expires in more than 15 whole days, e.g. expiry day 45020
// and today 45000 give 20. Otherwise it serves only if the file was written today or later. A
// stale or unreadable cache falls through to the download.
void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX() {
  const std::string cache = FpDFeSSL.ArquivoPFX();
  const std::string url = FpDFeSSL.URLPFX();
  std::string cnpj;
  std::error_code ec;

  if (!cache.empty() && std::filesystem::is_regular_file(cache, ec)) {
    bool serves = false;
    try {
      CarregarCertificadoDeArquivoPFX();
      LerInfoCertificadoCarregado();
      const platform::DateTime today = FpDFeSSL.Clock().Now();
      const long long days = DiasInteiros(FpDadosCertificado.DataVenc()) - DiasInteiros(today);
      // Remembered only when the cache could be read, so that a downloaded certificate of another
      // company can be refused.
      cnpj = FpDadosCertificado.CNPJ();
      serves = days > 15;
      if (!serves) {
        // The file's own date: written today (or later) still serves.
        struct stat info {};
        // If stat fails, `serves` stays false and the certificate is downloaded.
        if (::stat(cache.c_str(), &info) == 0) {
          std::tm local{};
          localtime_r(&info.st_mtime, &local);
          const auto fileDay = platform::DateTime::Encode(local.tm_year + 1900,
                                                          local.tm_mon + 1, local.tm_mday);
          serves = DiasInteiros(fileDay) >= DiasInteiros(today);
        }
      }
    } catch (const std::exception&) {
      // A cache that cannot be read is downloaded again.
      serves = false;
    }
    // Reading the file went through DadosPFX; the URL stays the source.
    FpDFeSSL.RestaurarFonteURL(url, cache);
    if (serves) return;
  }

  std::string bytes;
  {
    // The download goes out without a client certificate. The previous setting is put back whether
    // the GET returns or throws.
    const bool useCert = FpDFeSSL.UseCertificateHTTP();
    FpDFeSSL.SetUseCertificateHTTP(false);
    try {
      bytes = FpDFeSSL.HTTPGet(url);
    } catch (...) {
      FpDFeSSL.SetUseCertificateHTTP(useCert);
      throw;
    }
    FpDFeSSL.SetUseCertificateHTTP(useCert);
  }
  const int status = FpDFeSSL.HTTPResultCode();
  // Only 200, 201 and 202 count as success.
  if (status < 200 || status > 202)
    throw EFiscDFeException("Http erro " + std::to_string(status) +
                            ", baixando Certificado de " + url);
  if (bytes.empty()) throw EFiscDFeException(Formatar("Certificado obtido de %s é inválido", url));

  // Any failure to load the downloaded bytes is reported as an invalid certificate, after the URL
  // and cache are restored as the source.
  try {
    FpDFeSSL.SetDadosPFX(bytes);
    DescarregarCertificado();
    CarregarCertificadoDeDadosPFX();
  } catch (const std::exception&) {
    FpDFeSSL.RestaurarFonteURL(url, cache);
    throw EFiscDFeException(Formatar("Certificado obtido de %s é inválido", url));
  }
  FpDFeSSL.RestaurarFonteURL(url, cache);

  if (!cnpj.empty()) {
    LerInfoCertificadoCarregado();
    if (FpDadosCertificado.CNPJ() != cnpj) {
      // Another company's certificate must not stay loaded for the next send.
      DescarregarCertificado();
      throw EFiscDFeException(
          Formatar("CNPJ do Certificado obtido de %s é diferente do CNPJ atual", url));
    }
  }

  // Overwrites the cache with the downloaded bytes and creates missing parent directories. Errors
  // from removal and directory creation are kept in `ec` and do not stop the write.
  if (!cache.empty()) {
    const std::filesystem::path path(cache);
    std::filesystem::remove(path, ec);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

// The base cannot parse PFX bytes, so the file, data and URL sources all end here unless a back
// end overrides this.
void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() {
  throw EFiscDFeException("\"CarregarCertificadoDeDadosPFX\" não implementado em: " +
                          ClassName());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() {
  NaoSuportado("CarregarCertificadoDeNumeroSerie");
}

// Does nothing here; back ends fill FpDadosCertificado from the loaded certificate.
void TDFeSSLCryptClass::LerInfoCertificadoCarregado() {}

void TDFeSSLCryptClass::Clear() {
  FpDadosCertificado.Clear();
  FpListaCertificados.Clear();
}

std::string TDFeSSLCryptClass::Versao() { return {}; }

std::string TDFeSSLCryptClass::CalcHash(std::istream&, TSSLDgst, bool) {
  NaoSuportado("CalcHash");
}

bool TDFeSSLCryptClass::ValidarHash(std::istream&, TSSLDgst, const std::string&, bool) {
  NaoSuportado("ValidarHash");
}

// Clearing the record empties its serial, so the next accessor call reloads when FpCertificadoLido
// is false.
void TDFeSSLCryptClass::DescarregarCertificado() {
  Clear();
  FpCertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() { NaoSuportado("SelecionarCertificado"); }

void TDFeSSLCryptClass::LerCertificadosStore() { NaoSuportado("LerCertificadosStore"); }

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) {
  NaoSuportado("CarregarCertificadoPublico");
}

// URLPFX takes priority because it also uses ArquivoPFX as its cache. The flag is set only after a
// source loads without throwing, so a failed load leaves it false and
// CarregarCertificadoSeNecessario tries again.
void TDFeSSLCryptClass::CarregarCertificado() {
  DescarregarCertificado();
  Clear();
  if (!FpDFeSSL.URLPFX().empty())
    CarregarCertificadoDeURLPFX();
  else if (!FpDFeSSL.DadosPFX().empty())
    CarregarCertificadoDeDadosPFX();
  else if (!FpDFeSSL.ArquivoPFX().empty())
    CarregarCertificadoDeArquivoPFX();
  else if (!FpDFeSSL.NumeroSerie().empty())
    CarregarCertificadoDeNumeroSerie();
  else
    throw EFiscDFeException("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
  LerInfoCertificadoCarregado();
  FpCertificadoLido = true;
}

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario() {
  if (!FpCertificadoLido) CarregarCertificado();
}

// Loads only when the record's serial is empty and no load has succeeded. A loaded certificate
// whose record lacks a serial is not reloaded.
void TDFeSSLCryptClass::CarregarSeSerieVazia() {
  if (FpDadosCertificado.NumeroSerie().empty()) CarregarCertificadoSeNecessario();
}

std::string TDFeSSLCryptClass::CertNumeroSerie() {
  CarregarSeSerieVazia();
  return FpDadosCertificado.NumeroSerie();
}
platform::DateTime TDFeSSLCryptClass::CertDataVenc() {
  CarregarSeSerieVazia();
  return FpDadosCertificado.DataVenc();
}
std::string TDFeSSLCryptClass::CertSubjectName() {
  CarregarSeSerieVazia();
  return FpDadosCertificado.SubjectName();
}
std::string TDFeSSLCryptClass::CertIssuerName() {
  CarregarSeSerieVazia();
  return FpDadosCertificado.IssuerName();
}
std::string TDFeSSLCryptClass::CertCertificadora() {
  CarregarSeSerieVazia();
  return FpDadosCertificado.Certificadora();
}
std::string TDFeSSLCryptClass::CertRazaoSocial() {
  CarregarSeSerieVazia();
  return FpDadosCertificado.RazaoSocial();
}
std::string TDFeSSLCryptClass::CertCNPJ() {
  CarregarSeSerieVazia();
  return FpDadosCertificado.CNPJ();
}
TSSLTipoCertificado TDFeSSLCryptClass::CertTipo() {
  CarregarSeSerieVazia();
  return FpDadosCertificado.Tipo();
}

}  // namespace quenlo
