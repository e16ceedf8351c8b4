#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <vector>

#include "dfe/exceptions.h"
#include "dfe/web_service.h"
#include "platform/clock/clock.h"
#include "platform/text/ascii.h"
#include "platform/ui/recording_ui.h"
#include "tests/dfe/componente_teste.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

constexpr const char* kDecl = R"(<?xml version="1.0" encoding="UTF-8"?>)";
constexpr const char* kAtributos =
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
    R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" )"
    R"(xmlns:soap12="http://www.w3.org/2003/05/soap-envelope")";

// A service with every step scripted by the test.
class TServicoTeste : public TDFeWebService {
 public:
  using TDFeWebService::TDFeWebService;
  std::string ClassName() const override { return "TServicoTeste"; }

  std::string url;
  std::string servico = "http://www.teste.invalid/wsdl/Consulta";
  std::string action = "http://www.teste.invalid/wsdl/Consulta/consultar";
  std::string dados = "<consulta><id>1</id></consulta>";
  std::string cabecalho = "nfeCabecMsg";
  std::string arqEnv, arqResp;
  bool falharAoTratar = false;
  int tratamentos = 0;
  std::string retornoAoTratar;

 protected:
  void DefinirURL() override {
    FPURL = url;
    FPVersaoServico = "1.00";
  }
  void DefinirServicoEAction() override {
    FPServico = servico;
    FPSoapAction = action;
  }
  void DefinirDadosMsg() override {
    FPDadosMsg = dados;
    FPHeaderElement = cabecalho;
    FPArqEnv = arqEnv;
    FPArqResp = arqResp;
  }
  std::string GerarVersaoDadosSoap() override { return "<versaoDados>1.00</versaoDados>"; }
  bool TratarResposta() override {
    ++tratamentos;
    retornoAoTratar = FPRetornoWS;
    const auto ini = FPRetornoWS.find("<retorno>");
    const auto fim = FPRetornoWS.find("</retorno>");
    if (ini != std::string::npos && fim != std::string::npos)
      FPRetWS = FPRetornoWS.substr(ini, fim + 10 - ini);
    if (falharAoTratar) throw std::runtime_error("falha ao tratar");
    return !FPRetWS.empty();
  }
  std::string GerarMensagemLog() override { return "Retorno: " + FPRetWS; }
};

const std::string kResposta = std::string(kDecl) +
    "<soap12:Envelope><soap12:Body><retorno>ok ç</retorno></soap12:Body></soap12:Envelope>";

class WebService : public ::testing::Test {
 protected:

  void SetUp() override {
    WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    FakeServerOptions opcoes;
    opcoes.certificateFile = Pki().serverCertPem;
    opcoes.keyFile = Pki().serverKeyPem;
    opcoes.clientCertificate = ClientCertificateDemand::Require;
    opcoes.clientCaFile = Pki().caCertPem;
    servidor = std::make_unique<FakeServer>(opcoes);
    servidor->Script("/ws", ScriptedReply::With(200, kResposta));

    TConfiguracoes& c = dfe->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSalvar(pasta / "salvos");
    c.WebServices().SetUF("PE");
    dfe->SSL().SetClock(&relogio);
    dfe->OnGerarLog = [this](const std::string& linha, bool& tratado) {
      log.push_back(linha);
      tratado = tratarLog;
    };
    servico->url = servidor->Url("/ws");
  }

  std::string Envelope(const std::string& cabecalho) const {
    std::string e = std::string("<soap12:Envelope ") + kAtributos + ">";
    if (!cabecalho.empty())
      e += "<soap12:Header><" + cabecalho + " xmlns=\"" + servico->servico + "\">" +
           "<cUF>26</cUF><versaoDados>1.00</versaoDados></" + cabecalho + "></soap12:Header>";
    return e + "<soap12:Body><nfeDadosMsg xmlns=\"" + servico->servico + "\">" + servico->dados +
           "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
  }

  TempDir programa;
  EnvVar envPrograma{"QUENLO_PROGRAM_DIR", programa.Path()};
  TempDir pasta;
  platform::ManualClock relogio{platform::DateTime::Encode(2024, 5, 15, 10, 30, 0)};
  std::unique_ptr<FakeServer> servidor;
  std::unique_ptr<TComponenteTeste> dfe = Criar<TComponenteTeste>();
  std::unique_ptr<TServicoTeste> servico = Criar<TServicoTeste>(*dfe);
  std::vector<std::string> log;
  bool tratarLog = false;
};

