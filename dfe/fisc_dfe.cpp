/*
 * Base behaviour shared by every fiscal component. Inicializar builds the configuration, then the
 * gateway, filling the gateway from the sections before storing it. Service lookups read the
 * endpoint list into FPIniParams, follow "Usar" redirections between sections and settle the
 * version against both the list's keys and the schema files, which are cached per folder in
 * FListaDeSchemas. Failures pass through FazerLog first, so an OnGerarLog handler that marks them
 * handled turns a throw into a plain return.
 */
#include "dfe/fisc_dfe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "dfe/nome_arquivo_seguro.h"
#include "dfe/xml_utf8.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo {
namespace {

constexpr char kQ = '"';

std::string Entre(const std::string& texto) { return kQ + texto + kQ; }

// Always two decimals with a point, so 4 gives "4.00"; endpoint keys and schema file names are
// built with it.
std::string FormatarVersao(double versao) { return platform::FormatFixed(versao, 2, '.'); }

std::string RemoverTodos(std::string texto, std::string_view marca) {
  // Each pass searches from the start again, so a marker formed by the text around a removed one
  // is removed too.
  for (std::size_t p; (p = texto.find(marca)) != std::string::npos;) texto.erase(p, marca.size());
  return texto;
}

void GravarBytes(const std::string& caminho, const std::string& bytes) {
  std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
  // The stream is checked after writing, so a failed open and a failed write raise the same
  // exception.
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw platform::Exception("Não foi possível gravar o arquivo: " + caminho);
}

}  // namespace

TFiscDFe::TFiscDFe() = default;

TFiscDFe::~TFiscDFe() = default;

void TFiscDFe::Inicializar() {
  // FPConfiguracoes marks the component as built, so a second call does nothing.
  if (FPConfiguracoes) return;
  FPConfiguracoes = CriarConfiguracoes();
  // The default factory uses Criar, making this call a no-op through the once guard; it still
  // initialises a configuration that an overriding factory returns unbuilt.
  FPConfiguracoes->Inicializar();

  // The sections set their defaults without a gateway; copy them in now.
  auto ssl = std::make_unique<TDFeSSL>();
  const TCertificadosConf& cert = FPConfiguracoes->Certificados();
  const TWebServicesConf& ws = FPConfiguracoes->WebServices();
  const TGeralConf& geral = FPConfiguracoes->Geral();
  ssl->SetURLPFX(cert.URLPFX());
  ssl->SetArquivoPFX(cert.ArquivoPFX());
  ssl->SetDadosPFX(cert.DadosPFX());
  // GetNameSpaceURI is virtual and reaches the subclass here because the whole object already
  // exists.
  ssl->SetNameSpaceURI(GetNameSpaceURI());
  ssl->SetNumeroSerie(cert.NumeroSerie());
  ssl->SetSenha(cert.Senha());
  ssl->SetProxyHost(ws.ProxyHost());
  ssl->SetProxyPort(ws.ProxyPort());
  ssl->SetProxyUser(ws.ProxyUser());
  ssl->SetProxyPass(ws.ProxyPass());
  ssl->SetTimeOut(ws.TimeOut());
  ssl->SetTimeOutPorThread(ws.TimeOutPorThread());
  ssl->SetSSLCryptLib(geral.SSLCryptLib());
  ssl->SetSSLHttpLib(geral.SSLHttpLib());
  ssl->SetSSLXmlSignLib(geral.SSLXmlSignLib());
  // FSSL is assigned only after every value is copied in.
  FSSL = std::move(ssl);
}

std::unique_ptr<TConfiguracoes> TFiscDFe::CriarConfiguracoes() {
  return Criar<TConfiguracoes>(this);
}

void TFiscDFe::SetOnAntesDeAssinar(TDFeSSLAntesDeAssinar handler) {
  // Needs Inicializar to have run, since FSSL is dereferenced.
  FSSL->SetAntesDeAssinar(std::move(handler));
}

// ---- log and failures ----

void TFiscDFe::FazerLog(const std::string& msg, bool& tratado) {
  // tratado starts false, so only a handler that sets it marks the message handled; an empty
  // message is never logged.
  tratado = false;
  if (!msg.empty() && OnGerarLog) OnGerarLog(msg, tratado);
}

void TFiscDFe::GerarException(const std::string& msg, const std::exception* e) {
  std::string texto = msg;
  // The parts are joined by CRLF, so "Erro ao salvar." with an error reading "disk full" gives
  // "Erro ao salvar.\r\ndisk full"; with an empty msg only the error text remains.
  if (e) texto = msg.empty() ? std::string(e->what()) : msg + "\r\n" + e->what();
  bool tratado = false;
  FazerLog("ERRO: " + texto, tratado);
  // When the log handler marks it handled, the method returns normally and the caller goes on.
  if (!tratado) throw EFiscDFeException::CreateDef(texto, 0);
}

