/*
 * Resolves a DFe component's file settings: where documents are saved, where schemas and the
 * endpoint-list file live, and how a save folder is put together. The folder getters fill an empty
 * field from the program folder when the configuration has an owner, and write the result back
 * into mutable members so later reads return the same value. GetPath turns the separate-by flags
 * into an ordered list of parts on first use, appends each part that has a value, and creates the
 * folder. The download variants start from PathDownload and hand off to GetPath, while Assign,
 * GravarIni and LerIni copy or persist the settings.
 */
#include "dfe/arquivos_conf.h"

#include "dfe/configuracoes.h"
#include "dfe/fisc_dfe.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/clock/clock.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"

namespace quenlo {
namespace {

// Any one of the four certificate sources counts as a configured certificate.
bool TemCertificado(const TCertificadosConf& c) {
  return !c.URLPFX().empty() || !c.DadosPFX().empty() || !c.ArquivoPFX().empty() ||
         !c.NumeroSerie().empty();
}

// An empty path stays empty, so a part appended to it stays relative instead of landing under the
// root.
std::string ComBarra(const std::string& caminho) {
  return caminho.empty() ? caminho : platform::IncludeTrailingSlash(caminho);
}

// Keeps a lone "/" intact. For example "/p/Docs//" becomes "/p/Docs", so ExtractFileName returns
// "Docs" rather than an empty name.
std::string SemBarraFinal(std::string caminho) {
  while (caminho.size() > 1 && caminho.back() == '/') caminho.pop_back();
  return caminho;
}

}  // namespace

// A value outside the enum falls through the switch and returns an empty name.
std::string NomeOrdenacaoPath(TTagOrdenacaoPath tag) {
  switch (tag) {
    case opNenhum: return "(nenhum)";
    case opCNPJ: return "CNPJ";
    case opModelo: return "Modelo";
    case opData: return "Data";
    case opLiteral: return "Literal";
    case opIE: return "IE";
  }
  return {};
}

TArquivosConf::TArquivosConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}

// Although the method is const, it writes the mutable field, so the default is fixed by the first
// read. For example, "  /x/docs " reads back as "/x/docs/".
std::string TArquivosConf::PastaPadrao(std::string& campo, const std::string& sufixo) const {
  if (platform::Trim(campo).empty() && fpConfiguracoes && fpConfiguracoes->Owner())
    campo = platform::JoinPath(platform::ProgramFolder(), sufixo);
  // Without an owner an empty folder stays empty rather than meaning "/".
  campo = ComBarra(platform::Trim(campo));
  return campo;
}

std::string TArquivosConf::PathSalvar() const { return PastaPadrao(FPathSalvar, "Docs"); }

std::string TArquivosConf::PathSchemas() const { return PastaPadrao(FPathSchemas, "Schemas"); }

// The value names a file, so unlike the folders it is neither trimmed nor given a trailing '/'.
std::string TArquivosConf::IniServicos() const {
  if (platform::Trim(FIniServicos).empty() && fpConfiguracoes && fpConfiguracoes->Owner())
    FIniServicos = platform::JoinPath(platform::ProgramFolder(),
                                      fpConfiguracoes->WebServices().ResourceName() + ".ini");
  return FIniServicos;
}

void TArquivosConf::SetSepararPorMes(bool valor) {
  FSepararPorMes = valor;
  if (!valor) FSepararPorDia = false;
}

// Together with SetSepararPorMes this keeps the rule that day separation always implies month
// separation.
void TArquivosConf::SetSepararPorDia(bool valor) {
  FSepararPorDia = valor;
  if (valor) FSepararPorMes = true;
}

