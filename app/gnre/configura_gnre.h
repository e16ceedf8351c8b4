#pragma once
// The file settings Configura gives the GNRE component before every run:
// guides and exchange files under the company's GNRE folder, in month
// folders, a returned guide in the folder of its due-date month.
#include <string>

#include "platform/text/datetime.h"

namespace quenlo {

class TArquivosConfGNRE;

// `sPathGNRE` is the ERP's folder text; `agora` dates the save folder
// (PathSalvar: the GNRE folder's month folder of `agora`, created).
void ConfiguraArquivosGNRE(TArquivosConfGNRE& arquivos, const std::string& sPathGNRE, platform::DateTime agora);

}  // namespace quenlo
