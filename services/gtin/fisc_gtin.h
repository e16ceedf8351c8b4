#pragma once
// TFiscGTIN: asks the tax authority's GTIN catalogue whether a barcode is
// registered and what product data it carries (description, NCM, CEST, GTIN
// type, status).
//
//   auto gtin = Criar<TFiscGTIN>();
//   gtin->Consultar("7891234567895");
//   gtin->WebServices().Consulta().xProd();
//
// Every state's endpoints redirect to the SVRS service (list
// "FiscGTINServicos"). The service's schema name is "consGTIN", so the
// endpoint lookup needs at least one .xsd file in the schemas folder.
#include <memory>
#include <string>

#include "dfe/fisc_dfe.h"
#include "services/gtin/configuracoes_gtin.h"
#include "services/gtin/fisc_gtin_conversao.h"
#include "services/gtin/gtin_web_services.h"

namespace quenlo {

class TFiscGTIN : public TFiscDFe {
 public:
  TFiscGTIN();
  ~TFiscGTIN() override;

  TConfiguracoesGTIN& Configuracoes() const {
    return static_cast<TConfiguracoesGTIN&>(TFiscDFe::Configuracoes());
  }
  // Created on first use, once the component is complete.
  TWebServicesGTIN& WebServices();

  TStatusFiscGTIN Status() const { return FStatus; }
  // Stores a different status and fires OnStatusChange.
  void SetStatus(TStatusFiscGTIN status);

  // Consults `aGTIN` (its digits alone); the reply fields stay on
  // WebServices().Consulta(). Failures of the call raise, or return false
  // when OnGerarLog marked them handled.
  bool Consultar(const std::string& aGTIN);

  using TFiscDFe::LerServicoDeParams;
  using TFiscDFe::LerVersaoDeParams;
  // Version and URL of the layout's service for the configured state and
  // environment (version starts at 1.00).
  void LerServicoDeParams(TLayOutGTIN layout, double& versao, std::string& url);
  // The listed version of the layout's service, "0.00" with ".".
  std::string LerVersaoDeParams(TLayOutGTIN layout);
  bool IdentificaSchema(const std::string& xml) const;
  // The schema file of the layout's schema at that version ("" when none).
  std::string GerarNomeArqSchema(TLayOutGTIN layout, double versaoServico);

  std::string ObterNomeSchema(const std::string& nomeServico) override;
  std::string GetNomeModeloDFe() override { return "GTIN"; }
  std::string GetNameSpaceURI() override;

 protected:
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

 private:
  TStatusFiscGTIN FStatus = stGTINIdle;
  std::unique_ptr<TWebServicesGTIN> FWebServices;
};

}  // namespace quenlo
