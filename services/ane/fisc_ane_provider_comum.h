#pragma once
// Steps every insurer provider shares.
#include <memory>
#include <string>

#include "services/ane/fisc_ane_provider.h"

namespace quenlo {

// The schema settings every insurer starts from: "ANe.xsd" to send, no
// consult schema ("***"), validation off.
void DefinirPadroesSeguradora(TConfigSchemas& schemas);

// The endpoint of the operation, or the framework exception "Não informado a
// URL de Homologação/Produção, favor entrar em contato com a Seguradora."
// for the provider's environment.
std::string UrlObrigatoria(TFiscANeProvider& provider, TMetodo metodo);

}  // namespace quenlo
