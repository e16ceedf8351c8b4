#pragma once
// A GNRE component for the guide-model tests: a fiscal component with the
// GNRE configuration that owns a guide list, finds the batch schemas in the
// program's schema folder and records what it is asked to print.
#include <memory>
#include <string>
#include <vector>

#include "dfe/criar.h"
#include "dfe/fisc_dfe.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/dono_guias.h"
#include "services/gnre/guias.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {

class TComponenteGNRETeste : public TFiscDFe, public TDonoGuias {
 public:
  TConfiguracoesGNRE& ConfGNRE() { return static_cast<TConfiguracoesGNRE&>(Configuracoes()); }

  std::string GetNomeModeloDFe() override { return "GNRE"; }
  std::string GetNameSpaceURI() override { return "http://www.gnre.pe.gov.br"; }

  std::string GerarNomeArqSchema(TLayOutGNRE aLayOut, double versaoServico) override {
    if (aLayOut != LayGNRERecepcao) return {};
    return SourceDir() + "/data/schemas/gnre/xsd/" +
           (versaoServico >= 2.0 ? "v2/lote_gnre_v2.00.xsd" : "v1/lote_gnre_v1.00.xsd");
  }

  bool impressora = false;
  std::vector<std::string> impressoes;  // "guia" or "pdf", in call order
  bool TemGuiaImpressora() const override { return impressora; }
  void ImprimirGuia() override { impressoes.push_back("guia"); }
  void ImprimirGuiaPDF() override { impressoes.push_back("pdf"); }
  std::string PathPDFGuiaImpressora() const override { return "/pdfs"; }

 protected:
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override {
    return Criar<TConfiguracoesGNRE>(this);
  }
};

// A component and its guide list, saving nothing unless a test asks.
struct GuiasTeste {
  std::unique_ptr<TComponenteGNRETeste> componente = Criar<TComponenteGNRETeste>();
  TGuias guias{componente.get()};

  GuiasTeste() {
    componente->ConfGNRE().Arquivos().SetSalvar(false);
    componente->ConfGNRE().Geral().SetSSLLib(libOpenSSL);
  }
  TConfiguracoesGNRE& Conf() { return componente->ConfGNRE(); }
};

}  // namespace quenlo::testing
