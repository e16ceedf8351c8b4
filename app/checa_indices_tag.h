#pragma once
// The ERP keeps a table's indexes either in index files listed per table or
// in the one compound index named after the table; its root TABRIX.INI says
// which ([GERAL] TAGCDX_NOME_TABELA, non-zero: the compound file). With the
// compound file, the tables' index-file lists are emptied so each table
// opens with its own compound index only.
#include <string_view>
#include <vector>

#include "platform/db/table.h"

namespace quenlo {

class Tdtm_DFE;

// A name without a drive ("C:\") and not a native absolute path is taken
// relative to the program's folder. Messages for an empty name and a missing
// file; the check never stops the start.
//
// With `pastaTabelas` (the folder the tables live in, as the ERP writes it),
// each table found there is then opened with the index files it will use:
// a write a killed run left half done is taken back, and an index that
// doesn't match its table (a key for a record past the count, a tag with
// more or fewer keys than records) is shown as an atypical situation naming
// the table, the index file and the tag.
void eChecaIndicesTag(const std::vector<platform::db::Table*>& tabelas, std::string_view arquivoIni,
                      std::string_view pastaTabelas = {});
void eChecaIndicesTag(Tdtm_DFE& dataModule, std::string_view arquivoIni, std::string_view pastaTabelas = {});

}  // namespace quenlo
