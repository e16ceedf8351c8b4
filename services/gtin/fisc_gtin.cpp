/*
 * The component object for the GTIN consult. It builds its configuration through the two-phase
 * Criar, creates its services on first use and reports status changes through OnStatusChange. It
 * also maps the GTIN layout to the service name, schema name and version used by the base endpoint
 * and schema lookups. Consultar runs the one consult service, WebServices().Consulta().
 */
#include "services/gtin/fisc_gtin.h"

#include "dfe/criar.h"
#include "platform/text/number.h"
#include "services/gtin/consultar_gtin.h"

namespace quenlo {

TFiscGTIN::TFiscGTIN() = default;

// Frees the services, which hold a reference to this component, while the component is still
// whole.
TFiscGTIN::~TFiscGTIN() { FWebServices.reset(); }

std::unique_ptr<TConfiguracoes> TFiscGTIN::CriarConfiguracoes() {
  return Criar<TConfiguracoesGTIN>(this);
}

TWebServicesGTIN& TFiscGTIN::WebServices() {
  // Built on the first call; later calls return the same object until the destructor runs.
  if (!FWebServices) FWebServices = std::make_unique<TWebServicesGTIN>(*this);
  return *FWebServices;
}

void TFiscGTIN::SetStatus(TStatusFiscGTIN status) {
  // Setting the same status again fires no event.
  if (status == FStatus) return;
  FStatus = status;
  if (OnStatusChange) OnStatusChange();
}

bool TFiscGTIN::Consultar(const std::string& aGTIN) {
  TGTINConsulta& consulta = WebServices().Consulta();
  consulta.SetGTIN(aGTIN);
  // False when the log handler took a failure as handled: the reply fields
  // then hold nothing to rely on.
  return consulta.Executar();
}

void TFiscGTIN::LerServicoDeParams(TLayOutGTIN layout, double& versao, std::string& url) {
  // The version starts at 1.00 and the URL empty before the base lookup fills them for the "GTIN"
  // model, state and environment.
  versao = 1.00;
  url.clear();
  const TWebServicesConf& ws = Configuracoes().WebServices();
  LerServicoDeParams(GetNomeModeloDFe(), ws.UF(), ws.Ambiente(), LayOutGTINToServico(layout),
                     versao, url);
}

std::string TFiscGTIN::LerVersaoDeParams(TLayOutGTIN layout) {
  const TWebServicesConf& ws = Configuracoes().WebServices();
  const double versao = LerVersaoDeParams(GetNomeModeloDFe(), ws.UF(), ws.Ambiente(),
                                          LayOutGTINToServico(layout), 1.00);
  // The listed version is formatted with two decimals and '.', so 1 gives "1.00".
  return platform::FormatFixed(versao, 2, '.');
}

// Never identifies a schema from the XML, whatever its content.
bool TFiscGTIN::IdentificaSchema(const std::string&) const { return false; }

std::string TFiscGTIN::GerarNomeArqSchema(TLayOutGTIN layout, double versaoServico) {
  const std::string nome = ObterNomeSchema(LayOutGTINToServico(layout));
  // When no schema name is known, the result is empty and no file is searched.
  if (nome.empty()) return {};
  return LocalizarArquivoSchema(nome, versaoServico);
}

std::string TFiscGTIN::ObterNomeSchema(const std::string& nomeServico) {
  // Example: "GTINConsulta" gives layout LayGTINConsulta, then schconsGTIN, then "consGTIN"; any
  // other name raises inside ServicoToLayOutGTIN.
  return SchemaGTINToStr(LayOutGTINToSchema(ServicoToLayOutGTIN(nomeServico)));
}

std::string TFiscGTIN::GetNameSpaceURI() { return kNameSpaceNFe; }

}  // namespace quenlo
