// The insurer providers the program ships. Each insurer's provider class
// adds its factory here.
#include "services/ane/fisc_ane_provider_manager.h"

namespace quenlo {

TFabricasProviderANe FabricasPadrao() { return {}; }

}  // namespace quenlo
