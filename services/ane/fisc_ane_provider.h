#pragma once
// TFiscANeProvider: base of the insurer providers of the endorsement
// component. It owns the provider's parameter records, reads the insurer's
// endpoints from the component's endpoint list and runs the two pipelines
// (send and consult): build the message, sign and validate it when so
// configured, call the insurer through a client made for the one call, and
// hand the reply to the insurer's reader. What goes wrong inside a pipeline
// becomes a coded item of the response's Erros list, so the caller always
// gets a filled response.
//
// Built in two phases: CriarProvider<TFiscANeProviderATM>(componente)
// constructs the object and then runs Inicializar(), which calls the
// insurer's DefinirPadroes.
#include <memory>
#include <string>

#include "services/ane/ane_enums.h"
#include "services/ane/ane_response.h"
#include "services/ane/fisc_ane_provider_intf.h"
#include "services/ane/fisc_ane_webservice.h"

namespace quenlo {

class TFiscANe;

// Coded events a pipeline records in the response's Erros list.
inline constexpr const char* kCodServicoNaoImplementado = "X001";
inline constexpr const char* kMsgServicoNaoImplementado = "Serviço não implementado pela Seguradora.";
inline constexpr const char* kCodChaveNaoInformada = "X126";
inline constexpr const char* kMsgChaveNaoInformada = "Chave do DFe não informada.";
inline constexpr const char* kCodXmlVazio = "X201";
inline constexpr const char* kMsgXmlVazio = "WebService retornou um XML vazio.";
inline constexpr const char* kCodErroValidacao = "X800";
inline constexpr const char* kMsgErroValidacao = "Erro de Validação: ";
inline constexpr const char* kCodErroAssinar = "X801";
inline constexpr const char* kMsgErroAssinar = "Erro ao Assinar: ";
inline constexpr const char* kCodErroConexao = "X999";
inline constexpr const char* kMsgErroConexao = "Erro de Conexão: ";
inline constexpr const char* kComponenteNaoInformado = "Componente FiscANe não informado";
inline constexpr const char* kSemSchema = "***";

class TFiscANeProvider : public IFiscANeProvider {
 public:
  // Raises the framework exception "Componente FiscANe não informado" when
  // `componente` is null. Use CriarProvider<T>.
  explicit TFiscANeProvider(TFiscANe* componente);
  ~TFiscANeProvider() override;
  TFiscANeProvider(const TFiscANeProvider&) = delete;
  TFiscANeProvider& operator=(const TFiscANeProvider&) = delete;

  // Second phase: DefinirPadroes of the insurer. Runs once.
  void Inicializar();

  bool GerarXml(const TANe& ane, std::string& xml, std::string& alertas) override;
  bool LerXML(const std::string& xml, TANe& ane, std::string& xmlTratado) override;
  // The pipelines; the outcome is in the component's response records.
  void Enviar() override;
  void Consultar() override;
  TConfigGeral& GetConfigGeral() override { return FConfigGeral; }
  TConfigWebServices& GetConfigWebServices() override { return FConfigWebServices; }
  TConfigMsgDados& GetConfigMsgDados() override { return FConfigMsgDados; }
  TConfigAssinar& GetConfigAssinar() override { return FConfigAssinar; }
  TConfigSchemas& GetConfigSchemas() override { return FConfigSchemas; }
  // "2.00" + "/" (the layout version's folder); no pipeline step uses it.
  std::string GetSchemaPath() override;

  TConfigGeral& ConfigGeral() { return FConfigGeral; }
  TConfigWebServices& ConfigWebServices() { return FConfigWebServices; }
  TConfigMsgDados& ConfigMsgDados() { return FConfigMsgDados; }
  TConfigAssinar& ConfigAssinar() { return FConfigAssinar; }
  TConfigSchemas& ConfigSchemas() { return FConfigSchemas; }
  const std::string& DefaultNameSpaceURI() const { return FDefaultNameSpaceURI; }

  // The component's records; the provider holds no response of its own.
  TANeEnviarResponse& EnviarResponse();
  TANeConsultarResponse& ConsultarResponse();
  TFiscANe& FiscANe() const { return *FFiscANe; }

  // The endpoint of the operation for the component's environment (code 2:
  // homologation, anything else: production); empty for another operation.
  std::string ObterURL(TMetodo metodo);
  // The gateway's namespace for validating the operation's message.
  void DefinirNameSpaceURI(TMetodo metodo);
  // Both operations use `nomeArquivo` as schema, and validation is on.
  void DefinirEsquema(const std::string& nomeArquivo);

 protected:
  virtual void DefinirPadroes();
  virtual void CarregarEnderecos();
  // A client for one call of the operation.
  virtual std::unique_ptr<TFiscANeWebservice> CriarCliente(TMetodo metodo) = 0;
  virtual void ValidarEsquema(TANeWebserviceResponse& response, TMetodo metodo);
  virtual void MontarEnvio(TANeWebserviceResponse& response) = 0;
  virtual void GerarDadosEnvio(TANeWebserviceResponse& response, const std::string& dados) = 0;
  virtual void AssinarEnvio(TANeWebserviceResponse& response);
  virtual void LerRetornoEnvio(TANeWebserviceResponse& response) = 0;
  virtual void MontarConsulta(TANeWebserviceResponse& response) = 0;
  virtual void GerarDadosConsulta(TANeWebserviceResponse& response,
                                  const std::string& dados) = 0;
  virtual void AssinarConsulta(TANeWebserviceResponse& response);
  virtual void LerRetornoConsulta(TANeWebserviceResponse& response) = 0;

  std::string FDefaultNameSpaceURI;

 private:
  void Assinar(TANeWebserviceResponse& response, const TDocElement& elemento);
  // One pipeline: the send for tmEnviar, the consult for tmConsultar.
  void Executar(TANeWebserviceResponse& response, TMetodo metodo);

  TConfigGeral FConfigGeral;
  TConfigWebServices FConfigWebServices;
  TConfigMsgDados FConfigMsgDados;
  TConfigAssinar FConfigAssinar;
  TConfigSchemas FConfigSchemas;
  TFiscANe* FFiscANe;
  bool FInicializado = false;
};

// Constructs a provider and runs its second phase.
template <typename T>
std::shared_ptr<T> CriarProvider(TFiscANe* componente) {
  auto provider = std::make_shared<T>(componente);
  provider->Inicializar();
  return provider;
}

}  // namespace quenlo
