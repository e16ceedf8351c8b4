#pragma once
// IFiscANeProvider: what the endorsement component asks of an insurer
// provider. The component holds it through a shared reference; the provider
// lives while a reference exists.
#include <memory>
#include <string>

#include "services/ane/ane.h"
#include "services/ane/fisc_ane_provider_config.h"

namespace quenlo {

class IFiscANeProvider {
 public:
  virtual ~IFiscANeProvider() = default;

  // Builds the XML of `ane`; false (and nothing produced) when the insurer
  // has no such layout.
  virtual bool GerarXml(const TANe& ane, std::string& xml, std::string& alertas) = 0;
  // Fills `ane` from an XML text; false when the insurer cannot read it.
  virtual bool LerXML(const std::string& xml, TANe& ane, std::string& xmlTratado) = 0;
  // The send and consult pipelines: their outcome is in the component's
  // response records.
  virtual void Enviar() = 0;
  virtual void Consultar() = 0;
  virtual TConfigGeral& GetConfigGeral() = 0;
  virtual TConfigWebServices& GetConfigWebServices() = 0;
  virtual TConfigMsgDados& GetConfigMsgDados() = 0;
  virtual TConfigAssinar& GetConfigAssinar() = 0;
  virtual TConfigSchemas& GetConfigSchemas() = 0;
  virtual std::string GetSchemaPath() = 0;
};

using IFiscANeProviderRef = std::shared_ptr<IFiscANeProvider>;

}  // namespace quenlo