void TFiscDFe::EnviarEmail(const std::string&, const std::string&,
                           const std::vector<std::string>&, const std::vector<std::string>&,
                           const std::vector<std::string>&, const std::string&,
                           const std::string&, const std::vector<std::string>&,
                           const std::vector<std::string>&) {
  // The base class has no mail component, so every call fails.
  throw EFiscDFeException("Componente FiscMail não associado");
}

// ---- family hooks ----

std::string TFiscDFe::GetNomeModeloDFe() { return {}; }
std::string TFiscDFe::GetNameSpaceURI() { return {}; }
// An empty schema name makes LerServicoDeParams skip the schema-folder step.
std::string TFiscDFe::ObterNomeSchema(const std::string&) { return {}; }

std::string TFiscDFe::FormatarVersaoSchema(double versao) {
  return versao <= 0 ? std::string() : FormatarVersao(versao);
}

double TFiscDFe::TextoParaVersaoSchema(const std::string& texto) {
  std::string t = texto;
  // A comma is accepted as the decimal separator, so "4,00" reads as 4; text that does not parse
  // reads as 0.
  std::replace(t.begin(), t.end(), ',', '.');
  return platform::TryParseDecimal(t, '.').value_or(0.0);
}

std::string TFiscDFe::VersaoDoNomeArquivoSchema(const std::string& arquivo) {
  // With a separator of "_v", "nfe_v4.00.xsd" gives "4.00"; a name without the separator gives an
  // empty text.
  const std::size_t sep = arquivo.find(FPSeparadorVersaoSchema);
  if (sep == std::string::npos) return {};
  const std::size_t inicio = sep + FPSeparadorVersaoSchema.size();
  std::size_t fim = arquivo.find(".xsd", inicio);
  if (fim == std::string::npos) fim = arquivo.empty() ? 0 : arquivo.size() - 1;
  return fim > inicio ? arquivo.substr(inicio, fim - inicio) : std::string();
}

// ---- schema folder ----

