#pragma once
// Operation 3: endorse the command line's CT-e with Porto Seguro through the
// insurer's web portal, then ask the portal for its protocol and store that
// as the endorsement number of the CT-e row.
#include <string>

#include "platform/ui/ui.h"

class QPlainTextEdit;

namespace quenlo {

class Tdtm_DFE;

struct TelaPortoSeguro {
  QPlainTextEdit* MemoDados = nullptr;  // "Retorno": lines are appended
  platform::FileDialogOptions* OpenDialog1 = nullptr;
  // Empty: the portal client's own endpoint.
  std::string urlPortal;
};

// The portal client's failures (credentials, login, rejected file, network)
// propagate to the caller.
void AverbaPortoSeguro(Tdtm_DFE& dtm, const TelaPortoSeguro& tela);
void ConsultaAverbaPortoSeguro(Tdtm_DFE& dtm, const TelaPortoSeguro& tela);

}  // namespace quenlo
