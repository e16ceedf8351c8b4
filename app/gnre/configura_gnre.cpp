/*
 * Gives the GNRE component fixed file options and points its schema, GNRE and save folders at
 * native paths built from the ERP's folder.
 */
#include "app/gnre/configura_gnre.h"

#include "app/gnre/operacao_gnre.h"
#include "platform/path/path.h"
#include "services/gnre/arquivos_conf_gnre.h"

namespace quenlo {

void ConfiguraArquivosGNRE(TArquivosConfGNRE& arquivos, const std::string& sPathGNRE, platform::DateTime agora) {
  arquivos.SetSalvar(true);
  arquivos.SetSepararPorMes(true);
  arquivos.SetAdicionarLiteral(false);
  arquivos.SetEmissaoPathGNRE(true);
  arquivos.SetSepararPorCNPJ(false);
  arquivos.SetSepararPorModelo(false);
  arquivos.SetPathSchemas(platform::JoinPath(platform::ProgramDrive(), "KP/Schemas/GNRe"));
  arquivos.SetPathGNRE(PastaNativaGNRE(sPathGNRE));
  // This must follow SetPathGNRE, because the save folder is derived from the GNRE folder set just
  // before.
  arquivos.SetPathSalvar(arquivos.GetPathGNRE(agora));
}

}  // namespace quenlo
