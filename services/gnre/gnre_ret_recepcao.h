#pragma once
// TGNRERetRecepcao: waits for and reads the result of a sent batch
// ("GnreResultadoLote"), retrying while the batch is being processed, and
// saves the returned guides (XML, batch PDF or layout-1 text).
#include <cstdint>
#include <string>

#include "platform/text/datetime.h"
#include "services/gnre/gnre_consulta_lote.h"

namespace quenlo {

// The longest first wait a reply's estimated processing time (in ms) may ask
// for; the configured wait (AguardarConsultaRet) is not bounded by it.
inline constexpr std::int64_t kEsperaMaximaTempoEstimadoMs = 60'000;

class TGNRERetRecepcao : public TGNREConsultaLote {
 public:
  using TGNREConsultaLote::TGNREConsultaLote;

  std::string ClassName() const override { return "TGNRERetRecepcao"; }
  // Waits (the larger of AguardarConsultaRet and the reply's estimate, the
  // estimate capped at kEsperaMaximaTempoEstimadoMs), then asks until the batch is no longer being processed (at most
  // Tentativas + 1 calls); true when the batch was processed (402) and at
  // least one returned guide was handled.
  bool Executar() override;

  bool IncluirPDFGuias = false;

  bool SalvarXML(const std::string& AGuia, const std::string& ANumero, int Item,
                 const std::string& aIE, const std::string& aCNPJ, platform::DateTime aData);
  bool SalvarPDF(const std::string& AGuia, const std::string& ANumero, const std::string& aIE,
                 const std::string& aCNPJ, platform::DateTime aData);
  bool SalvarTXT(const std::string& AResultado, int Item);

 protected:
  bool PedePDFGuias() const override { return IncluirPDFGuias; }
  bool TratarResposta() override;
  void EncerrarServico() override {}

 private:
  bool SalvarGuias();
};

}  // namespace quenlo
