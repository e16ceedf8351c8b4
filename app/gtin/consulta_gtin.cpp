#include "app/gtin/consulta_gtin.h"

#include <QPlainTextEdit>
#include <QString>

#include "app/dtm_dfe.h"
#include "app/gtin/grava_gtin.h"
#include "services/gtin/fisc_gtin.h"

namespace quenlo {
namespace {

// Lines.Add: the line goes after the last one, which gets its break first.
void AdicionaLinha(std::string& texto, const std::string& linha) {
  if (!texto.empty() && texto.back() != '\n') texto += '\n';
  texto += linha;
  texto += '\n';
}

}  // namespace

void ConsultaGTIN(TFiscGTIN& FiscGTIN1, Tdtm_DFE& dtm, QPlainTextEdit& MemoDados, const std::string& sOperacao_Doc_no) {
  // False means a failure the log event marked handled: the reply fields
  // are those of an earlier consult, so nothing is listed or stored.
  if (!FiscGTIN1.Consultar(sOperacao_Doc_no)) return;

  const TGTINConsulta& r = FiscGTIN1.WebServices().Consulta();
  std::string texto = MemoDados.toPlainText().toStdString();
  for (const std::string& linha :
       {std::string(), std::string("Consulta GTIN"), "GTIN Consultado: " + sOperacao_Doc_no,
        std::string("--- Retorno ---"), "Retorno..: " + r.dhResp().Format(kFormatoDataHoraRetornoGtin),
        "Status...: " + std::to_string(r.cStat()), "Motivo...: " + r.xMotivo(),
        "Tipo GTIN: " + std::to_string(r.tpGTIN()), "Produto..: " + r.xProd(), "NCM......: " + r.NCM(),
        "CEST.....: " + r.CEST()})
    AdicionaLinha(texto, linha);
  MemoDados.setPlainText(QString::fromStdString(texto));

  GravaGTIN(dtm.adst_GTIN, r, sOperacao_Doc_no, dtm.Relogio().Now());
}

}  // namespace quenlo
