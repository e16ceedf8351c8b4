// The demo services program, started as a child process, answering the
// program's own service components over real HTTPS with the company's client
// certificate: what it answers must be what our parsers accept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "platform/clock/clock.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/guias.h"
#include "services/gnre/web_services.h"
#include "services/gtin/fisc_gtin.h"
#include "services/gtin/gtin_web_services.h"
#include "services/gtin/gtin_consulta.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/services/gnre/guia_exemplo.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"

namespace quenlo::testing {
namespace {

class Sono : public platform::Sleeper {
 public:
  void SleepMs(std::int64_t) override {}
};

class ProgramaDemo {
 public:
  explicit ProgramaDemo(const std::string& pasta) : pronto_(pasta + "/ready") {
    std::filesystem::create_directories(pasta + "/pki");
    std::filesystem::copy_file(Pki().caCertPem, pasta + "/pki/ca.pem");
    std::filesystem::copy_file(Pki().serverCertPem, pasta + "/pki/server.pem");
    std::filesystem::copy_file(Pki().serverKeyPem, pasta + "/pki/server-key.pem");
    const std::string pki = pasta + "/pki";
    pid_ = fork();
    if (pid_ == 0) {
      execl(QUENLO_DEMO_SERVICES_BIN, QUENLO_DEMO_SERVICES_BIN, "--pki", pki.c_str(), "--ready-file",
            pronto_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(pronto_) && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string texto = ReadFileBytes(pronto_);
    const auto https = texto.find("https=");
    const auto http = texto.find("\nhttp=");
    if (https == std::string::npos || http == std::string::npos)
      throw std::runtime_error("demo services not ready: " + texto);
    https_ = texto.substr(https + 6, texto.find('\n', https) - https - 6);
    http_ = texto.substr(http + 6, texto.find('\n', http + 1) - http - 6);
  }
  ~ProgramaDemo() {
    if (pid_ > 0) Parar();
  }

  // SIGTERM; the exit status, or -1 when it did not end within a second.
  int Parar() {
    kill(pid_, SIGTERM);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int estado = 0;
    while (std::chrono::steady_clock::now() < limite) {
      if (waitpid(pid_, &estado, WNOHANG) == pid_) {
        pid_ = 0;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &estado, 0);
    pid_ = 0;
    return -1;
  }

  const std::string& Https() const { return https_; }
  const std::string& Http() const { return http_; }

 private:
  std::string pronto_;
  pid_t pid_ = 0;
  std::string https_, http_;
};

class DemoServicesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { demo_ = new ProgramaDemo(pastaDemo_->Path()); }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }

  void SetUp() override {
    WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    ::setenv("QUENLO_PROGRAM_DIR", programa.Path().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("QUENLO_PROGRAM_DIR"); }

  std::string ListaGnre() const {
    std::string lista;
    for (const char* secao : {"GNRE_PE_P", "GNRE_PE_H"}) {
      lista += std::string("[") + secao + "]\n";
      for (const char* versao : {"1.00", "2.00"}) {
        lista += std::string("GnreRecepcao_") + versao + "=" + demo_->Https() +
                 std::string(demo::kCaminhoGnreRecepcao) + "\n";
        lista += std::string("GnreRetRecepcao_") + versao + "=" + demo_->Https() +
                 std::string(demo::kCaminhoGnreResultado) + "\n";
        lista += std::string("GnreConsultaConfigUF_") + versao + "=" + demo_->Https() +
                 std::string(demo::kCaminhoGnreConfigUF) + "\n";
      }
    }
    return lista;
  }

  std::unique_ptr<TFiscGNRE> Gnre() {
    auto gnre = Criar<TFiscGNRE>();
    TConfiguracoesGNRE& c = gnre->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Geral().SetVersaoDF(ve200);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSalvar(pasta / "salvos");
    c.Arquivos().SetPathSchemas(SourceDir() + "/data/schemas/gnre");
    c.Arquivos().SetPathGNRE(pasta / "gnre");
    c.WebServices().SetUF("SP");
    c.WebServices().SetAmbiente(taHomologacao);
    c.WebServices().SetParams(ListaGnre());
    c.WebServices().SetTentativas(0);
    gnre->SSL().SetSleeper(&sono);
    return gnre;
  }

  static inline TempDir* pastaDemo_ = new TempDir;
  static inline ProgramaDemo* demo_ = nullptr;
  TempDir programa;
  TempDir pasta;
  Sono sono;
};

TEST_F(DemoServicesTest, GnreBatchIsProcessedWithBarCodeAndControlNumber) {
  auto gnre = Gnre();
  PreencherGuiaExemplo(gnre->Guias().Add()->GNRE());
  ASSERT_TRUE(gnre->Enviar());

  TGNRERetRecepcao& ret = gnre->WebServices().Retorno();
  EXPECT_EQ(ret.codigo, demo::kGnreCodigoLoteProcessado);
  const std::string recibo = ret.numeroRecibo;
  ASSERT_EQ(recibo.size(), 10u);
  ASSERT_EQ(ret.GNRERetorno().resGuia.Count(), 1);
  const auto& guia = ret.GNRERetorno().resGuia[0];
  EXPECT_EQ(guia.SituacaoGuia, "0");
  EXPECT_EQ(guia.NumeroControle, recibo + "000100");
  EXPECT_EQ(guia.CodigoBarras.size(), 44u);
  EXPECT_EQ(guia.RepresentacaoNumerica.size(), 48u);
  // The digitable line is the bar code in four blocks of eleven, each with its digit.
  for (int bloco = 0; bloco < 4; ++bloco)
    EXPECT_EQ(guia.RepresentacaoNumerica.substr(bloco * 12, 11), guia.CodigoBarras.substr(bloco * 11, 11));
  EXPECT_EQ(guia.qrcodePayload.rfind(std::string(demo::kGnrePrefixoQrCode) + guia.NumeroControle, 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(guia.NomeArq));

  // The same batch gets the same receipt again.
  auto outro = Gnre();
  PreencherGuiaExemplo(outro->Guias().Add()->GNRE());
  ASSERT_TRUE(outro->Enviar());
  EXPECT_EQ(outro->WebServices().Retorno().numeroRecibo, recibo);
}

TEST_F(DemoServicesTest, GnreGuideWithTheRejectionAmountIsRejected) {
  auto gnre = Gnre();
  TGNRE& g = gnre->Guias().Add()->GNRE();
  PreencherGuiaExemplo(g);
  g.c06_valorPrincipal = Reais(666.66);
  try {
    gnre->Enviar();
    ADD_FAILURE() << "a rejected guide must fail the send";
  } catch (const EFiscDFeException& e) {
    EXPECT_NE(std::string(e.what()).find(std::string(demo::kGnreMotivoRejeicao)), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(gnre->WebServices().Retorno().codigo, demo::kGnreCodigoLoteComPendencia);
}

TEST_F(DemoServicesTest, GtinConsultKnowsTheCatalogue) {
  auto gtin = Criar<TFiscGTIN>();
  WriteFileBytes(pasta / "schemas/consGTIN_v1.00.xsd", "<xs:schema/>");
  WriteFileBytes(programa / "FiscGTINServicos.ini",
                 "[GTIN_RS_H]\nGTINConsulta_1.00=" + demo_->Https() +
                     std::string(demo::kCaminhoGtinConsulta) + "\n");
  TConfiguracoesGTIN& c = gtin->Configuracoes();
  c.Geral().SetSSLCryptLib(cryWinCrypt);
  c.Geral().SetSSLHttpLib(httpWinHttp);
  c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
  c.Certificados().SetSenha(kPfxPassword);
  c.Arquivos().SetPathSchemas(pasta / "schemas");
  c.Geral().SetSalvar(false);
  c.WebServices().SetUF("RS");

  for (const auto& produto : demo::kProdutosDemo) {
    SCOPED_TRACE(std::string(produto.gtin));
    ASSERT_TRUE(gtin->Consultar(std::string(produto.gtin)));
    const TGTINConsulta& r = gtin->WebServices().Consulta();
    EXPECT_EQ(r.cStat(), 9490);
    EXPECT_EQ(r.xProd(), produto.descricao);
    EXPECT_EQ(r.NCM(), produto.ncm);
    EXPECT_EQ(r.CEST(), produto.cest);
  }
  gtin->Consultar(std::string(demo::kGtinDesconhecido));
  EXPECT_EQ(gtin->WebServices().Consulta().cStat(), 9494);
  EXPECT_EQ(gtin->WebServices().Consulta().xProd(), "");
}

// Last: stops the shared program and checks it ends cleanly and quickly.
TEST_F(DemoServicesTest, ZzStopsWithinASecondOnSigterm) {
  EXPECT_EQ(demo_->Parar(), 0);
}

}  // namespace
}  // namespace quenlo::testing