TEST_F(WebService, SendsTheExactEnvelopeWithAndWithoutHeader) {
  for (const std::string cabecalho : {"nfeCabecMsg", ""}) {
    servico->cabecalho = cabecalho;
    servidor->ClearReceived();
    ASSERT_TRUE(servico->Executar());
    const ReceivedRequest pedido = servidor->Last();
    EXPECT_EQ(pedido.method, "POST");
    EXPECT_EQ(pedido.body, kDecl + Envelope(cabecalho));
    EXPECT_EQ(pedido.Header("SOAPAction"), "\"" + servico->action + "\"");
    // The gateway's default type (the transport adds its own charset to it).
    EXPECT_EQ(pedido.Header("Content-Type").rfind("application/soap+xml; charset=utf-8", 0), 0u);
    EXPECT_NE(pedido.clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos);
    EXPECT_EQ(servico->RetornoWS(), kResposta);
    EXPECT_EQ(servico->RetWS(), "<retorno>ok ç</retorno>");
    EXPECT_EQ(servico->EnvelopeSoap(), kDecl + Envelope(cabecalho));
  }
  EXPECT_EQ(log.front(), "Inicio TServicoTeste");
  EXPECT_EQ(log.back(), "Retorno: <retorno>ok ç</retorno>");
}

TEST_F(WebService, AStarActionSendsNoSoapAction) {
  servico->action = "*";
  ASSERT_TRUE(servico->Executar());
  EXPECT_EQ(servico->SoapAction(), "");
  for (const std::string& nome : servidor->Last().HeaderNames())
    EXPECT_FALSE(platform::EqualsIgnoreCase(nome, "SOAPAction"));
}

TEST_F(WebService, SavesRequestAndReplyFilesWithTheirOwnPrefixes) {
  dfe->Configuracoes().Geral().SetSalvar(true);
  dfe->Configuracoes().WebServices().SetSalvar(true);
  servico->arqEnv = "ped";
  servico->arqResp = "ret";
  // The reply files take their prefix after the reply arrived.
  dfe->OnTransmitted = [this](const std::string&, int codigo) {
    EXPECT_EQ(codigo, 200);
    relogio.Advance(2000);
  };
  ASSERT_TRUE(servico->Executar());
  const std::string salvos = pasta / "salvos/";
  EXPECT_EQ(ReadFileBytes(salvos + "20240515103000-ped.xml"), kDecl + servico->dados);
  EXPECT_EQ(ReadFileBytes(salvos + "20240515103000-ped-soap.xml"), kDecl + Envelope("nfeCabecMsg"));
  EXPECT_EQ(ReadFileBytes(salvos + "20240515103002-ret.xml"),
            std::string(kDecl) + "<retorno>ok ç</retorno>");
  EXPECT_EQ(ReadFileBytes(salvos + "20240515103002-ret-soap.xml"), kResposta);

  // Each flag saves its own pair only.
  dfe->Configuracoes().WebServices().SetSalvar(false);
  relogio.Advance(10000);
  ASSERT_TRUE(servico->Executar());
  EXPECT_FALSE(ReadFileBytes(salvos + "20240515103012-ped.xml").empty());
  EXPECT_TRUE(ReadFileBytes(salvos + "20240515103012-ped-soap.xml").empty());
  EXPECT_TRUE(ReadFileBytes(salvos + "20240515103012-ret-soap.xml").empty());
}

