#pragma once
// TGNRERetRecepcao: waits for and reads the result of a sent batch
// ("GnreResultadoLote"), retrying while the batch is being processed, and
// saves the returned guides (XML, batch PDF or layout-1 text).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/datetime.h"
#include "services/gnre/gnre_web_service.h"
#include "services/gnre/result_lote_gnre.h"

namespace quenlo {

class TGuias;

// The longest first wait a reply's estimated processing time (in ms) may ask
// for; the configured wait (AguardarConsultaRet) is not bounded by it.
inline constexpr std::int64_t kEsperaMaximaTempoEstimadoMs = 60'000;

class TGNRERetRecepcao : public TGNREWebService {
 public:
  TGNRERetRecepcao(TFiscGNRE& owner, TGuias& guias);

  std::string ClassName() const override { return "TGNRERetRecepcao"; }
  void Clear() override;
  // Waits (the larger of AguardarConsultaRet and the reply's estimate, the
  // estimate capped at kEsperaMaximaTempoEstimadoMs), then asks until the batch is no longer being processed (at most
  // Tentativas + 1 calls); true when the batch was processed (402) and at
  // least one returned guide was handled.
  bool Executar() override;

  TFiscTipoAmbiente Ambiente = taProducao;
  std::string numeroRecibo;
  bool IncluirPDFGuias = false;
  int codigo = 0;
  std::string resultado;
  std::string descricao;
  std::string protocolo;  // no GNRE reply fills it
  int cUF() const { return FcUF; }
  TTResultLote_GNRE& GNRERetorno() const { return *FGNRERetorno; }

  bool SalvarXML(const std::string& AGuia, const std::string& ANumero, int Item,
                 const std::string& aIE, const std::string& aCNPJ, platform::DateTime aData);
  bool SalvarPDF(const std::string& AGuia, const std::string& ANumero, const std::string& aIE,
                 const std::string& aCNPJ, platform::DateTime aData);
  bool SalvarTXT(const std::string& AResultado, int Item);

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  void EncerrarServico() override {}
  std::string GerarMensagemLog() override;
  std::string GerarPrefixoNomeArquivo() override { return numeroRecibo; }

 private:
  bool SalvarGuias();

  TGuias& FGuias;
  int FcUF = 0;
  std::unique_ptr<TTResultLote_GNRE> FGNRERetorno;
};

}  // namespace quenlo