std::string TArquivosConf::GetPath(const std::string& aPath, const std::string& aLiteral,
                                   const std::string& cnpj, const std::string& ie,
                                   platform::DateTime data, const std::string& modeloDescr) {
  // A caller's aPath is used unchanged; the lambda below supplies the separator before each part.
  std::string dir = aPath.empty() ? PathSalvar() : aPath;

  // The order is built only while the list is empty, always as CNPJ, IE, model, date, literal.
  // Flags changed after the first call have no effect until OrdenacaoPath is cleared. For example,
  // CNPJ and literal on, with cnpj "1.2/3" and literal "NFe", give "<PathSalvar>123/NFe".
  if (FOrdenacaoPath.empty()) {
    if (FSepararPorCNPJ) FOrdenacaoPath.push_back(opCNPJ);
    if (FSepararPorIE) FOrdenacaoPath.push_back(opIE);
    if (FSepararPorModelo) FOrdenacaoPath.push_back(opModelo);
    if (FSepararPorAno || FSepararPorMes || FSepararPorDia) FOrdenacaoPath.push_back(opData);
    if (FAdicionarLiteral) FOrdenacaoPath.push_back(opLiteral);
  }

  // Parts are joined with exactly one '/'. Empty parts are skipped by the cases below, so no
  // doubled separators appear.
  auto acrescentar = [&dir](const std::string& pasta) { dir = ComBarra(dir) + pasta; };

  for (TTagOrdenacaoPath item : FOrdenacaoPath) {
    switch (item) {
      case opCNPJ: {
        std::string doc = platform::OnlyDigits(cnpj);
        // The certificate's CNPJ only when a certificate is configured: asking
        // the gateway without one would fail instead of leaving the part out.
        if (doc.empty() && fpConfiguracoes && TemCertificado(fpConfiguracoes->Certificados()))
          if (TDFeSSL* ssl = fpConfiguracoes->SSL()) doc = platform::OnlyDigits(ssl->CertCNPJ());
        if (!doc.empty()) acrescentar(doc);
        break;
      }
      case opModelo: {
        std::string modelo = modeloDescr;
        if (modelo.empty() && fpConfiguracoes && fpConfiguracoes->Owner())
          modelo = fpConfiguracoes->Owner()->GetNomeModeloDFe();
        if (!modelo.empty()) acrescentar(modelo);
        break;
      }
      case opData: {
        // A zero date means the current time from the default clock.
        const platform::DateTime quando =
            data.IsZero() ? platform::DefaultClock().Now() : data;
        if (FSepararPorAno) acrescentar(quando.Format("yyyy"));
        if (FSepararPorMes) {
          // Under a year folder the month is just "mm"; without one it is "yyyymm", so the folders
          // stay unambiguous. A day folder appears only below a month folder.
          acrescentar(FSepararPorAno ? quando.Format("mm") : quando.Format("yyyymm"));
          if (FSepararPorDia) acrescentar(quando.Format("dd"));
        }
        break;
      }
      case opLiteral: {
        // A path whose last folder already is the literal doesn't get it twice.
        if (!aLiteral.empty() &&
            platform::ExtractFileName(SemBarraFinal(dir)) != aLiteral)
          acrescentar(aLiteral);
        break;
      }
      case opIE: {
        const std::string doc = platform::OnlyDigits(ie);
        if (!doc.empty()) acrescentar(doc);
        break;
      }
      case opNenhum:
        break;
    }
  }

  // The folder is created only when missing. The returned path has no trailing '/' unless no part
  // was added to a caller path that already ended in one.
  if (!dir.empty() && !platform::DirectoryExists(dir)) platform::ForceDirectories(dir);
  return dir;
}

std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& cnpj,
                                           const std::string& ie, platform::DateTime data) {
  // The first call stores PathSalvar as the download folder permanently, so a later change to
  // PathSalvar no longer moves downloads.
  if (FDownloadDFe.PathDownload.empty()) FDownloadDFe.PathDownload = PathSalvar();
  std::string base = FDownloadDFe.PathDownload;
  if (FDownloadDFe.SepararPorNome && !xNome.empty())
    base = ComBarra(base) + platform::OnlyLettersAndDigits(xNome);
  // "Down" is added only when AdicionarLiteral put opLiteral in the order.
  return GetPath(base, "Down", cnpj, ie, data);
}

std::string TArquivosConf::GetPathDownloadEvento(const std::string& tipoEvento,
                                                 const std::string& xNome,
                                                 const std::string& cnpj, const std::string& ie,
                                                 platform::DateTime data) {
  if (FDownloadDFe.PathDownload.empty()) FDownloadDFe.PathDownload = PathSalvar();
  std::string base = FDownloadDFe.PathDownload;
  if (FDownloadDFe.SepararPorNome && !xNome.empty())
    base = ComBarra(base) + platform::OnlyLettersAndDigits(xNome);
  std::string dir = GetPath(base, "Evento", cnpj, ie, data);
  // The event-type folder goes below GetPath's result, which GetPath has already created. It
  // therefore needs its own ForceDirectories call.
  if (FAdicionarLiteral && !tipoEvento.empty()) {
    dir = ComBarra(dir) + tipoEvento;
    platform::ForceDirectories(dir);
  }
  return dir;
}

