#include "app/gtin/grava_gtin.h"

#include "app/rest/ciot_gravacao_campo.h"
#include "platform/db/table.h"
#include "services/gtin/gtin_consulta.h"

namespace quenlo {

void GravaGTIN(platform::db::Table& adst_GTIN, const TGTINConsulta& consulta, const std::string& chave,
               platform::DateTime agora) {
  namespace db = platform::db;
  if (!adst_GTIN.Active()) adst_GTIN.Open();
  try {
    // The key is sought as the column keeps it: a key wider than the column
    // is stored cut, and sought whole it would be appended again on every run.
    db::Field& coluna = adst_GTIN.FieldByName("GTIN");
    const std::string chaveGravada =
        coluna.DataType() == 'C' && coluna.Size() > 0 ? PrimeirosCaracteres(chave, static_cast<std::size_t>(coluna.Size()))
                                                      : chave;
    if (adst_GTIN.Locate("GTIN", {db::FieldValue::FromText(chaveGravada)}))
      adst_GTIN.Edit();
    else
      adst_GTIN.Append();
    adst_GTIN.FieldByName("GTIN").SetAsString(chaveGravada);
    adst_GTIN.FieldByName("DESCRICAO").SetAsString(consulta.xProd());
    adst_GTIN.FieldByName("NCM").SetAsString(consulta.NCM());
    adst_GTIN.FieldByName("DT_CONSULT").SetAsDateTime(agora);
    adst_GTIN.FieldByName("CEST").SetAsString(consulta.CEST());
    adst_GTIN.FieldByName("STATUS").SetAsString(std::to_string(consulta.cStat()));
    adst_GTIN.FieldByName("TIPO_GTIN").SetAsString(std::to_string(consulta.tpGTIN()));
    adst_GTIN.FieldByName("OBSERVACAO").SetAsString(consulta.xMotivo());
    adst_GTIN.Post();
  } catch (...) {
    // A row that could not be written is dropped with the table, not left
    // half-edited for the next store.
    adst_GTIN.Close();
    throw;
  }
  adst_GTIN.Close();
}

}  // namespace quenlo
