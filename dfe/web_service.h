#pragma once
// TDFeWebService: base of the SOAP services of the fiscal components.
// Executar performs one request/response exchange through a fixed sequence
// of overridable steps: URL, namespace and SOAP action; message data; SOAP
// 1.2 envelope; saved request; transmission (application hook or the
// gateway) with retries the application decides; reply handling; log and
// saved reply.
//
// Built in two phases (see dfe/criar.h): Criar<TMyService>(owner) runs the
// subclass's Clear once the object is complete.
#include <exception>
#include <string>

#include "dfe/configuracoes.h"
#include "dfe/xml/gerador_opcoes.h"

namespace quenlo {

class TFiscDFe;

// Socket time-out code of a transmission: always raised as
// EFiscDFeExceptionTimeOut.
inline constexpr int kCodigoTimeOutSocket = 10060;

class TDFeWebService {
 public:
  explicit TDFeWebService(TFiscDFe& owner);
  virtual ~TDFeWebService() = default;
  TDFeWebService(const TDFeWebService&) = delete;
  TDFeWebService& operator=(const TDFeWebService&) = delete;

  // Second phase of construction: runs Clear (the subclass's). Runs once.
  void Inicializar();

  // The run-time class name used in the messages; each service returns its
  // own.
  virtual std::string ClassName() const { return "TDFeWebService"; }

  // The only entry point: what TratarResposta returned, or false after a
  // failure that the log handler marked handled.
  virtual bool Executar();
  virtual void Clear();

  const std::string& SoapVersion() const { return FPSoapVersion; }
  const std::string& SoapEnvelopeAtributtes() const { return FPSoapEnvelopeAtributtes; }
  const std::string& HeaderElement() const { return FPHeaderElement; }
  const std::string& BodyElement() const { return FPBodyElement; }
  const std::string& CabMsg() const { return FPCabMsg; }
  const std::string& DadosMsg() const { return FPDadosMsg; }
  const std::string& EnvelopeSoap() const { return FPEnvelopeSoap; }
  const std::string& RetornoWS() const { return FPRetornoWS; }
  const std::string& RetWS() const { return FPRetWS; }
  const std::string& Msg() const { return FPMsg; }
  const std::string& URL() const { return FPURL; }
  const std::string& VersaoServico() const { return FPVersaoServico; }
  const std::string& ArqEnv() const { return FPArqEnv; }
  const std::string& ArqResp() const { return FPArqResp; }
  const std::string& Servico() const { return FPServico; }
  const std::string& SoapAction() const { return FPSoapAction; }
  const std::string& MimeType() const { return FPMimeType; }
  const std::string& AuthorizationHeader() const { return FPAuthorizationHeader; }
  bool ValidateReturnCode() const { return FPValidateReturnCode; }

 protected:
  // Overridable steps, in the order of the framework's slots.
  // Passes `msg` to the owner's log; shows it when `exibir`, unhandled and
  // Visualizar is on.
  virtual void RegistrarLog(const std::string& msg, bool exibir = false);
  // The owner's GerarException: logs "ERRO: " + text, raises unless handled.
  virtual void LancarExcecao(const std::string& msg, const std::exception* e = nullptr);
  virtual void PrepararServico();
  virtual void DefinirServicoEAction();
  virtual void DefinirURL();
  virtual void DefinirDadosMsg();
  virtual void MontarEnvelopeSoap();
  virtual void GravarEnvio();
  virtual void TransmitirEnvelope();
  virtual bool TratarResposta();
  virtual void GravarResposta();
  virtual void EncerrarServico();
  // Raises when RetWS is empty ("Erro ao obter resposta do webservice.").
  virtual void VerificarRetornoVazio();
  virtual std::string GerarUrlWsdl();
  // DadosMsg := the gateway's signature of `conteudoXML`.
  virtual void AssinarDadosMsg(const std::string& conteudoXML, const std::string& docElement,
                               const std::string& infElement, const std::string& msgErro = {},
                               const std::string& signatureNode = {},
                               const std::string& selectionNamespaces = {},
                               const std::string& idSignature = {});
  virtual std::string GerarMensagemLog();
  virtual std::string GerarMensagemErro(const std::exception& e);
  virtual std::string MontarCabecalhoSoap();
  virtual std::string GerarVersaoDadosSoap();
  virtual std::string GerarCodigoUFSoap();
  // Current local time as "yyyymmddhhnnss".
  virtual std::string GerarPrefixoNomeArquivo();

  // The general settings a service's XML writer follows: alert format,
  // accent and blank stripping, indentation and the line-break text.
  void CopiarOpcoesGerador(TGeradorOpcoes& opcoes) const;

  std::string FPSoapVersion;
  std::string FPSoapEnvelopeAtributtes;
  std::string FPHeaderElement;
  std::string FPBodyElement;
  std::string FPCabMsg;
  std::string FPDadosMsg;
  std::string FPEnvelopeSoap;
  std::string FPRetornoWS;
  std::string FPRetWS;
  std::string FPMsg;
  std::string FPURL;
  std::string FPVersaoServico;
  TConfiguracoes& FPConfiguracoes;
  TFiscDFe& FPDFeOwner;
  std::string FPArqEnv;
  std::string FPArqResp;
  std::string FPServico;
  std::string FPSoapAction;
  std::string FPMimeType;
  std::string FPAuthorizationHeader;
  bool FPValidateReturnCode = true;

 private:
  bool FInicializado = false;
};

}  // namespace quenlo