void TArquivosConf::Assign(const TArquivosConf& de) {
  // Paths are read through the source's getters, so its defaults are resolved (and stored in the
  // source) before being copied as concrete folders.
  FPathSalvar = de.PathSalvar();
  FPathSchemas = de.PathSchemas();
  FIniServicos = de.IniServicos();
  FSalvar = de.FSalvar;
  FAdicionarLiteral = de.FAdicionarLiteral;
  FSepararPorCNPJ = de.FSepararPorCNPJ;
  FSepararPorIE = de.FSepararPorIE;
  FSepararPorModelo = de.FSepararPorModelo;
  FSepararPorAno = de.FSepararPorAno;
  // The flags are copied directly rather than through the setters, so the month/day pair arrives
  // exactly as the source holds it.
  FSepararPorMes = de.FSepararPorMes;
  FSepararPorDia = de.FSepararPorDia;
  FDownloadDFe = de.FDownloadDFe;
  FOrdenacaoPath = de.FOrdenacaoPath;
}

// Nothing is written without an ini section. The resolved default paths are saved as concrete
// folders.
void TArquivosConf::GravarIni(platform::IniFile& ini) const {
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  ini.WriteString(s, "PathSalvar", PathSalvar());
  ini.WriteString(s, "PathSchemas", PathSchemas());
  ini.WriteString(s, "IniServicos", IniServicos());
  ini.WriteBool(s, "SalvarArq", FSalvar);
  ini.WriteBool(s, "AdicionarLiteral", FAdicionarLiteral);
  ini.WriteBool(s, "SepararPorCNPJ", FSepararPorCNPJ);
  ini.WriteBool(s, "SepararPorIE", FSepararPorIE);
  ini.WriteBool(s, "SepararPorModelo", FSepararPorModelo);
  ini.WriteBool(s, "SepararPorAno", FSepararPorAno);
  ini.WriteBool(s, "SepararPorMes", FSepararPorMes);
  ini.WriteBool(s, "SepararPorDia", FSepararPorDia);
  ini.WriteString(s, "Download.PathDownload", FDownloadDFe.PathDownload);
  ini.WriteBool(s, "Download.SepararPorNome", FDownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const platform::IniFile& ini) {
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  // The current value, default included, is the fallback, so a missing key keeps it.
  FPathSalvar = ini.ReadString(s, "PathSalvar", PathSalvar());
  FPathSchemas = ini.ReadString(s, "PathSchemas", PathSchemas());
  FIniServicos = ini.ReadString(s, "IniServicos", IniServicos());
  FSalvar = ini.ReadBool(s, "SalvarArq", FSalvar);
  FAdicionarLiteral = ini.ReadBool(s, "AdicionarLiteral", FAdicionarLiteral);
  FSepararPorCNPJ = ini.ReadBool(s, "SepararPorCNPJ", FSepararPorCNPJ);
  FSepararPorIE = ini.ReadBool(s, "SepararPorIE", FSepararPorIE);
  FSepararPorModelo = ini.ReadBool(s, "SepararPorModelo", FSepararPorModelo);
  // Year, month, day: each through its setter, in this order.
  SetSepararPorAno(ini.ReadBool(s, "SepararPorAno", FSepararPorAno));
  SetSepararPorMes(ini.ReadBool(s, "SepararPorMes", FSepararPorMes));
  // If the file holds SepararPorMes=0 and SepararPorDia=1, the month setter first clears day, then
  // the day setter turns month back on, so both end up on.
  SetSepararPorDia(ini.ReadBool(s, "SepararPorDia", FSepararPorDia));
  // This is read raw, without a default. It may stay empty until the first download call fills it
  // from PathSalvar.
  FDownloadDFe.PathDownload =
      ini.ReadString(s, "Download.PathDownload", FDownloadDFe.PathDownload);
  FDownloadDFe.SepararPorNome =
      ini.ReadBool(s, "Download.SepararPorNome", FDownloadDFe.SepararPorNome);
}

}  // namespace quenlo
