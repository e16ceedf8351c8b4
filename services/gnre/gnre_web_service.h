#pragma once
// TGNREWebService: base of the GNRE SOAP services. Header "gnreCabecMsg" with
// the state code and the data version, body "gnreDadosMsg"; the service
// namespace is the GNRE namespace + "/webservice/" + the operation, and the
// component's status follows each call.
#include <cstdint>
#include <string>

#include "dfe/web_service.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/gnre_conversao.h"

namespace quenlo {

class TFiscGNRE;

class TGNREWebService : public TDFeWebService {
 public:
  explicit TGNREWebService(TFiscGNRE& owner);

  std::string ClassName() const override { return "TGNREWebService"; }
  void Clear() override;

  TStatusFiscGNRE Status() const { return FPStatus; }
  TLayOutGNRE Layout() const { return FPLayout; }
  std::int32_t tempoEstimadoProc() const { return FtempoEstimadoProc; }
  void SettempoEstimadoProc(std::int32_t valor) { FtempoEstimadoProc = valor; }

 protected:
  void PrepararServico() override;
  // Asks the component's endpoint lookup for the service's layout.
  void DefinirURL() override;
  void EncerrarServico() override;
  std::string GerarUrlWsdl() override;
  std::string GerarVersaoDadosSoap() override;

  // The four services' lookup: model "GNRE", state "PE" whatever state is
  // configured, the configured environment and layout version.
  void DefinirURLGNRE(TLayOutGNRE layout, TFiscTipoAmbiente& ambiente);

  // The log lines every GNRE service starts with: environment and status.
  static std::string MensagemLogStatus(TFiscTipoAmbiente ambiente, int codigo, const std::string& descricao);

  TFiscGNRE& FiscGNRE() const { return FPFiscGNRE; }
  TConfiguracoesGNRE& ConfiguracoesGNRE() const;

  TStatusFiscGNRE FPStatus = stGNREIdle;
  TLayOutGNRE FPLayout = LayGNRERecepcao;
  std::int32_t FtempoEstimadoProc = 0;

 private:
  TFiscGNRE& FPFiscGNRE;
};

}  // namespace quenlo
