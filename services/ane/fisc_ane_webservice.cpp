/*
 * Implements the HTTP side of an endorsement call. ExecutarRequisicao builds the request through
 * the variant's MontarRequisicao, saves it and checks the certificate. It then transmits through
 * the component's OnTransmit hook or the SSL HTTP class, saves the reply and extracts the result
 * along a path of element names. Faults found in the reply are passed to the owner's
 * GerarException. The SOAP 1.1 variant wraps the message in an envelope. NoSoap sends the message
 * as is and returns the whole reply. Rest also drops the SOAPAction header and sends its body
 * converted to CP1252.
 */
#include "services/ane/fisc_ane_webservice.h"

#include "dfe/ssl/dfe_ssl.h"
#include "dfe/ssl/dfe_ssl_http_class.h"
#include "dfe/xml/xml_document.h"
#include "dfe/xml_utf8.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "platform/ui/ui.h"
#include "services/ane/ane_exception.h"
#include "services/ane/fisc_ane.h"

namespace quenlo {
namespace {

constexpr const char* kSoapEnvelopeNS = "http://schemas.xmlsoap.org/soap/envelope/";

// True when the text holds both '<' and '>' anywhere, a cheap test for markup before parsing.
bool TemMarcacao(const std::string& texto) {
  return texto.find('<') != std::string::npos && texto.find('>') != std::string::npos;
}

std::string TrocarTodos(std::string texto, std::string_view de, std::string_view para) {
  // The search resumes after the inserted text, so a replacement that contains `de` is not
  // replaced again.
  for (std::size_t p = 0; (p = texto.find(de, p)) != std::string::npos; p += para.size())
    texto.replace(p, de.size(), para);
  return texto;
}

// Name of the tag that starts at `inicio` (just after '<'), up to a blank,
// '/' or '>'.
std::string NomeDaTag(const std::string& texto, std::size_t inicio) {
  std::size_t fim = inicio;
  // Bytes up to 0x20 (space and control characters) end the name; the unsigned compare keeps UTF-8
  // bytes in it.
  while (fim < texto.size() && texto[fim] != '>' && texto[fim] != '/' &&
         static_cast<unsigned char>(texto[fim]) > ' ')
    ++fim;
  return texto.substr(inicio, fim - inicio);
}

std::string NomeLocal(const std::string& nome) {
  const std::size_t doisPontos = nome.find(':');
  // Drops the prefix, so "soapenv:Body" gives "Body"; a name without ':' is returned whole.
  return doisPontos == std::string::npos ? nome : nome.substr(doisPontos + 1);
}

const TFiscXmlNode* FilhoAnyNs(const TFiscXmlNode* no, const std::string& nome) {
  // A null node gives null, so lookups can be chained without checks.
  return no ? no->Childrens().FindAnyNs(nome) : nullptr;
}

std::string ConteudoDoFilho(const TFiscXmlNode* no, const std::string& nome) {
  const TFiscXmlNode* filho = FilhoAnyNs(no, nome);
  // A missing child gives an empty string, not an error.
  return filho ? filho->Content() : std::string();
}

}  // namespace

TFiscANeWebservice::TFiscANeWebservice(TFiscANe& owner, std::string method, std::string url,
                                       TMetodo metodo)
    : FPConfiguracoes(&owner.Configuracoes()),
      FPDFeOwner(&owner),
      FMethod(std::move(method)),
      FURL(std::move(url)) {
  // These base names are used when saving files, after the GerarPrefixo prefix. A metodo outside
  // these two leaves both empty, which turns off all the saving below.
  switch (metodo) {
    case tmEnviar:
      FPArqEnv = "ped-ANe";
      FPArqResp = "res-ANe";
      break;
    case tmConsultar:
      FPArqEnv = "con-sit";
      FPArqResp = "sit";
      break;
  }
}

TFiscANeWebservice::~TFiscANeWebservice() = default;

// The base raises "not implemented"; an operation works only in a class that overrides it.
std::string TFiscANeWebservice::Enviar(const std::string&, const std::string&) {
  throw EFiscDFeException(kServicoNaoImplementado);
}

std::string TFiscANeWebservice::Consultar(const std::string&, const std::string&) {
  throw EFiscDFeException(kServicoNaoImplementado);
}

std::string TFiscANeWebservice::BaseURL() const {
  if (FURL.empty()) return {};
  const std::size_t esquema = FURL.find("//");
  const std::size_t barra = FURL.find('/', esquema == std::string::npos ? 0 : esquema + 2);
  return barra == std::string::npos ? FURL : FURL.substr(0, barra + 1);
}

// ---- the sequence ----

std::string TFiscANeWebservice::ExecutarRequisicao(const std::string& soapAction,
                                                   const std::string& message,
                                                   const std::string& soapHeader,
                                                   const std::vector<std::string>& caminho,
                                                   const std::vector<std::string>& namespaces) {
  // FEnvio has to be set before Transmitir reads it. The request is saved before transmitting, so
  // it is on disk even when the transfer throws.
  FEnvio = MontarRequisicao(message, soapAction, soapHeader, namespaces);
  SalvarRequisicao(FEnvio, FPMsgOrig);
  VerificarCertificado();
  Transmitir(soapAction);
  SalvarRespostaEnvelope(FRetorno);
  // The HTML is taken from the whole reply, envelope included, before the result is cut out.
  FHtmlRetorno = ExtrairHtml(FRetorno);
  std::string resultado = ExtrairResposta(FRetorno, caminho);
  SalvarRespostaDados(resultado);
  return resultado;
}

std::string TFiscANeWebservice::ExecutarSemCabecalho(const std::string& soapAction,
                                                     const std::string& message,
                                                     const std::vector<std::string>& caminho,
                                                     const std::vector<std::string>& namespaces) {
  // An empty header makes the SOAP 1.1 variant write an empty <soapenv:Header/>.
  return ExecutarRequisicao(soapAction, message, {}, caminho, namespaces);
}

void TFiscANeWebservice::TomarHttpClient() {
  // Borrows the SSL object's HTTP client, which this object does not own, and clears it so earlier
  // requests leave nothing behind.
  FHttpClient = &FPDFeOwner->SSL().SSLHttpClass();
  FHttpClient->Clear();
}

std::string TFiscANeWebservice::CorpoParaEnvio() const { return FEnvio; }

// ---- log and failures ----

void TFiscANeWebservice::RegistrarLog(const std::string& msg, bool exibir) {
  // Empty messages are ignored. The owner's log handler can mark a message as handled, which
  // suppresses the UI message; that message is shown only when Visualizar is on.
  if (msg.empty()) return;
  bool tratado = false;
  FPDFeOwner->FazerLog(msg, tratado);
  if (!tratado && exibir && FPConfiguracoes->WebServices().Visualizar())
    platform::CurrentUi().Message(msg);
}

void TFiscANeWebservice::GerarExcecao(const std::string& msg, const std::exception* causa) {
  FPDFeOwner->GerarException(msg, causa);
}

// ---- transmission ----

void TFiscANeWebservice::VerificarCertificado() {
  TDFeSSL& ssl = FPDFeOwner->SSL();
  // The provider's UseCertificateHTTP replaces the SSL flag before it is tested; without a
  // provider the current flag stays.
  if (const IFiscANeProviderRef& provider = FPDFeOwner->Provider())
    ssl.SetUseCertificateHTTP(provider->GetConfigGeral().UseCertificateHTTP);
  const TCertificadosConf& cert = FPConfiguracoes->Certificados();
  const bool configurado =
      !cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty();
  // Validity is checked only when HTTP certificate use is on, a serial number, PFX data or PFX
  // file is set, and VerificarValidade is on.
  if (!ssl.UseCertificateHTTP() || !configurado || !cert.VerificarValidade()) return;
  const platform::DateTime vencimento = ssl.CertDataVenc();
  if (vencimento < ssl.Clock().Now())
    GerarExcecao("Data de Validade do Certificado já expirou: " +
                 vencimento.Format("dd/mm/yyyy"));
}

void TFiscANeWebservice::Transmitir(const std::string& soapAction) {
  // Each pass clears the reply and the codes. Without OnTransmitError any failure propagates. With
  // it, the handler can ask for another pass (retentar) or mark the error handled, which swallows
  // it. Otherwise the exception is rethrown.
  bool retentar;
  do {
    retentar = false;
    bool tratado = false;
    FRetorno.clear();
    int httpStatus = 0;
    int erroInterno = 0;
    try {
      if (FPDFeOwner->OnTransmit) {
        FPDFeOwner->OnTransmit(FEnvio, FURL, soapAction, FMimeType, FRetorno, httpStatus,
                               erroInterno);
        // A nonzero internal error from the hook counts as a failure, so it also reaches
        // OnTransmitError.
        if (erroInterno != 0) GerarExcecao("Erro ao Transmitir");
      } else {
        EnviarHttp(httpStatus, erroInterno);
      }
    } catch (...) {
      if (!FPDFeOwner->OnTransmitError) throw;
      FPDFeOwner->OnTransmitError(httpStatus, erroInterno, FURL, FEnvio, soapAction, retentar,
                                  tratado);
      if (!retentar && !tratado) throw;
    }
  } while (retentar);
}

void TFiscANeWebservice::PrepararHttp() {
  // The client is taken here only if MontarRequisicao did not take it. Because it is not cleared
  // again, a SOAPAction header added there is kept.
  if (!FHttpClient) TomarHttpClient();
  FHttpClient->SetURL(FURL);
  FHttpClient->SetMethod(FMethod);
  FHttpClient->SetMimeType(FMimeType);
  DefinirCabecalhos(FHttpClient->HeaderReq());
  // Only POST carries a body; a GET sends none even though FEnvio is filled.
  if (FMethod == "POST") FHttpClient->DataReq() = CorpoParaEnvio();
}

void TFiscANeWebservice::EnviarHttp(int& httpStatus, int& internalError) {
  try {
    PrepararHttp();
    try {
      FHttpClient->Execute();
    } catch (...) {
      httpStatus = FHttpClient->HTTPResultCode();
      internalError = FHttpClient->InternalErrorCode();
      throw;
    }
    httpStatus = FHttpClient->HTTPResultCode();
    internalError = FHttpClient->InternalErrorCode();
    FRetorno = FHttpClient->DataResp();
    // An empty reply counts as a failure and is rewrapped below with the error details.
    if (FRetorno.empty()) throw EFiscDFeException("WebService retornou um XML vazio.");
    if (TemMarcacao(FRetorno)) VerificarRespostaDeErro();
  } catch (const std::exception& e) {
    const int interno = FHttpClient ? FHttpClient->InternalErrorCode() : 0;
    const int http = FHttpClient ? FHttpClient->HTTPResultCode() : 0;
    const std::string descricao = FHttpClient ? FHttpClient->LastErrorDesc() : std::string();
    throw EFiscDFeException("Erro Interno: " + std::to_string(interno) + "\r\nErro HTTP: " +
                            std::to_string(http) + "\r\nURL: " + FURL + "\r\n" + descricao +
                            "\r\n" + e.what());
  }
}

void TFiscANeWebservice::VerificarRespostaDeErro() {
  const int status = FHttpClient ? FHttpClient->HTTPResultCode() : 0;
  // Replies that don't declare UTF-8, or that come with status 200, 201 or 202, are not inspected
  // for faults here.
  if (!XmlDeclaraUtf8(FRetorno) || status == 200 || status == 201 || status == 202) return;
  TFiscXmlDocument documento;
  documento.LoadFromXml(FRetorno);
  LevantarFalha(documento);
}

void TFiscANeWebservice::LevantarFalha(const TFiscXmlDocument& documento) {
  const TFiscXmlNode* raiz = documento.Root();
  if (!raiz) return;
  // The fault can be the root itself, a child of the root, or, as tried next, a child of Body.
  const TFiscXmlNode* falha = raiz->LocalName() == FPFaultNode ? raiz : FilhoAnyNs(raiz, FPFaultNode);
  // A whole envelope keeps its fault inside the Body.
  if (!falha) falha = FilhoAnyNs(FilhoAnyNs(raiz, "Body"), FPFaultNode);
  if (!falha) return;

  const std::string codigo = ConteudoDoFilho(falha, FPFaultCodeNode);
  const std::string mensagem = ConteudoDoFilho(falha, FPFaultMsgNode);
  std::string texto;
  // Example: code "X1" with no message gives "X1 - Erro Desconhecido.". With neither, the Code,
  // Reason and Detail children are joined, and a missing one counts as empty.
  if (!codigo.empty() || !mensagem.empty())
    texto = (codigo.empty() ? "999" : codigo) + " - " +
            (mensagem.empty() ? "Erro Desconhecido." : mensagem);
  else
    texto = ConteudoDoFilho(falha, "Code") + " - " + ConteudoDoFilho(falha, "Reason") + " - " +
            ConteudoDoFilho(falha, "Detail");
  GerarExcecao(texto);
}

// ---- the reply ----

std::string TFiscANeWebservice::ExtrairCorpo(const std::string& texto) {
  // Finds the first tag whose local name is Body in any letter case and returns the text up to the
  // closing tag with the same prefix. Example: "<s:Body><r/></s:Body>" gives "<r/>". A
  // self-closing Body gives empty, a missing close gives the rest of the text, and no Body returns
  // everything.
  for (std::size_t p = texto.find('<'); p != std::string::npos; p = texto.find('<', p + 1)) {
    const std::string nome = NomeDaTag(texto, p + 1);
    if (!platform::EqualsIgnoreCase(NomeLocal(nome), "Body")) continue;
    const std::size_t fimTag = texto.find('>', p);
    if (fimTag == std::string::npos) break;
    if (texto[fimTag - 1] == '/') return {};
    const std::size_t inicio = fimTag + 1;
    const std::size_t fim = texto.find("</" + nome, inicio);
    return texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
  }
  return texto;
}

std::string TFiscANeWebservice::ExtrairConteudo(const std::string& reply) {
  return ExtrairCorpo(reply);
}

std::string TFiscANeWebservice::ExtrairResposta(const std::string& reply,
                                                const std::vector<std::string>& caminho) {
  const std::string conteudo = ExtrairConteudo(reply);
  // An empty body gives an empty result. Plain text, or an empty path, returns the body unparsed.
  if (conteudo.empty()) return {};
  if (!TemMarcacao(conteudo) || caminho.empty()) return conteudo;

  TFiscXmlDocument documento;
  documento.LoadFromXml(conteudo);
  // A fault inside the body is reported before the result is searched for.
  LevantarFalha(documento);

  const TFiscXmlNode* raiz = documento.Root();
  if (!raiz) return {};
  const TFiscXmlNode* no = raiz;
  // A root named "a" is returned itself, whatever the path.
  if (raiz->Name() != "a") {
    // Walks the path from the root. If a step is missing, it falls back to the first path name
    // directly under the root, then to the root. Example: path {"retorno","dados"} with no "dados"
    // returns the "retorno" node.
    for (const std::string& nome : caminho) {
      if (!no) break;
      no = FilhoAnyNs(no, nome);
    }
    if (!no) no = FilhoAnyNs(raiz, caminho.front());
    if (!no) no = raiz;
  }
  // FUseOuterXml returns the element with its own tags instead of just its content.
  return FUseOuterXml ? no->OuterXml() : no->Content();
}

std::string TFiscANeWebservice::ExtrairHtml(const std::string& reply) {
  // Takes from the first <codigo_html> through its closing tag, tags included, or to the end if it
  // is unclosed. Only &lt;, &gt; and &quot; are unescaped; other entities such as &amp; stay.
  const std::size_t inicio = reply.find("<codigo_html>");
  if (inicio == std::string::npos) return {};
  constexpr std::string_view kFim = "</codigo_html>";
  const std::size_t fim = reply.find(kFim, inicio);
  std::string html = reply.substr(
      inicio, fim == std::string::npos ? std::string::npos : fim + kFim.size() - inicio);
  html = TrocarTodos(std::move(html), "&lt;", "<");
  html = TrocarTodos(std::move(html), "&gt;", ">");
  return TrocarTodos(std::move(html), "&quot;", "\"");
}

// ---- headers ----

void TFiscANeWebservice::DefinirCabecalhos(TDFeHeaderList& headers) {
  const IFiscANeProviderRef& provider = FPDFeOwner->Provider();
  // The Authorization header carries the issuer's CNPJ only when the provider asks for it; with no
  // provider there is no header.
  if (provider && provider->GetConfigGeral().UseAuthorizationHeader)
    headers.AddHeader("Authorization", FPConfiguracoes->Geral().CNPJEmitente());
}

// ---- saving ----

std::string TFiscANeWebservice::GerarPrefixo() {
  // Without a fixed prefix the current time names the files, so the request and reply of one call
  // get different prefixes if a second passes between them.
  if (FPrefixo.empty()) return FPDFeOwner->SSL().Clock().Now().Format("yyyymmddhhnnss");
  std::string prefixo;
  // Otherwise FPrefixo loses spaces, parentheses, commas, hyphens, dots and slashes:
  // "12.345/0001-99" gives "12345000199".
  for (char c : FPrefixo)
    if (std::string_view(" (),-./").find(c) == std::string_view::npos) prefixo += c;
  return prefixo;
}

void TFiscANeWebservice::Salvar(const std::string& nome, const std::string& texto) {
  // Text declaring UTF-8 is saved as is; any other text has its XML declaration removed first.
  const std::string conteudo = XmlDeclaraUtf8(texto) ? texto : RemoverDeclaracaoXml(texto);
  FPDFeOwner->Gravar(nome, conteudo, FPath, true);
}

void TFiscANeWebservice::SalvarRequisicao(const std::string& envelope,
                                          const std::string& message) {
  if (FPArqEnv.empty()) return;
  // Geral().Salvar controls the bare message files and WebServices().Salvar the -soap envelope
  // files.
  if (FPConfiguracoes->Geral().Salvar())
    Salvar(GerarPrefixo() + "-" + FPArqEnv + ".xml", message);
  if (FPConfiguracoes->WebServices().Salvar())
    Salvar(GerarPrefixo() + "-" + FPArqEnv + "-soap.xml", envelope);
}

void TFiscANeWebservice::SalvarRespostaEnvelope(const std::string& reply) {
  if (FPArqResp.empty()) return;
  if (FPConfiguracoes->WebServices().Salvar())
    Salvar(GerarPrefixo() + "-" + FPArqResp + "-soap.xml", reply);
}

void TFiscANeWebservice::SalvarRespostaDados(const std::string& dados) {
  if (FPArqResp.empty()) return;
  if (FPConfiguracoes->Geral().Salvar())
    Salvar(GerarPrefixo() + "-" + FPArqResp + ".xml", dados);
}

// ---- variants ----

TFiscANeWebserviceSoap11::TFiscANeWebserviceSoap11(TFiscANe& owner, std::string method,
                                                   std::string url, TMetodo metodo,
                                                   std::string mimeType)
    : TFiscANeWebservice(owner, std::move(method), std::move(url), metodo) {
  FMimeType = std::move(mimeType);
}

std::string TFiscANeWebserviceSoap11::MontarRequisicao(const std::string& message,
                                                       const std::string& soapAction,
                                                       const std::string& soapHeader,
                                                       const std::vector<std::string>& namespaces) {
  // Each namespaces entry is appended raw after a space, so it must already be a complete
  // attribute such as xmlns:p="...".
  std::string envelope = std::string("<soapenv:Envelope xmlns:soapenv=\"") + kSoapEnvelopeNS + "\"";
  for (const std::string& ns : namespaces) envelope += " " + ns;
  envelope += ">";
  envelope += soapHeader.empty() ? "<soapenv:Header/>"
                                 : "<soapenv:Header>" + soapHeader + "</soapenv:Header>";
  envelope += "<soapenv:Body>" + message + "</soapenv:Body></soapenv:Envelope>";
  // Taking the client clears earlier headers before SOAPAction is added; PrepararHttp keeps the
  // header.
  TomarHttpClient();
  HttpClient()->HeaderReq().AddHeader("SOAPAction", soapAction);
  return envelope;
}

TFiscANeWebserviceNoSoap::TFiscANeWebserviceNoSoap(TFiscANe& owner, std::string method,
                                                   std::string url, TMetodo metodo,
                                                   std::string mimeType)
    : TFiscANeWebservice(owner, std::move(method), std::move(url), metodo) {
  FMimeType = std::move(mimeType);
}

// There is no envelope to strip, so the whole reply is the body.
std::string TFiscANeWebserviceNoSoap::ExtrairCorpo(const std::string& texto) { return texto; }

std::string TFiscANeWebserviceNoSoap::MontarRequisicao(const std::string& message,
                                                       const std::string& soapAction,
                                                       const std::string&,
                                                       const std::vector<std::string>&) {
  TomarHttpClient();
  HttpClient()->HeaderReq().AddHeader("SOAPAction", soapAction);
  return message;
}

TFiscANeWebserviceRest::TFiscANeWebserviceRest(TFiscANe& owner, std::string method,
                                               std::string url, TMetodo metodo,
                                               std::string mimeType)
    : TFiscANeWebserviceNoSoap(owner, std::move(method), std::move(url), metodo,
                               "application/xml") {
  FMimeType = std::move(mimeType);
}

std::string TFiscANeWebserviceRest::MontarRequisicao(const std::string& message,
                                                     const std::string&, const std::string&,
                                                     const std::vector<std::string>&) {
  // Unlike NoSoap, no SOAPAction header is added.
  TomarHttpClient();
  return message;
}

std::string TFiscANeWebserviceRest::CorpoParaEnvio() const {
  // The request is sent as CP1252, while FEnvio and the saved envelope stay UTF-8.
  return platform::Utf8ToCp1252(Envio());
}

}  // namespace quenlo
