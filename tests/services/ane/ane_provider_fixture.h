#pragma once
// An endorsement component wired to fake insurer services on 127.0.0.1: the
// program folder trusts the test authority, the component signs in with the
// test company's certificate and its endpoint list points every insurer at
// the fakes (ATM and Porto Seguro over HTTPS, ELT over plain HTTP, as their
// real services run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dfe/criar.h"
#include "services/ane/fisc_ane.h"
#include "services/ane/fisc_ane_provider.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {

// Sets an environment variable for one scope.
class VariavelDeAmbiente {
 public:
  VariavelDeAmbiente(const char* nome, const std::string& valor) : nome_(nome) {
    if (const char* antigo = std::getenv(nome)) antigo_ = antigo;
    ::setenv(nome, valor.c_str(), 1);
  }
  ~VariavelDeAmbiente() {
    if (antigo_) ::setenv(nome_, antigo_->c_str(), 1);
    else ::unsetenv(nome_);
  }
  VariavelDeAmbiente(const VariavelDeAmbiente&) = delete;
  VariavelDeAmbiente& operator=(const VariavelDeAmbiente&) = delete;

 private:
  const char* nome_;
  std::optional<std::string> antigo_;
};

class AneProviderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    FakeServerOptions tls;
    tls.certificateFile = Pki().serverCertPem;
    tls.keyFile = Pki().serverKeyPem;
    tls.clientCertificate = ClientCertificateDemand::Require;
    tls.clientCaFile = Pki().caCertPem;
    seguro = std::make_unique<FakeServer>(tls);
    FakeServerOptions semTls;
    semTls.tls = false;
    aberto = std::make_unique<FakeServer>(semTls);

    ane = Criar<TFiscANe>();
    TConfiguracoesANe& c = ane->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Geral().SetSSLXmlSignLib(xsLibXml2);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSalvar(pasta / "salvos");
    c.Arquivos().SetPathSchemas(pasta / "schemas");
    c.WebServices().SetAmbienteCodigo("2");
    c.WebServices().SetParams(ListaDeEnderecos());
    c.Geral().SetUsuario("usuario.atm");
    c.Geral().SetSenha("senha123");
    c.Geral().SetCodATM("00012345");
    c.Geral().SetCNPJEmitente("11222333000181");
    ane->OnStatusChange = [this] { estados.push_back(ane->Status()); };
  }

  // Production and homologation on different paths, so a test sees which one
  // was called.
  std::string ListaDeEnderecos() const {
    return "[ATM]\nProEnviar=" + seguro->Url("/prod/atm") + "\nHomEnviar=" +
           seguro->Url("/hom/atm") + "\n\n[ELT]\nProEnviar=" + aberto->Url("/prod/elt") +
           "\nHomEnviar=" + aberto->Url("/hom/elt") + "\n\n[PortoSeguro]\nProEnviar=" +
           seguro->Url("/prod/porto") + "\nHomEnviar=" + seguro->Url("/hom/porto") + "\n";
  }

  // Selects the insurer as the configuration does; returns its provider.
  TFiscANeProvider& Selecionar(TSeguradora seguradora) {
    ane->Configuracoes().Geral().SetSeguradora(seguradora);
    auto* provider = dynamic_cast<TFiscANeProvider*>(ane->Provider().get());
    if (!provider) throw std::runtime_error("no provider selected");
    return *provider;
  }

  TANe& NovoDocumento(const std::string& xml) {
    TANe& documento = ane->Documentos().New().ANe();
    documento.xmlDFe = xml;
    documento.NomeArq = "35240511222333000181570010000001231000001234-cte.xml";
    documento.CNPJ = "11222333000181";
    return documento;
  }

  TANeEnviarResponse& Envio() { return ane->WebService().Enviar(); }
  TANeConsultarResponse& Consulta() { return ane->WebService().Consultar(); }

  static std::vector<std::string> Codigos(const TANeEventoCollection& lista) {
    std::vector<std::string> codigos;
    for (const auto& item : lista) codigos.push_back(item->Codigo);
    return codigos;
  }

  TempDir programa;
  VariavelDeAmbiente envPrograma{"QUENLO_PROGRAM_DIR", programa.Path()};
  TempDir pasta;
  std::unique_ptr<FakeServer> seguro;
  std::unique_ptr<FakeServer> aberto;
  std::unique_ptr<TFiscANe> ane;
  std::vector<TStatusFiscANe> estados;
};

}  // namespace quenlo::testing
