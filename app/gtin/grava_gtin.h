#pragma once
// Stores the reply of a GTIN consult in the ERP's GTIN table (SGTIN), one row
// per GTIN: the row of the key is updated when it exists, else appended. The
// table is opened when closed and closed again afterwards.
#include <string>

#include "platform/text/datetime.h"

namespace quenlo {

namespace platform::db {
class Table;
}
class TGTINConsulta;

// GravaGTIN (key: the command-line GTIN) and the batch window's store (key:
// the product's barcode). `agora` goes to DT_CONSULT.
void GravaGTIN(platform::db::Table& adst_GTIN, const TGTINConsulta& consulta, const std::string& chave,
               platform::DateTime agora);

}  // namespace quenlo