TEST_F(WebService, AnExpiredCertificateStopsTheCallBeforeAnyRequest) {
  dfe->Configuracoes().Certificados().SetArquivoPFX(Pki().expirado.pfxModern);
  bool hookChamado = false;
  for (bool comHook : {false, true}) {
    if (comHook)
      dfe->OnTransmit = [&](const std::string&, const std::string&, const std::string&,
                            const std::string&, std::string& retorno, int& http, int&) {
        hookChamado = true;
        retorno = kResposta;
        http = 200;
      };
    try {
      servico->Executar();
      ADD_FAILURE() << "no exception";
    } catch (const EFiscDFeException& e) {
      EXPECT_EQ(std::string(e.what()), "Data de Validade do Certificado já expirou: " +
                                           dfe->SSL().CertDataVenc().Format("dd/mm/yyyy"));
      EXPECT_NE(std::string(e.what()).find("/2001"), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(hookChamado);
  EXPECT_EQ(servidor->ReceivedCount(), 0u);
  // Without the check the call goes out.
  dfe->OnTransmit = nullptr;
  dfe->Configuracoes().Certificados().SetVerificarValidade(false);
  dfe->Configuracoes().Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
  EXPECT_TRUE(servico->Executar());
}

TEST_F(WebService, TheTransmitErrorHandlerRetriesTheSameEnvelope) {
  servidor->ScriptSequence("/ws", {ScriptedReply::With(500, "falhou"),
                                   ScriptedReply::With(200, kResposta)});
  std::vector<int> codigos;
  dfe->OnTransmitError = [&](int http, int, const std::string& url, const std::string& dados,
                             const std::string& action, bool& retentar, bool&) {
    codigos.push_back(http);
    EXPECT_EQ(url, servico->url);
    EXPECT_EQ(dados, kDecl + Envelope("nfeCabecMsg"));
    EXPECT_EQ(action, servico->action);
    retentar = true;
  };
  ASSERT_TRUE(servico->Executar());
  EXPECT_EQ(codigos, std::vector<int>{500});
  const auto recebidos = servidor->Received();
  ASSERT_EQ(recebidos.size(), 2u);
  EXPECT_EQ(recebidos[0].body, recebidos[1].body);
  EXPECT_EQ(servico->RetWS(), "<retorno>ok ç</retorno>");
}

TEST_F(WebService, AHandledTransmitErrorGoesOnWithAnEmptyReply) {
  servidor->Script("/ws", ScriptedReply::With(503, "indisponivel"));
  dfe->OnTransmitError = [&](int, int, const std::string&, const std::string&,
                             const std::string&, bool&, bool& tratado) { tratado = true; };
  EXPECT_FALSE(servico->Executar());
  EXPECT_EQ(servico->tratamentos, 1);
  EXPECT_EQ(servico->retornoAoTratar, "");
  EXPECT_EQ(servidor->ReceivedCount(), 1u);
}

TEST_F(WebService, AnUnhandledTransmitErrorIsLoggedAndRaised) {
  dfe->Configuracoes().Geral().SetSalvar(true);
  dfe->Configuracoes().WebServices().SetSalvar(true);
  servico->arqEnv = "ped";
  servico->arqResp = "ret";
  servidor->Script("/ws", ScriptedReply::With(500, "falhou"));
  try {
    servico->Executar();
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro Interno: ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("Erro HTTP: 500"), std::string::npos);
    EXPECT_EQ(log.back(), std::string("ERRO: ") + e.what());
  }
  EXPECT_EQ(servico->tratamentos, 0);
  // No reply arrived: neither a reply log line nor reply files, only the request's.
  for (const auto& linha : log) EXPECT_EQ(linha.rfind("Retorno:", 0), std::string::npos) << linha;
  std::vector<std::string> salvos;
  for (const auto& f : std::filesystem::directory_iterator(pasta / "salvos"))
    salvos.push_back(f.path().filename().string());
  std::sort(salvos.begin(), salvos.end());
  EXPECT_EQ(salvos, (std::vector<std::string>{"20240515103000-ped-soap.xml",
                                               "20240515103000-ped.xml"}));
}

TEST_F(WebService, ASocketTimeOutAlwaysRaisesTheTimeOutException) {
  dfe->Configuracoes().Geral().SetSSLHttpLib(httpOpenSSL);
  dfe->Configuracoes().WebServices().SetTimeOut(300);
  servidor->Script("/ws", [] {
    ScriptedReply r = ScriptedReply::With(200, kResposta);
    r.delayMs = 2000;
    return r;
  }());
  int chamadas = 0;
  dfe->OnTransmitError = [&](int, int interno, const std::string&, const std::string&,
                             const std::string&, bool& retentar, bool&) {
    ++chamadas;
    EXPECT_EQ(interno, kCodigoTimeOutSocket);
    retentar = true;
  };
  try {
    servico->Executar();
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeExceptionTimeOut& e) {
    EXPECT_STREQ(e.what(), "Connection Time Out");
  }
  EXPECT_EQ(chamadas, 1);
}

TEST_F(WebService, TheTransmitHookReplacesTheGateway) {
  std::string enviado;
  int tentativas = 0;
  dfe->OnTransmit = [&](const std::string& envelope, const std::string& url,
                        const std::string& action, const std::string& mime, std::string& retorno,
                        int& http, int& interno) {
    enviado = envelope;
    EXPECT_EQ(url, servico->url);
    EXPECT_EQ(action, servico->action);
    EXPECT_EQ(mime, "");
    if (++tentativas == 1) {
      interno = 12029;  // a failure the hook reports by its code
      return;
    }
    retorno = kResposta;
    http = 200;
  };
  std::vector<int> internos;
  dfe->OnTransmitError = [&](int, int interno, const std::string&, const std::string&,
                             const std::string&, bool& retentar, bool&) {
    internos.push_back(interno);
    retentar = true;
  };
  ASSERT_TRUE(servico->Executar());
  EXPECT_EQ(enviado, kDecl + Envelope("nfeCabecMsg"));
  EXPECT_EQ(internos, std::vector<int>{12029});
  EXPECT_EQ(servidor->ReceivedCount(), 0u);

  // A hook reporting the socket time-out code.
  dfe->OnTransmit = [](const std::string&, const std::string&, const std::string&,
                       const std::string&, std::string&, int&, int& interno) { interno = 10060; };
  EXPECT_THROW(servico->Executar(), EFiscDFeExceptionTimeOut);
}

TEST_F(WebService, AFailureWhileHandlingTheReplyStillLogsAndSavesIt) {
  dfe->Configuracoes().WebServices().SetSalvar(true);
  servico->arqResp = "ret";
  servico->falharAoTratar = true;
  try {
    servico->Executar();
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "falha ao tratar");
  }
  EXPECT_EQ(ReadFileBytes(pasta / "salvos/20240515103000-ret-soap.xml"), kResposta);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Retorno: <retorno>ok ç</retorno>");
  EXPECT_EQ(log.back(), "ERRO: falha ao tratar");

  // Marked handled by the log handler: no exception, result false.
  tratarLog = true;
  EXPECT_FALSE(servico->Executar());
}

TEST_F(WebService, MissingPiecesAreRefusedWithTheServiceName) {
  struct Case {
    const char* url;
    const char* servicoNs;
    const char* action;
    const char* erro;
  } cases[] = {
      {"", "ns", "a", "URL não definida para: TServicoTeste"},
      {"https://127.0.0.1:9/x", "", "a", "Servico não definido para: TServicoTeste"},
      {"https://127.0.0.1:9/x", "ns", "", "SoapAction não definido para: TServicoTeste"},
  };
  for (const Case& c : cases) {
    servico->url = c.url;
    servico->servico = c.servicoNs;
    servico->action = c.action;
    try {
      servico->Executar();
      ADD_FAILURE() << "no exception";
    } catch (const EFiscDFeException& e) {
      EXPECT_STREQ(e.what(), c.erro);
    }
    EXPECT_EQ(log.back(), std::string("ERRO: ") + c.erro);
  }
  EXPECT_EQ(servidor->ReceivedCount(), 0u);

  auto base = Criar<TDFeWebService>(*dfe);
  try {
    base->Executar();
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "DefinirURL não implementado para: TDFeWebService");
  }
}

