#pragma once
// TFiscANeWebservice: the client of one endorsement call. An insurer
// provider creates one for a send or a consult, uses it once and frees it.
// It builds the request body, transmits it through the HTTP transport of the
// component's gateway (not taking the gateway's send lock), optionally saves
// the exchanged texts, raises on transport failures and SOAP faults, and
// returns the part of the reply the provider asked for.
//
// Three variants differ in the body: TFiscANeWebserviceSoap11 (SOAP 1.1
// envelope), TFiscANeWebserviceNoSoap (the message as UTF-8 with a SOAPAction
// header) and TFiscANeWebserviceRest (the message as Windows-1252, no SOAP
// action). Insurer clients derive from them and override Enviar/Consultar.
#include <exception>
#include <string>
#include <vector>

#include "services/ane/ane_enums.h"

namespace quenlo {

class TFiscANe;
class TConfiguracoesANe;
class TDFeSSLHttpClass;
class TDFeHeaderList;
class TFiscXmlDocument;

class TFiscANeWebservice {
 public:
  TFiscANeWebservice(TFiscANe& owner, std::string method, std::string url, TMetodo metodo);
  virtual ~TFiscANeWebservice();
  TFiscANeWebservice(const TFiscANeWebservice&) = delete;
  TFiscANeWebservice& operator=(const TFiscANeWebservice&) = delete;

  // The insurer's call. The base raises "Serviço não implementado para esta
  // seguradora.".
  virtual std::string Enviar(const std::string& aCabecalho, const std::string& aMSG);
  virtual std::string Consultar(const std::string& aCabecalho, const std::string& aMSG);

  // The fixed sequence: build the body, save the request, check the
  // certificate, transmit, save the reply, read codigo_html, extract the
  // element at `caminho` and save it. Returns the extracted text or raises.
  // `namespaces` are whole attribute texts (xmlns:urn="urn:x") for the
  // envelope's start tag.
  std::string ExecutarRequisicao(const std::string& soapAction, const std::string& message,
                                 const std::string& soapHeader,
                                 const std::vector<std::string>& caminho,
                                 const std::vector<std::string>& namespaces = {});
  // The same with an empty SOAP header.
  std::string ExecutarSemCabecalho(const std::string& soapAction, const std::string& message,
                                   const std::vector<std::string>& caminho,
                                   const std::vector<std::string>& namespaces = {});
  // The unescaped element codigo_html of a reply, or "".
  static std::string ExtrairHtml(const std::string& reply);

  const std::string& Prefixo() const { return FPrefixo; }
  void SetPrefixo(const std::string& valor) { FPrefixo = valor; }
  // Folder of the saved files; empty means the component's save folder.
  const std::string& Path() const { return FPath; }
  void SetPath(const std::string& valor) { FPath = valor; }
  const std::string& HtmlRetorno() const { return FHtmlRetorno; }
  TDFeSSLHttpClass* HttpClient() const { return FHttpClient; }
  const std::string& Method() const { return FMethod; }
  const std::string& URL() const { return FURL; }
  const std::string& MimeType() const { return FMimeType; }
  // The request body as it goes on the wire.
  const std::string& Envio() const { return FEnvio; }
  // The raw reply body.
  const std::string& Retorno() const { return FRetorno; }
  // Scheme and host of URL with one trailing "/" ("" for an empty URL).
  std::string BaseURL() const;

 protected:
  // Passes a non-empty message to the component's log; when not handled and
  // `exibir` is set and WebServices' Visualizar is on, shows it.
  virtual void RegistrarLog(const std::string& msg, bool exibir = false);
  virtual void GerarExcecao(const std::string& msg, const std::exception* causa = nullptr);
  // Inner text of the first Body element, or the whole text without one.
  virtual std::string ExtrairCorpo(const std::string& texto);
  virtual std::string GerarPrefixo();
  virtual void SalvarRequisicao(const std::string& envelope, const std::string& message);
  virtual void SalvarRespostaEnvelope(const std::string& reply);
  virtual void SalvarRespostaDados(const std::string& dados);
  virtual void DefinirCabecalhos(TDFeHeaderList& headers);
  virtual std::string MontarRequisicao(const std::string& message, const std::string& soapAction,
                                       const std::string& soapHeader,
                                       const std::vector<std::string>& namespaces) = 0;
  virtual std::string ExtrairResposta(const std::string& reply,
                                      const std::vector<std::string>& caminho);
  virtual std::string ExtrairConteudo(const std::string& reply);
  // Raises the SOAP fault the document holds, if any.
  virtual void LevantarFalha(const TFiscXmlDocument& documento);
  virtual void VerificarCertificado();
  virtual void Transmitir(const std::string& soapAction);
  virtual void EnviarHttp(int& httpStatus, int& internalError);
  virtual void PrepararHttp();
  virtual void VerificarRespostaDeErro();

  // Takes the gateway's transport as HttpClient and clears it.
  void TomarHttpClient();
  // The request body's bytes: Envio as it stands (UTF-8), or in the system
  // code page for the REST variant.
  virtual std::string CorpoParaEnvio() const;

  std::string FPFaultNode = "Fault";
  std::string FPFaultCodeNode = "faultcode";
  std::string FPFaultMsgNode = "faultstring";
  TConfiguracoesANe* FPConfiguracoes;
  TFiscANe* FPDFeOwner;
  std::string FMimeType;
  std::string FEnvio;
  std::string FRetorno;
  bool FUseOuterXml = true;
  std::string FPArqEnv;
  std::string FPArqResp;
  std::string FPMsgOrig;  // the message saved as the request file

 private:
  void Salvar(const std::string& nome, const std::string& texto);

  std::string FPrefixo;
  std::string FPath;
  std::string FHtmlRetorno;
  TDFeSSLHttpClass* FHttpClient = nullptr;
  std::string FMethod;
  std::string FURL;
};

class TFiscANeWebserviceSoap11 : public TFiscANeWebservice {
 public:
  TFiscANeWebserviceSoap11(TFiscANe& owner, std::string method, std::string url, TMetodo metodo,
                           std::string mimeType);

 protected:
  std::string MontarRequisicao(const std::string& message, const std::string& soapAction,
                               const std::string& soapHeader,
                               const std::vector<std::string>& namespaces) override;
};

class TFiscANeWebserviceNoSoap : public TFiscANeWebservice {
 public:
  TFiscANeWebserviceNoSoap(TFiscANe& owner, std::string method, std::string url,
                           TMetodo metodo, std::string mimeType);

 protected:
  // The reply has no envelope: returned unchanged.
  std::string ExtrairCorpo(const std::string& texto) override;
  std::string MontarRequisicao(const std::string& message, const std::string& soapAction,
                               const std::string& soapHeader,
                               const std::vector<std::string>& namespaces) override;
};

class TFiscANeWebserviceRest : public TFiscANeWebserviceNoSoap {
 public:
  TFiscANeWebserviceRest(TFiscANe& owner, std::string method, std::string url, TMetodo metodo,
                         std::string mimeType);

 protected:
  std::string CorpoParaEnvio() const override;
  std::string MontarRequisicao(const std::string& message, const std::string& soapAction,
                               const std::string& soapHeader,
                               const std::vector<std::string>& namespaces) override;
};

}  // namespace quenlo
