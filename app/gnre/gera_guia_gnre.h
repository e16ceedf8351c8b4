#pragma once
// Builds the GNRE guide of one LFGNRE row: the guide row joined to its
// customer (CLIENTES) and the company row (DADOSSIS), read through the data
// module's auxiliary and company queries, and the extra field some receiving
// states ask for with some revenue codes.
#include <optional>
#include <string>
#include <string_view>

#include "dfe/enums.h"
#include "platform/db/query.h"
#include "services/gnre/gnre.h"

namespace quenlo {

class Tdtm_DFE;
class TFiscGNRE;

// The extra field the receiving state `uf` asks for with revenue code
// `receita` in the environment's table; nullopt when it asks for none.
// Types "T" and "N" carry the access key, "D" the issue date ("YYYY-MM-DD").
std::optional<TCampoExtra> RegraCampoExtraGNRE(TFiscTipoAmbiente ambiente, std::string_view receita,
                                               std::string_view uf, std::string_view chaveAcesso,
                                               std::string_view dataEmissao);

// Opens adsq_Auxiliar on the guide row `codigoGuia` joined to its customer,
// then the company query. A failing query shows "Erro no SQL: " + message.
void BuscaGuiaGNRE(Tdtm_DFE& dtm, std::string_view codigoGuia);

// The RECIBO of the guide row; empty when there is no row or the query fails.
std::string BuscaReciboGNRE(Tdtm_DFE& dtm, std::string_view codigoGuia);

// Clears the component's guide list and adds the guide built from the rows.
void PreencheGuiaGNRE(Tdtm_DFE& dtm, TFiscGNRE& fiscGNRE, std::string_view codigoGuia);

// The guide code as bound to the CODIGO_GNR parameter: the ERP passes the
// numeric code as text; anything else is bound as NULL and matches no row.
void VinculaCodigoGuia(platform::db::Query& query, std::string_view codigoGuia);

}  // namespace quenlo