TEST_F(WebService, VisualizarShowsTheReplyLogLineUnlessTheLogHandledIt) {
  platform::RecordingUi ui;
  platform::SetCurrentUi(&ui);
  dfe->Configuracoes().WebServices().SetVisualizar(true);
  ASSERT_TRUE(servico->Executar());
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Retorno: <retorno>ok ç</retorno>"});
  tratarLog = true;
  ASSERT_TRUE(servico->Executar());
  dfe->Configuracoes().WebServices().SetVisualizar(false);
  tratarLog = false;
  ASSERT_TRUE(servico->Executar());
  platform::SetCurrentUi(nullptr);
  EXPECT_EQ(ui.MessageTexts().size(), 1u);
}

TEST_F(WebService, AnEmptyExtractedReplyIsAnError) {
  servidor->Script("/ws", ScriptedReply::With(200, "<outro/>"));
  class TServicoVerifica : public TServicoTeste {
   public:
    using TServicoTeste::TServicoTeste;

   protected:
    bool TratarResposta() override {
      TServicoTeste::TratarResposta();
      VerificarRetornoVazio();
      return true;
    }
  };
  auto verifica = Criar<TServicoVerifica>(*dfe);
  verifica->url = servico->url;
  try {
    verifica->Executar();
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "Erro ao obter resposta do webservice.\r\n<outro/>");
  }
}

}  // namespace
}  // namespace quenlo::testing
