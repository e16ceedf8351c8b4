/*
 * Lets component and client tests swap the real insurer providers for one whose behaviour each
 * test controls. While a ProvidersDeTeste object lives, the provider manager builds a
 * TProviderTeste for each of the three insurers. A test then reaches the component's provider
 * through ProviderDe to turn on the gerar and ler switches, install send and consult callbacks,
 * and read the call counters and the settings captured at construction. The guard's destructor
 * hands the manager back its own factories.
 */
#pragma once
// A stand-in insurer provider for the component's and client's tests: it
// keeps the parameter records, counts the calls and runs what a test gives
// it for a send or a consult.
#include <functional>
#include <memory>
#include <string>

#include "services/ane/fisc_ane.h"
#include "services/ane/fisc_ane_provider_intf.h"
#include "services/ane/fisc_ane_provider_manager.h"

namespace quenlo::testing {

class TProviderTeste : public IFiscANeProvider {
 public:
  // Copies the component's general settings at construction, so a test can check what the
  // component had configured when the provider was made, whatever changes afterwards.
  explicit TProviderTeste(TFiscANe& componente, TSeguradora seguradora)
      : componente(componente) {
    const TGeralConfANe& geral = componente.Configuracoes().Geral();
    ConfigGeral.Seguradora = seguradora;
    usuarioNaCriacao = geral.Usuario();
    senhaNaCriacao = geral.Senha();
    codAtmNaCriacao = geral.CodATM();
    cnpjNaCriacao = geral.CNPJEmitente();
    xSeguradoraNaCriacao = geral.xSeguradora();
  }

  // Fails until a test sets gerar. On success the XML carries only the CNPJ: CNPJ 123 gives
  // <ane><CNPJ>123</CNPJ></ane>.
  bool GerarXml(const TANe& ane, std::string& xml, std::string& alertas) override {
    if (!gerar) return false;
    xml = "<ane><CNPJ>" + ane.CNPJ + "</CNPJ></ane>";
    alertas = "sem alertas";
    return true;
  }
  // Fails until ler is set. Then it stores the raw XML on the record and returns the same text in
  // brackets, so a test can tell the treated copy from the raw one.
  bool LerXML(const std::string& xml, TANe& ane, std::string& xmlTratado) override {
    if (!ler) return false;
    ane.xmlDFe = xml;
    xmlTratado = "[" + xml + "]";
    return true;
  }
  // Counts before running the callback, so a callback that reads envios already sees the current
  // call.
  void Enviar() override {
    ++envios;
    if (aoEnviar) aoEnviar();
  }
  void Consultar() override {
    ++consultas;
    if (aoConsultar) aoConsultar();
  }
  TConfigGeral& GetConfigGeral() override { return ConfigGeral; }
  TConfigWebServices& GetConfigWebServices() override { return ConfigWebServices; }
  TConfigMsgDados& GetConfigMsgDados() override { return ConfigMsgDados; }
  TConfigAssinar& GetConfigAssinar() override { return ConfigAssinar; }
  TConfigSchemas& GetConfigSchemas() override { return ConfigSchemas; }
  std::string GetSchemaPath() override { return "2.00/"; }

  TFiscANe& componente;
  TConfigGeral ConfigGeral;
  TConfigWebServices ConfigWebServices;
  TConfigMsgDados ConfigMsgDados;
  TConfigAssinar ConfigAssinar;
  TConfigSchemas ConfigSchemas;
  // Both switches start off, so generation and reading fail unless a test turns them on.
  bool gerar = false;
  bool ler = false;
  int envios = 0;
  int consultas = 0;
  std::function<void()> aoEnviar;
  std::function<void()> aoConsultar;
  std::string usuarioNaCriacao, senhaNaCriacao, codAtmNaCriacao, cnpjNaCriacao,
      xSeguradoraNaCriacao;
};

// Registers TProviderTeste for the three insurers while it lives.
class ProvidersDeTeste {
 public:
  ProvidersDeTeste() {
    // Each factory captures its own insurer by value, so the provider it makes records which of
    // the three it was built for.
    for (TSeguradora s : {segATM, segELT, segPortoSeguro})
      TFiscANeProviderManager::DefinirFabrica(s, [s](TFiscANe& componente) {
        return std::make_shared<TProviderTeste>(componente, s);
      });
  }
  ~ProvidersDeTeste() { TFiscANeProviderManager::RestaurarFabricas(); }
  // Copying is refused so that only one object restores the factories.
  ProvidersDeTeste(const ProvidersDeTeste&) = delete;
  ProvidersDeTeste& operator=(const ProvidersDeTeste&) = delete;
};

// The component's provider as the test provider (null when there is none).
inline TProviderTeste* ProviderDe(const TFiscANe& componente) {
  // dynamic_cast gives null both when the component has no provider and when its provider is of
  // another type.
  return dynamic_cast<TProviderTeste*>(componente.Provider().get());
}

}  // namespace quenlo::testing
