#pragma once
// TFiscDFe: base of every fiscal document component (GNRE, endorsement,
// GTIN). It owns the component's configuration and its certificate and HTTP
// gateway, finds a web service's URL, version, namespace and SOAP action in
// the component's endpoint list, finds the schema file of a service, saves
// XML files, and is the one place where log lines leave the component and
// framework failures are logged and raised.
//
// Built in two phases (see dfe/criar.h): Criar<TFiscGNRE>() constructs the
// object and then Inicializar() asks the subclass for its configuration
// (CriarConfiguracoes) and namespace (GetNameSpaceURI).
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/configuracoes.h"
#include "dfe/enums.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/ini/ini_file.h"

namespace quenlo {

// Receives every log line; setting `tratado` marks a failure handled, and
// then nothing is raised.
using TFiscGravarLog = std::function<void(const std::string& logLine, bool& tratado)>;
// Replaces the transmission of a SOAP call: fills the reply and the two codes.
using TFiscDFeOnTransmit = std::function<void(
    const std::string& envelope, const std::string& url, const std::string& soapAction,
    const std::string& mimeType, std::string& retorno, int& httpResultCode,
    int& internalErrorCode)>;
// Called when a transmission failed; may ask for a retry or mark it handled.
using TFiscDFeOnTransmitError = std::function<void(
    int httpError, int internalError, const std::string& url, const std::string& dadosEnviados,
    const std::string& soapAction, bool& retentar, bool& tratado)>;
using TFiscDFeOnTransmitted =
    std::function<void(const std::string& envelope, int httpResultCode)>;

class TFiscDFe {
 public:
  TFiscDFe();
  virtual ~TFiscDFe();
  TFiscDFe(const TFiscDFe&) = delete;
  TFiscDFe& operator=(const TFiscDFe&) = delete;

  // Second phase of construction: configuration, gateway, settings copied
  // into the gateway. Runs once.
  void Inicializar();

  TConfiguracoes& Configuracoes() const { return *FPConfiguracoes; }
  TDFeSSL& SSL() const { return *FSSL; }
  // The gateway, or null while the component is being built.
  TDFeSSL* SSLSeExistir() const { return FSSL.get(); }

  // Events.
  TFiscGravarLog OnGerarLog;
  std::function<void()> OnStatusChange;
  TFiscDFeOnTransmit OnTransmit;
  TFiscDFeOnTransmitError OnTransmitError;
  TFiscDFeOnTransmitted OnTransmitted;
  // Kept by the gateway.
  const TDFeSSLAntesDeAssinar& OnAntesDeAssinar() const { return FSSL->AntesDeAssinar(); }
  void SetOnAntesDeAssinar(TDFeSSLAntesDeAssinar handler);

  // Endpoint lookup: the URL of `nomeServico` for the state and environment,
  // at the highest listed version not above `versao` (which is updated),
  // following "Usar" redirections; `servico` and `soapAction` come from the
  // sections named by the "WSDL" and "SoapAction" keys.
  void LerServicoDeParams(const std::string& modeloDFe, const std::string& uf,
                          TFiscTipoAmbiente tipoAmbiente, const std::string& nomeServico,
                          double& versao, std::string& url, std::string& servico,
                          std::string& soapAction);
  void LerServicoDeParams(const std::string& modeloDFe, const std::string& uf,
                          TFiscTipoAmbiente tipoAmbiente, const std::string& nomeServico,
                          double& versao, std::string& url);
  // The versioned key lookup inside one section.
  void LerServicoChaveDeParams(const std::string& nomeSessao, const std::string& nomeServico,
                               double& versao, std::string& url);
  void LerDeParams(const std::string& nomeSessao, const std::string& nomeServico,
                   double& versao, std::string& servico);

  // Saves an XML text as UTF-8 with one UTF-8 declaration, in `aPath` or,
  // when that is empty, in PathSalvar. `nomeArquivo` is one file name, made
  // safe with NomeArquivoSeguro: names are often built from reply or table
  // texts, which must never choose the folder. False when a failure was
  // handled.
  bool Gravar(const std::string& nomeArquivo, const std::string& conteudoXML,
              const std::string& aPath = {}, bool conteudoEhUTF8 = false);

  // Passes `msg` to OnGerarLog; `tratado` is what the handler answered.
  void FazerLog(const std::string& msg, bool& tratado);
  // Logs "ERRO: " + the text and raises EFiscDFeException with the text,
  // unless the log handler marked it handled (then it returns). The text is
  // `msg`, the inner exception's message when `msg` is empty, or both on two
  // lines.
  void GerarException(const std::string& msg, const std::exception* e = nullptr);

  // Hooks a family overrides.
  virtual void CarregarListaServicos(bool seNaoCarregado = true);
  virtual std::string ObterNomeSchema(const std::string& nomeServico);
  virtual std::string VersaoDoNomeArquivoSchema(const std::string& arquivo);
  virtual std::string FormatarVersaoSchema(double versao);
  virtual double TextoParaVersaoSchema(const std::string& texto);
  // The schema file for `nomeSchema` at `versao`, or the best lower version
  // (then `versao` changes; 0 when none fits).
  virtual std::string LocalizarArquivoSchema(const std::string& nomeSchema, double& versao);
  virtual std::string GetNomeModeloDFe();
  virtual std::string GetNameSpaceURI();
  // The system links no mail component: always raises
  // "Componente FiscMail não associado".
  virtual void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>& sMensagem = {},
                           const std::vector<std::string>& sCC = {},
                           const std::vector<std::string>& anexos = {},
                           const std::string& streamNFe = {}, const std::string& nomeArq = {},
                           const std::vector<std::string>& sReplyTo = {},
                           const std::vector<std::string>& sBCC = {});
  virtual double LerVersaoDeParams(const std::string& modeloDFe, const std::string& uf,
                                   TFiscTipoAmbiente tipoAmbiente,
                                   const std::string& nomeServico, double versaoBase);
  virtual std::string LerURLDeParams(const std::string& modeloDFe, const std::string& uf,
                                     TFiscTipoAmbiente tipoAmbiente,
                                     const std::string& nomeServico, double versaoBase);

 protected:
  virtual std::unique_ptr<TConfiguracoes> CriarConfiguracoes();

  // The parsed endpoint list (in memory), for families that read their own
  // sections from it.
  platform::IniFile FPIniParams = platform::IniFile::FromText("");
  bool FPIniParamsCarregado = false;
  std::string FPSeparadorVersaoSchema = "_v";

 private:
  void LerServicoNaSecao(const std::string& secao, const std::string& nomeServico,
                         double& versao, std::string& url, std::string& servico,
                         std::string& soapAction);

  std::unique_ptr<TDFeSSL> FSSL;
  std::vector<std::string> FListaDeSchemas;
  std::string FPathSchemas;
  std::unique_ptr<TConfiguracoes> FPConfiguracoes;
};

}  // namespace quenlo