std::string TFiscDFe::LocalizarArquivoSchema(const std::string& nomeSchema, double& versao) {
  if (nomeSchema.empty()) return {};
  const std::string pasta = FPConfiguracoes->Arquivos().PathSchemas();
  // The cached list belongs to one folder; a changed PathSchemas discards it so it is read again.
  if (pasta != FPathSchemas) {
    FListaDeSchemas.clear();
    FPathSchemas = pasta;
  }
  if (FListaDeSchemas.empty()) {
    std::error_code ec;
    const std::string real = platform::ResolveCase(pasta);
    // A directory error ends the scan quietly; an empty result then raises the exception below.
    for (std::filesystem::directory_iterator it(real, ec), fim; !ec && it != fim;
         it.increment(ec)) {
      const std::string nome = it->path().filename().string();
      if (nome.size() > 4 && platform::EqualsIgnoreCase(nome.substr(nome.size() - 4), ".xsd"))
        FListaDeSchemas.push_back(nome);
    }
    std::sort(FListaDeSchemas.begin(), FListaDeSchemas.end(),
              [](const std::string& a, const std::string& b) {
                // Case-insensitive order with byte order as tie-break, so names differing only in
                // case always sort the same way.
                const std::string la = platform::LowerAscii(a), lb = platform::LowerAscii(b);
                return la != lb ? la < lb : a < b;
              });
    if (FListaDeSchemas.empty())
      throw EFiscDFeException("Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta);
  }

  const std::string procurado =
      versao == 0 ? nomeSchema + ".xsd"
                  : nomeSchema + FPSeparadorVersaoSchema + FormatarVersaoSchema(versao) + ".xsd";
  std::string achado;
  for (const std::string& nome : FListaDeSchemas)
    if (platform::EqualsIgnoreCase(nome, procurado)) {
      achado = nome;
      break;
    }
  // No exact file: the highest version not above the requested one wins among names starting with
  // the prefix, compared with case. Asking 4.01 with files for 3.10 and 4.00 picks 4.00 and sets
  // versao to 4.00; with no candidate versao becomes 0 and the result is empty.
  if (achado.empty() && versao > 0) {
    const std::string prefixo = nomeSchema + FPSeparadorVersaoSchema;
    double melhor = 0;
    for (const std::string& nome : FListaDeSchemas) {
      if (nome.compare(0, prefixo.size(), prefixo) != 0) continue;
      const double v = TextoParaVersaoSchema(VersaoDoNomeArquivoSchema(nome));
      if (v > 0 && v > melhor && v <= versao) {
        melhor = v;
        achado = nome;
      }
    }
    versao = melhor;
  }
  return achado.empty() ? std::string() : platform::JoinPath(pasta, achado);
}

// ---- endpoint list ----

void TFiscDFe::CarregarListaServicos(bool seNaoCarregado) {
  // With seNaoCarregado true the list is loaded once per component; false reloads it.
  if (seNaoCarregado && FPIniParamsCarregado) return;
  TWebServicesConf& ws = FPConfiguracoes->WebServices();
  // Params come from the WebServices section, which reads them from their source only while its
  // list is empty.
  if (ws.Params().empty()) ws.LerParams();
  FPIniParams.SetText(ws.Params());
  FPIniParamsCarregado = true;
}

void TFiscDFe::LerServicoChaveDeParams(const std::string& nomeSessao,
                                       const std::string& nomeServico, double& versao,
                                       std::string& url) {
  url.clear();
  double achada = 0;
  CarregarListaServicos(true);
  // A missing section returns before versao is touched, leaving the caller's version as it was.
  if (!FPIniParams.SectionExists(nomeSessao)) return;

  const std::string prefixo = platform::UpperAscii(nomeServico + "_");
  std::string chave = prefixo + FormatarVersao(versao);
  if (!FPIniParams.ReadString(nomeSessao, chave, "").empty()) achada = versao;

  // Otherwise each key starting with the service name and "_", compared upper-cased, is a
  // candidate and the highest version not above the requested one wins: asking 4.50 with keys
  // X_3.10 and X_4.00 gives X_4.00 and versao 4.00.
  if (achada == 0) {
    for (const std::string& k : FPIniParams.ReadSection(nomeSessao)) {
      const std::string upper = platform::UpperAscii(k);
      if (upper.compare(0, prefixo.size(), prefixo) != 0) continue;
      const double v = platform::TryParseDecimal(upper.substr(prefixo.size()), '.').value_or(0.0);
      if (v > achada && v <= versao) {
        achada = v;
        chave = k;
      }
    }
  }
  versao = achada;
  // With no versioned key versao becomes 0 and the URL comes from the key named after the service
  // alone.
  url = achada > 0 ? FPIniParams.ReadString(nomeSessao, chave, "")
                   : FPIniParams.ReadString(nomeSessao, nomeServico, "");
}

void TFiscDFe::LerDeParams(const std::string& nomeSessao, const std::string& nomeServico,
                           double& versao, std::string& servico) {
  LerServicoChaveDeParams(nomeSessao, nomeServico, versao, servico);
}

void TFiscDFe::LerServicoNaSecao(const std::string& secao, const std::string& nomeServico,
                                 double& versao, std::string& url, std::string& servico,
                                 std::string& soapAction) {
  // versao is shared by the three lookups, so the WSDL and SoapAction sections are searched with
  // the version the URL lookup settled on.
  LerServicoChaveDeParams(secao, nomeServico, versao, url);
  const std::string secaoWsdl = FPIniParams.ReadString(secao, "WSDL", "");
  if (!secaoWsdl.empty()) LerDeParams(secaoWsdl, nomeServico, versao, servico);
  const std::string secaoAction = FPIniParams.ReadString(secao, "SoapAction", "");
  if (!secaoAction.empty()) LerDeParams(secaoAction, nomeServico, versao, soapAction);
}

void TFiscDFe::LerServicoDeParams(const std::string& modeloDFe, const std::string& uf,
                                  TFiscTipoAmbiente tipoAmbiente,
                                  const std::string& nomeServico, double& versao,
                                  std::string& url, std::string& servico,
                                  std::string& soapAction) {
  if (modeloDFe.empty()) throw EFiscDFeException("ModeloDFe não pode ser vazio");
  if (uf.empty()) throw EFiscDFeException("UF não pode ser vazia");
  url.clear();
  servico.clear();
  soapAction.clear();

  const std::string& recurso = FPConfiguracoes->WebServices().ResourceName();
  // For example model "NFe", UF "SP" and taHomologacao give section "NFe_SP_H".
  std::string secao =
      modeloDFe + "_" + uf + "_" + (tipoAmbiente == taProducao ? "P" : "H");
  double versaoTrabalho = versao;
  LerServicoNaSecao(secao, nomeServico, versaoTrabalho, url, servico, soapAction);

  // Whole section names, compared without case: a name that merely contains
  // another visited name is not a loop.
  std::vector<std::string> visitadas;
  // While no URL is found, the section's "Usar" key names the next section to try, and each hop
  // starts again from the requested version.
  while (url.empty()) {
    if (!secao.empty()) {
      // A section met twice in the chain raises instead of looping forever.
      for (const std::string& v : visitadas)
        if (platform::EqualsIgnoreCase(v, secao))
          throw EFiscDFeException("Redirecionamento circular detectado: Sessão " + Entre(secao) +
                                  " no arquivo " + Entre(recurso));
      visitadas.push_back(secao);
    }
    if (!FPIniParams.SectionExists(secao))
      throw EFiscDFeException("Sessão " + Entre(secao) + ", não encontrada no arquivo " +
                              Entre(recurso));
    const std::string usar = FPIniParams.ReadString(secao, "Usar", "");
    if (usar.empty())
      throw EFiscDFeException("URL para o serviço " + Entre(nomeServico) +
                              " não encontrada na sessão " + Entre(secao) + " no arquivo " +
                              Entre(recurso));
    secao = usar;
    versaoTrabalho = versao;
    LerServicoNaSecao(secao, nomeServico, versaoTrabalho, url, servico, soapAction);
  }

  const std::string nomeSchema = ObterNomeSchema(nomeServico);
  if (!nomeSchema.empty()) {
    double candidata = versao;
    LocalizarArquivoSchema(nomeSchema, candidata);
    // A schema file found for the service decides the final version over the endpoint key: asking
    // 4.00 when the list has 4.00 but only a 3.10 schema exists gives 3.10.
    if (candidata > 0) versaoTrabalho = candidata;
  }
  // When neither source found a version, the caller's value stays.
  if (versaoTrabalho > 0) versao = versaoTrabalho;
}

void TFiscDFe::LerServicoDeParams(const std::string& modeloDFe, const std::string& uf,
                                  TFiscTipoAmbiente tipoAmbiente,
                                  const std::string& nomeServico, double& versao,
                                  std::string& url) {
  std::string servico, soapAction;
  LerServicoDeParams(modeloDFe, uf, tipoAmbiente, nomeServico, versao, url, servico, soapAction);
}

double TFiscDFe::LerVersaoDeParams(const std::string& modeloDFe, const std::string& uf,
                                   TFiscTipoAmbiente tipoAmbiente,
                                   const std::string& nomeServico, double versaoBase) {
  std::string url;
  LerServicoDeParams(modeloDFe, uf, tipoAmbiente, nomeServico, versaoBase, url);
  // The settled version, never above versaoBase.
  return versaoBase;
}

std::string TFiscDFe::LerURLDeParams(const std::string& modeloDFe, const std::string& uf,
                                     TFiscTipoAmbiente tipoAmbiente,
                                     const std::string& nomeServico, double versaoBase) {
  std::string url;
  LerServicoDeParams(modeloDFe, uf, tipoAmbiente, nomeServico, versaoBase, url);
  return url;
}

// ---- saving ----

bool TFiscDFe::Gravar(const std::string& nomeArquivo, const std::string& conteudoXML,
                      const std::string& aPath, bool conteudoEhUTF8) {
  try {
    const std::string nome = NomeArquivoSeguro(nomeArquivo);
    // This exception is caught below, logged, and rethrown unless the log handler marks it
    // handled.
    if (platform::Trim(nome).empty()) throw EFiscDFeException("Nome de arquivo não informado");

    std::string pasta = aPath;
    if (pasta.empty()) pasta = FPConfiguracoes->Arquivos().PathSalvar();
    pasta = platform::IncludeTrailingSlash(platform::Trim(platform::ToNativePath(pasta)));

    const std::string conteudo = RemoverTodos(conteudoXML, "<-><->");
    std::string bytes;
    if (conteudoEhUTF8 && !XmlDeclaraUtf8(conteudo))
      // Already UTF-8 bytes: only the declaration changes, and the text's own
      // (other) declaration goes, so the file never holds two.
      bytes = std::string(kDeclaracaoXmlUtf8) + RemoverDeclaracaoXml(conteudo);
    else
      bytes = ConverterParaXmlUtf8(conteudo);

    if (!platform::DirectoryExists(pasta)) platform::ForceDirectories(pasta);
    GravarBytes(platform::ResolveCase(pasta + nome), bytes);
    return true;
  } catch (const EFiscDFeException& e) {
    bool tratado = false;
    FazerLog(std::string("ERRO: ") + e.what(), tratado);
    if (!tratado) throw;
    return false;
  } catch (const std::exception& e) {
    // Any other error is wrapped by GerarException as "Erro ao salvar." plus its message.
    GerarException("Erro ao salvar.", &e);
    return false;
  }
}

}  // namespace quenlo
