#pragma once
// TFiscANeProviderProprio: base of the insurers that run a web service of
// their own. Its defaults report the message builders as not implemented and
// leave the reply readers empty; it adds the text helpers the insurers share.
#include <string>

#include "dfe/xml/xml_document.h"
#include "services/ane/fisc_ane_provider.h"

namespace quenlo {

class TFiscANeProviderProprio : public TFiscANeProvider {
 public:
  using TFiscANeProvider::TFiscANeProvider;

  // A text that declares UTF-8 stays as it is; any other loses its
  // declaration and gets the UTF-8 one in front.
  static std::string ConverterParaUTF8(const std::string& xml);
  // A blank text stays as it is; otherwise CR LF and lone CR become LF, and
  // LF becomes `quebra` when that is not LF.
  static std::string TrocarQuebraDeLinha(const std::string& texto, const std::string& quebra);

 protected:
  // Both set the component's status to idle and raise the framework
  // exception "Serviço não implementado para esta seguradora.".
  void MontarEnvio(TANeWebserviceResponse& response) override;
  void MontarConsulta(TANeWebserviceResponse& response) override;
  void GerarDadosEnvio(TANeWebserviceResponse&, const std::string&) override {}
  void GerarDadosConsulta(TANeWebserviceResponse&, const std::string&) override {}
  void LerRetornoEnvio(TANeWebserviceResponse&) override {}
  void LerRetornoConsulta(TANeWebserviceResponse&) override {}
  // Each insurer reads its error and alert items here.
  virtual void LerMensagens(const TFiscXmlNode* noRetorno, TANeWebserviceResponse& response,
                            const std::string& tagLista, const std::string& tagItem);

 private:
  [[noreturn]] void NaoImplementado();
};

}  // namespace quenlo
