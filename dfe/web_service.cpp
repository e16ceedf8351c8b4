/*
 * Base class of one web-service call: Executar prepares the URL, service and SOAP action, builds
 * the message and the SOAP envelope, saves it, transmits it, handles the reply and logs it.
 * Services override DefinirURL, DefinirServicoEAction, DefinirDadosMsg, TratarResposta and
 * GerarVersaoDadosSoap; the base versions report a "não implementado" error. The shared state is
 * the string fields filled step by step: FPDadosMsg, then FPEnvelopeSoap, then FPRetornoWS (raw
 * reply) and FPRetWS (extracted reply).
 */
#include "dfe/web_service.h"

#include "dfe/exceptions.h"
#include "dfe/fisc_dfe.h"
#include "dfe/xml_utf8.h"
#include "platform/text/ascii.h"
#include "platform/ui/ui.h"

namespace quenlo {
namespace {

bool TemAssinatura(const std::string& xml) {
  // A case-insensitive search for "<signature" anywhere in the text.
  return platform::FindIgnoreCase(xml, "<signature") != std::string::npos;
}

}  // namespace

// Defaults produce a SOAP 1.2 envelope with the "soap12" prefix, a nfeCabecMsg header and a
// nfeDadosMsg body; services may change these fields before the envelope is built.
TDFeWebService::TDFeWebService(TFiscDFe& owner)
    : FPSoapVersion("soap12"),
      FPSoapEnvelopeAtributtes(
          R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
          R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" )"
          R"(xmlns:soap12="http://www.w3.org/2003/05/soap-envelope")"),
      FPHeaderElement("nfeCabecMsg"),
      FPBodyElement("nfeDadosMsg"),
      FPConfiguracoes(owner.Configuracoes()),
      FPDFeOwner(owner) {}

void TDFeWebService::Inicializar() {
  // Runs only once per object; later calls do nothing.
  if (FInicializado) return;
  FInicializado = true;
  Clear();
}

void TDFeWebService::Clear() {
  FPDadosMsg.clear();
  FPRetornoWS.clear();
  FPRetWS.clear();
  FPMsg.clear();
}

// ---- the call sequence ----

bool TDFeWebService::Executar() {
  // PrepararServico sits outside the try, so a failure there skips EncerrarServico.
  RegistrarLog("Inicio " + ClassName(), false);
  PrepararServico();

  bool resultado = false;
  try {
    DefinirDadosMsg();
    MontarEnvelopeSoap();
    GravarEnvio();

    try {
      // Without a completed transmission there is no reply to log or save.
      TransmitirEnvelope();
      try {
        resultado = TratarResposta();
        // A failure in OnTransmitted counts as a reply-handling failure, so it also gets the log
        // line and saved files.
        if (FPDFeOwner.OnTransmitted)
          FPDFeOwner.OnTransmitted(FPEnvelopeSoap, FPDFeOwner.SSL().HTTPResultCode());
      } catch (...) {
        // The log line and the reply files are produced also when handling
        // the reply fails.
        RegistrarLog(GerarMensagemLog(), true);
        GravarResposta();
        throw;
      }
      RegistrarLog(GerarMensagemLog(), true);
      GravarResposta();
    } catch (const EFiscDFeException& e) {
      bool tratado = false;
      // An EFiscDFeException from transmission or reply handling is given to the owner's log
      // first; it is rethrown unless the log marks it handled, in which case Executar returns
      // false.
      FPDFeOwner.FazerLog(std::string("ERRO: ") + e.what(), tratado);
      if (!tratado) throw;
      resultado = false;
    } catch (const std::exception& e) {
      resultado = false;
      // Any other standard exception is reported through the owner's GerarException with the
      // service's error text, which is empty by default.
      LancarExcecao(GerarMensagemErro(e), &e);
    }
  } catch (...) {
    // EncerrarServico runs on both the failing and the normal path.
    EncerrarServico();
    throw;
  }
  EncerrarServico();
  return resultado;
}

void TDFeWebService::PrepararServico() {
  Clear();
  DefinirURL();
  if (FPURL.empty()) LancarExcecao("URL não definida para: " + ClassName());
  DefinirServicoEAction();
  if (FPServico.empty()) LancarExcecao("Servico não definido para: " + ClassName());
  if (FPSoapAction.empty()) LancarExcecao("SoapAction não definido para: " + ClassName());
  // A service that wants no SOAP action sets "*" to pass the empty check above; it is cleared
  // here, so no action is sent.
  if (FPSoapAction == "*") FPSoapAction.clear();
}

// ---- base steps a service replaces ----

void TDFeWebService::DefinirServicoEAction() {
  FPServico.clear();
  FPSoapAction.clear();
  LancarExcecao("DefinirServicoEAction não implementado para: " + ClassName());
}

void TDFeWebService::DefinirURL() {
  LancarExcecao("DefinirURL não implementado para: " + ClassName());
}

void TDFeWebService::DefinirDadosMsg() {
  FPDadosMsg.clear();
  LancarExcecao("DefinirDadosMsg não implementado para: " + ClassName());
}

bool TDFeWebService::TratarResposta() {
  LancarExcecao("TratarResposta não implementado para: " + ClassName());
  return false;
}

void TDFeWebService::EncerrarServico() {}

std::string TDFeWebService::GerarMensagemLog() { return {}; }

std::string TDFeWebService::GerarMensagemErro(const std::exception&) { return {}; }

std::string TDFeWebService::GerarVersaoDadosSoap() {
  LancarExcecao("GerarVersaoDadosSoap não implementado para: " + ClassName());
  return {};
}

// ---- envelope ----

std::string TDFeWebService::GerarCodigoUFSoap() {
  // With a state code of 35, for example, this gives "<cUF>35</cUF>".
  return "<cUF>" + std::to_string(FPConfiguracoes.WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::MontarCabecalhoSoap() {
  return GerarCodigoUFSoap() + GerarVersaoDadosSoap();
}

void TDFeWebService::MontarEnvelopeSoap() {
  const std::string& p = FPSoapVersion;
  std::string env = "<" + p + ":Envelope " + FPSoapEnvelopeAtributtes + ">";
  // The header is written only when FPHeaderElement is set; with the defaults it is
  // <soap12:Header><nfeCabecMsg xmlns="<FPServico>"> followed by cUF, the data version and the
  // closing tags.
  if (!FPHeaderElement.empty())
    env += "<" + p + ":Header>" + "<" + FPHeaderElement + " xmlns=\"" + FPServico + "\">" +
           MontarCabecalhoSoap() + "</" + FPHeaderElement + ">" + "</" + p + ":Header>";
  env += "<" + p + ":Body>" + "<" + FPBodyElement + " xmlns=\"" + FPServico + "\">" +
         FPDadosMsg + "</" + FPBodyElement + ">" + "</" + p + ":Body>" + "</" + p + ":Envelope>";
  FPEnvelopeSoap = env;
}

std::string TDFeWebService::GerarUrlWsdl() { return FPDFeOwner.GetNameSpaceURI() + "/wsdl/"; }

void TDFeWebService::AssinarDadosMsg(const std::string& conteudoXML,
                                     const std::string& docElement,
                                     const std::string& infElement, const std::string& msgErro,
                                     const std::string& signatureNode,
                                     const std::string& selectionNamespaces,
                                     const std::string& idSignature) {
  try {
    FPDadosMsg = FPDFeOwner.SSL().Assinar(conteudoXML, docElement, infElement, signatureNode,
                                          selectionNamespaces, idSignature);
  } catch (const std::exception& e) {
    // The service's text and the signer's text are joined by CR LF, for example "Falha\r\n<what>";
    // with an empty msgErro only the signer's text remains.
    LancarExcecao(msgErro + (msgErro.empty() ? "" : "\r\n") + e.what());
  }
}

// ---- transmission ----

void TDFeWebService::TransmitirEnvelope() {
  FPRetWS.clear();
  FPRetornoWS.clear();

  const TCertificadosConf& cert = FPConfiguracoes.Certificados();
  // The expiry date is checked only when some certificate source is configured and the
  // configuration asks for the check.
  const bool temFonte =
      !cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty();
  if (temFonte && cert.VerificarValidade()) {
    TDFeSSL& ssl = FPDFeOwner.SSL();
    const platform::DateTime vencimento = ssl.CertDataVenc();
    if (vencimento < ssl.Clock().Now())
      throw EFiscDFeException("Data de Validade do Certificado já expirou: " +
                              vencimento.Format("dd/mm/yyyy"));
  }

  // Re-encoding to UTF-8 happens only for XML or unspecified MIME types and never for a signed
  // envelope, so signed bytes go out unchanged.
  if ((FPMimeType.empty() || platform::FindIgnoreCase(FPMimeType, "xml") != std::string::npos) &&
      !FPEnvelopeSoap.empty() && !TemAssinatura(FPEnvelopeSoap))
    FPEnvelopeSoap = ConverterParaXmlUtf8(FPEnvelopeSoap);

  bool retentar = false;
  do {
    retentar = false;
    bool tratado = false;
    // Each attempt starts with empty replies, so a retry never sees an earlier attempt's reply.
    FPRetWS.clear();
    FPRetornoWS.clear();
    int httpCode = 0;
    int internalCode = 0;
    try {
      // With an OnTransmit handler, the owner does the sending itself and reports failure only
      // through a non-zero internal code.
      if (FPDFeOwner.OnTransmit) {
        FPDFeOwner.OnTransmit(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPRetornoWS,
                              httpCode, internalCode);
        if (internalCode != 0) throw EFiscDFeException("Erro ao Transmitir");
      } else {
        TDFeSSL& ssl = FPDFeOwner.SSL();
        std::string conteudo = FPEnvelopeSoap;
        try {
          FPRetornoWS = ssl.Enviar(conteudo, FPURL, FPSoapAction, FPMimeType,
                                   FPAuthorizationHeader, FPValidateReturnCode);
        } catch (...) {
          // The codes are read before rethrowing so OnTransmitError and the timeout test below see
          // the failed attempt's values.
          httpCode = ssl.HTTPResultCode();
          internalCode = ssl.InternalErrorCode();
          throw;
        }
        httpCode = ssl.HTTPResultCode();
        internalCode = ssl.InternalErrorCode();
      }
    } catch (...) {
      if (FPDFeOwner.OnTransmitError)
        FPDFeOwner.OnTransmitError(httpCode, internalCode, FPURL, FPEnvelopeSoap, FPSoapAction,
                                   retentar, tratado);
      // A socket timeout always becomes EFiscDFeExceptionTimeOut, even when the handler asked for
      // a retry or marked the failure handled.
      if (internalCode == kCodigoTimeOutSocket)
        throw EFiscDFeExceptionTimeOut("Connection Time Out");
      // Handled without retry ends the loop and returns normally with empty replies.
      if (!retentar && !tratado) throw;
    }
  } while (retentar);
}

void TDFeWebService::CopiarOpcoesGerador(TGeradorOpcoes& opcoes) const {
  const TGeralConf& geral = FPConfiguracoes.Geral();
  opcoes.FormatoAlerta = geral.FormatoAlerta();
  opcoes.RetirarAcentos = geral.RetirarAcentos();
  opcoes.RetirarEspacos = geral.RetirarEspacos();
  opcoes.IdentarXML = geral.IdentarXML();
  // Line breaks come from the web-services settings; the other options come from the general
  // settings.
  opcoes.QuebraLinha = FPConfiguracoes.WebServices().QuebradeLinha();
}

// ---- saved files and log ----

std::string TDFeWebService::GerarPrefixoNomeArquivo() {
  // The 14-digit local-time stamp; each save call computes it again, so sent and reply files may
  // carry different prefixes.
  return FPDFeOwner.SSL().Clock().Now().Format("yyyymmddhhnnss");
}

void TDFeWebService::GravarEnvio() {
  if (FPArqEnv.empty()) return;
  const std::string prefixo = GerarPrefixoNomeArquivo();
  const std::string pasta = FPConfiguracoes.Arquivos().PathSalvar();
  // Gives "<prefix>-<FPArqEnv>.xml" for the message and "-soap.xml" for the envelope; the last
  // argument is true only when that text contains "<signature".
  if (FPConfiguracoes.Geral().Salvar())
    FPDFeOwner.Gravar(prefixo + "-" + FPArqEnv + ".xml", FPDadosMsg, pasta,
                      TemAssinatura(FPDadosMsg));
  if (FPConfiguracoes.WebServices().Salvar())
    FPDFeOwner.Gravar(prefixo + "-" + FPArqEnv + "-soap.xml", FPEnvelopeSoap, pasta,
                      TemAssinatura(FPEnvelopeSoap));
}

void TDFeWebService::GravarResposta() {
  if (FPArqResp.empty()) return;
  const std::string prefixo = GerarPrefixoNomeArquivo();
  const std::string pasta = FPConfiguracoes.Arquivos().PathSalvar();
  if (FPConfiguracoes.Geral().Salvar())
    FPDFeOwner.Gravar(prefixo + "-" + FPArqResp + ".xml", FPRetWS, pasta, true);
  if (FPConfiguracoes.WebServices().Salvar())
    FPDFeOwner.Gravar(prefixo + "-" + FPArqResp + "-soap.xml", FPRetornoWS, pasta, true);
}

void TDFeWebService::RegistrarLog(const std::string& msg, bool exibir) {
  if (msg.empty()) return;
  bool tratado = false;
  FPDFeOwner.FazerLog(msg, tratado);
  // The user sees the message only when the owner's log did not handle it, the caller asked for
  // display and Visualizar is on.
  if (!tratado && exibir && FPConfiguracoes.WebServices().Visualizar())
    platform::CurrentUi().Message(msg);
}

void TDFeWebService::LancarExcecao(const std::string& msg, const std::exception* e) {
  FPDFeOwner.GerarException(msg, e);
}

void TDFeWebService::VerificarRetornoVazio() {
  if (!FPRetWS.empty()) return;
  std::string texto = "Erro ao obter resposta do webservice.";
  // When the raw reply exists but nothing was extracted from it, the raw text is added after CR LF
  // to help diagnose the failure.
  if (!FPRetornoWS.empty()) texto += "\r\n" + FPRetornoWS;
  throw EFiscDFeException(texto);
}

}  // namespace quenlo
