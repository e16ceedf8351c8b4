// The GNRE web services and component against a fake GNRE service over real
// HTTPS with the company's client certificate: batch send, result wait and
// retries, saved guides, result and state configuration consults.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "platform/clock/clock.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/fisc_gnre_guia_class.h"
#include "services/gnre/guias.h"
#include "services/gnre/web_services.h"
#include "tests/dfe/componente_teste.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/gnre_fake.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/services/gnre/guia_exemplo.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

// Records each wait and moves the test clock by it.
class SonoGravado : public platform::Sleeper {
 public:
  explicit SonoGravado(platform::ManualClock& relogio) : relogio_(relogio) {}
  // Recording and then advancing the manual clock keeps every wait instant while letting tests
  // compare the exact wait sequence.
  void SleepMs(std::int64_t ms) override {
    esperas.push_back(ms);
    relogio_.Advance(ms);
  }
  std::vector<std::int64_t> esperas;

 private:
  platform::ManualClock& relogio_;
};

// A printer that records what it is asked to print.
class ImpressoraTeste : public TFiscGNREGuiaClass {
 public:
  // A null guide means "print all" and is recorded as "todas". A specific guide is recorded as
  // "uma".
  void ImprimirGuia(const TGNRERetorno* guia) override { impressoes.push_back(guia ? "uma" : "todas"); }
  std::vector<std::string> impressoes;
};

const std::string kGuiaProcessada =
    "<ns1:guia><ns1:situacaoGuia>0</ns1:situacaoGuia><ns1:ufFavorecida>PE</ns1:ufFavorecida>"
    "<ns1:contribuinteEmitente><ns1:identificacao><ns1:CNPJ>11222333000181</ns1:CNPJ>"
    "</ns1:identificacao></ns1:contribuinteEmitente><ns1:itensGNRE><ns1:item>"
    "<ns1:dataVencimento>2026-03-15</ns1:dataVencimento></ns1:item></ns1:itensGNRE>"
    "<ns1:valorGNRE>150.50</ns1:valorGNRE><ns1:nossoNumero>NOSSO</ns1:nossoNumero></ns1:guia>";

// Puts `numero` into nossoNumero, which names the saved file "<numero>-guia.xml".
std::string GuiaComNumero(const std::string& numero) {
  std::string g = kGuiaProcessada;
  g.replace(g.find("NOSSO"), 5, numero);
  return g;
}

class GnreWebServicesTest : public ::testing::Test {
 protected:
  // The CA goes under the program folder's ca/ca.pem so the client trusts the fake server. The
  // server demands a client certificate from the same CA. The endpoint list points at the fake
  // server, and the manual clock and sleeper are injected so retry waits cost no time.
  void SetUp() override {
    WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    FakeServerOptions opcoes;
    opcoes.certificateFile = Pki().serverCertPem;
    opcoes.keyFile = Pki().serverKeyPem;
    opcoes.clientCertificate = ClientCertificateDemand::Require;
    opcoes.clientCaFile = Pki().caCertPem;
    servidor = std::make_unique<FakeServer>(opcoes);

    TConfiguracoesGNRE& c = gnre->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Geral().SetVersaoDF(ve200);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSalvar(pasta / "salvos");
    c.Arquivos().SetPathSchemas(SourceDir() + "/data/schemas/gnre");
    c.Arquivos().SetPathGNRE(pasta / "gnre");
    c.Arquivos().SetPathArqTXT(pasta / "txt");
    c.WebServices().SetUF("SP");  // any state: the endpoint is always PE's
    c.WebServices().SetAmbiente(taHomologacao);
    c.WebServices().SetParams(GnreListaEnderecos(servidor->Url()));
    // Three retries, but the observed intervals are 1000 ms, not the configured 200, as the retry
    // test shows.
    c.WebServices().SetTentativas(3);
    c.WebServices().SetIntervaloTentativas(200);
    // The first wait before the result consult is the larger of this value and the receipt's
    // estimated time: 5000 against 2000 gives 5000.
    c.WebServices().SetAguardarConsultaRet(2000);
    gnre->SSL().SetClock(&relogio);
    gnre->SSL().SetSleeper(&sono);
    // The log lines and the status history are kept so tests can compare the exact sequence of
    // states.
    gnre->OnGerarLog = [this](const std::string& linha, bool&) { log.push_back(linha); };
    gnre->OnStatusChange = [this] { estados.push_back(gnre->Status()); };
  }

  void AdicionarGuias(int quantidade) {
    for (int i = 0; i < quantidade; ++i) PreencherGuiaExemplo(gnre->Guias().Add()->GNRE());
  }

  // Scripts the batch-send reply with the given code, receipt number and estimated time.
  void ScriptRecepcao(int codigo, const std::string& recibo, int tempo) {
    servidor->Script(kGnrePathRecepcao,
                     ScriptedReply::With(200, GnreReciboLote(codigo, "Lote recebido", recibo, tempo)));
  }

  // programa and its environment variable come first, so SetUp can write the CA file into that
  // folder.
  TempDir programa;
  EnvVar envPrograma{"QUENLO_PROGRAM_DIR", programa.Path()};
  TempDir pasta;
  platform::ManualClock relogio{platform::DateTime::Encode(2026, 3, 4, 10, 30, 0)};
  SonoGravado sono{relogio};
  std::unique_ptr<FakeServer> servidor;
  std::unique_ptr<TFiscGNRE> gnre = Criar<TFiscGNRE>();
  std::vector<std::string> log;
  std::vector<TStatusFiscGNRE> estados;
};

TEST_F(GnreWebServicesTest, SendsTheBatchWaitsAndSavesTheReturnedGuides) {
  AdicionarGuias(2);
  ScriptRecepcao(100, "2600000123", 5000);
  servidor->ScriptSequence(
      kGnrePathResultado,
      {ScriptedReply::With(200, GnreResultadoLote(401, "Em processamento", "2600000123", "", true)),
       ScriptedReply::With(200, GnreResultadoLote(402, "Processado", "2600000123",
                                                  GuiaComNumero("111") + GuiaComNumero("222") +
                                                      "<ns1:pdfGuias>JVBERi0xLjQK</ns1:pdfGuias>",
                                                  true))});

  ASSERT_TRUE(gnre->Enviar());

  // The batch went to PE's homologation endpoint with the GNRE envelope.
  ASSERT_EQ(servidor->ReceivedCount(), 3u);
  // The header carries the configured UF's code and version 2.00 even though every request goes to
  // the single endpoint. The server records the client certificate's subject, showing the PFX was
  // used.
  const ReceivedRequest envio = servidor->Received()[0];
  EXPECT_EQ(envio.path, kGnrePathRecepcao);
  EXPECT_NE(envio.clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos);
  EXPECT_NE(envio.body.find("<gnreCabecMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao\">"
                            "<cUF>35</cUF><versaoDados>2.00</versaoDados></gnreCabecMsg>"),
            std::string::npos);
  EXPECT_NE(envio.body.find("<gnreDadosMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao\">"
                            "<TLote_GNRE versao=\"2.00\" xmlns=\"http://www.gnre.pe.gov.br\"><guias>"),
            std::string::npos);
  // The search starts past the envelope's own declaration, so a hit would be a guide's declaration
  // left inside the batch.
  EXPECT_EQ(envio.body.find("<?xml", 10), std::string::npos);  // guides lose their declarations
  // The first result consult carries ambiente and receipt only, with no incluirPDFGuias element.
  const ReceivedRequest consulta = servidor->Received()[1];
  EXPECT_NE(consulta.body.find("<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente>"
                               "<numeroRecibo>2600000123</numeroRecibo></TConsLote_GNRE>"),
            std::string::npos);

  // Estimated time above the configured wait, then one retry interval.
  EXPECT_EQ(sono.esperas, (std::vector<std::int64_t>{5000, 1000}));

  TGNRERetRecepcao& ret = gnre->WebServices().Retorno();
  EXPECT_EQ(ret.codigo, 402);
  ASSERT_EQ(ret.GNRERetorno().resGuia.Count(), 2);
  // Each returned guide is saved, and NomeArq records its path, named from nossoNumero.
  const std::string xml1 = ret.GNRERetorno().resGuia[0].NomeArq;
  EXPECT_EQ(std::filesystem::path(xml1).filename(), "111-guia.xml");
  EXPECT_TRUE(std::filesystem::exists(xml1));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ret.GNRERetorno().resGuia[1].NomeArq)));
  // The batch PDF is saved once, named after the first guide. Its base64 text is written decoded,
  // as the expected bytes show. No file is named after the second guide.
  const std::string pdf = std::filesystem::path(xml1).parent_path() / "111-guias.pdf";
  EXPECT_EQ(ReadFileBytes(pdf), "%PDF-1.4\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(xml1).parent_path() / "222-guias.pdf"));
  // Saved request and reply files named after the receipt.
  EXPECT_TRUE(std::filesystem::exists(pasta / "salvos/2600000123-ped-rec.xml"));
  EXPECT_TRUE(std::filesystem::exists(pasta / "salvos/2600000123-pro-rec.xml"));

  EXPECT_EQ(gnre->Status(), stGNREIdle);
  // Each step sets its own status and returns to idle: send, idle, result, idle.
  EXPECT_EQ(estados, (std::vector<TStatusFiscGNRE>{stGNRERecepcao, stGNREIdle, stGNRERetRecepcao, stGNREIdle}));
}

// Every case gets 401 until the retries run out. The first wait is the larger of the estimate and
// the configured wait. An estimate from the reply is capped at kEsperaMaximaTempoEstimadoMs, but a
// configured wait is used as given, even 90000.
TEST_F(GnreWebServicesTest, WaitAndRetriesFollowTheConfiguration) {
  struct Caso {
    const char* nome;
    int tempoEstimado;
    std::uint32_t aguardar;
    std::int64_t primeiraEspera;
  } casos[] = {
      {"estimated time larger", 5000, 2000, 5000},
      {"configured wait larger", 5000, 8000, 8000},
      {"negative estimate", -1, 300, 300},
      // The reply's estimate is capped; a configured wait is the company's.
      {"estimate beyond the cap", 3'600'000, 2000, kEsperaMaximaTempoEstimadoMs},
      {"configured wait beyond the cap", 5000, 90'000, 90'000},
  };
  // Guides, recorded requests and waits are reset for each case, so only this case's five requests
  // and four waits are counted.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    gnre->Guias().Clear();
    AdicionarGuias(1);
    servidor->ClearReceived();
    sono.esperas.clear();
    gnre->Configuracoes().WebServices().SetAguardarConsultaRet(c.aguardar);
    ScriptRecepcao(100, "2600000999", c.tempoEstimado);
    servidor->Script(kGnrePathResultado,
                     ScriptedReply::With(200, GnreResultadoLote(401, "Lote em processamento", "2600000999", "", false)));
    try {
      gnre->Enviar();
      ADD_FAILURE() << "no exception";
    } catch (const EFiscDFeException& e) {
      EXPECT_NE(std::string(e.what()).find("Lote em processamento"), std::string::npos);
    }
    // Tentativas = 3: four result calls, three intervals of at least 1000 ms.
    EXPECT_EQ(servidor->ReceivedCount(), 5u);
    // For example, estimate -1 with a configured 300 gives a first wait of 300. Every retry
    // interval that follows is 1000.
    EXPECT_EQ(sono.esperas, (std::vector<std::int64_t>{c.primeiraEspera, 1000, 1000, 1000}));
    EXPECT_EQ(gnre->Status(), stGNREIdle);
  }
}

// Code 101 is a refusal: its description becomes the exception message and no result consult
// follows. Code 100 with an empty receipt returns true, also without a consult.
TEST_F(GnreWebServicesTest, RefusedBatchAndEmptyReceipt) {
  AdicionarGuias(1);
  ScriptRecepcao(101, "", 0);
  try {
    gnre->Enviar();
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "Lote recebido");
  }
  EXPECT_EQ(servidor->ReceivedCount(), 1u);  // no result consult

  // Accepted without a receipt number: nothing to consult.
  servidor->ClearReceived();
  ScriptRecepcao(100, "", 0);
  EXPECT_TRUE(gnre->Enviar());
  EXPECT_EQ(servidor->ReceivedCount(), 1u);
}

// A reply without a readable receipt says what was wrong with it instead of
// failing with an empty reason.
TEST_F(GnreWebServicesTest, AnUnreadableBatchReplySaysWhatWasWrong) {
  struct Caso {
    const char* nome;
    std::string resposta;
    std::string mensagem;  // the whole message, or its start when `inicio`
    bool inicio;
  } casos[] = {
      {"empty reply", "", "Resposta vazia do serviço GNRE de recepção de lote.", false},
      {"blank reply", " \r\n", "Resposta vazia do serviço GNRE de recepção de lote.", false},
      {"not XML", "<html><body>Servico indisponivel",
       "Resposta ilegível do serviço GNRE de recepção de lote: ", true},
      {"XML without the receipt", GnreEnvelope("GnreLoteRecepcao", "processarResponse", "<outro/>"),
       "Resposta do serviço GNRE de recepção de lote sem o retorno do lote (TRetLote_GNRE).", false},
      {"refusal without a description", GnreReciboLote(215, "", "", 0),
       "Lote GNRE não recebido: código 215 sem descrição.", false},
  };
  // One guide is enough for every case: each reply fails before any result consult.
  AdicionarGuias(1);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    servidor->ClearReceived();
    servidor->Script(kGnrePathRecepcao, ScriptedReply::With(200, c.resposta));
    // MessageOf runs the call and returns the text of the EFiscDFeException it throws.
    const std::string mensagem = MessageOf<EFiscDFeException>([&] { gnre->Enviar(); });
    if (c.inicio) {
      // rfind with position 0 succeeds only on a match at the start, so this tests that the
      // message starts with the expected prefix.
      EXPECT_EQ(mensagem.rfind(c.mensagem, 0), 0u) << mensagem;
      EXPECT_GT(mensagem.size(), c.mensagem.size()) << "the parser's own message follows";
    } else {
      EXPECT_EQ(mensagem, c.mensagem);
    }
    EXPECT_EQ(servidor->ReceivedCount(), 1u);  // no result consult
  }
}

// Both limits are checked before anything is sent: an empty list and 51 guides throw with no
// request, while exactly 50 are accepted.
TEST_F(GnreWebServicesTest, BatchSizeLimits) {
  try {
    gnre->Enviar();
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "ERRO: Nenhuma GNRE adicionada ao Lote");
  }
  AdicionarGuias(51);
  try {
    gnre->Enviar();
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(),
                 "ERRO: Conjunto de GNRE transmitidas (máximo de 50 GNRE) excedido. Quantidade atual: 51");
  }
  EXPECT_EQ(servidor->ReceivedCount(), 0u);

  // Exactly 50 are sent.
  gnre->Guias().Clear();
  AdicionarGuias(50);
  ScriptRecepcao(100, "", 0);
  EXPECT_TRUE(gnre->Enviar());
  EXPECT_EQ(servidor->ReceivedCount(), 1u);
}

// The limit is 307200 characters, that is 300 × 1024. One character more is refused, and the
// message shows 307201 / 1024 rounded down to 300.
TEST_F(GnreWebServicesTest, OversizedBatchMessageIsRefusedBeforeSending) {
  AdicionarGuias(1);
  Guia& guia = *gnre->Guias().Items(0);
  // Generates the guide once so it exists for SetXMLAssinado below.
  gnre->Guias().GerarGNRE();
  const std::string base = "<TLote_GNRE versao=\"2.00\" xmlns=\"http://www.gnre.pe.gov.br\"><guias></guias></TLote_GNRE>";
  ScriptRecepcao(100, "", 0);
  struct Caso {
    std::size_t tamanho;
    bool enviado;
  } casos[] = {{307200, true}, {307201, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tamanho);
    servidor->ClearReceived();
    // A guide text of "é" characters: the limit counts characters, not bytes.
    const std::size_t resto = c.tamanho - base.size() - std::string("<g></g>").size();
    std::string texto = "<g>";
    for (std::size_t i = 0; i < resto; ++i) texto += "é";
    texto += "</g>";
    // Only gets the send service; nothing runs until Executar.
    TGNRERecepcao& envio = gnre->WebServices().Enviar();
    // The send regenerates the guides: give the prepared text after that.
    gnre->Configuracoes().Arquivos().SetSalvar(false);
    guia.SetXMLAssinado(texto);
    if (c.enviado) {
      EXPECT_TRUE(envio.Executar());
      EXPECT_EQ(servidor->ReceivedCount(), 1u);
    } else {
      try {
        envio.Executar();
        ADD_FAILURE() << "no exception";
      } catch (const EFiscDFeException& e) {
        EXPECT_STREQ(e.what(), "Tamanho do XML de Dados superior a 300 Kbytes. Tamanho atual: 300 Kbytes");
      }
      EXPECT_EQ(servidor->ReceivedCount(), 0u);
    }
  }
}

// In layout 1 with text saving on, only a guide in situation 0 is saved, as "<linha
// digitável>-guia.txt". The guide in situation 1 gets no file.
TEST_F(GnreWebServicesTest, Layout1ResultSavesProcessedTextGuidesOnly) {
  gnre->Configuracoes().Geral().SetVersaoDF(ve100);
  gnre->Configuracoes().Arquivos().SetSalvarTXT(true);
  std::string processada(1224, ' '), pendente(1224, ' ');
  const std::string linha = "85800000001234500900000000000000000000000000123X";
  for (std::string* l : {&processada, &pendente}) {
    // The string offsets are 0-based: a field at 1-based position p starts at p - 1. So 915 is
    // position 916 (installment), 978 is 979 (linha digitável) and 1070 is 1071.
    l->replace(0, 15, "10001 PE1000990");
    l->replace(915, 3, "001");
    for (int pos : {919, 934, 949, 964}) l->replace(pos - 1, 15, std::string(15, '0'));
    l->replace(978, 48, linha);
    l->replace(1070, 1, "1");
    l->replace(1097, 1, "0");
    l->replace(222, 1, "0");
  }
  // Index 5 is column 6, the guide's situation: "0" processed, "1" pending.
  processada[5] = '0';
  pendente[5] = '1';
  // No batch is sent here, so the receipt to consult is set directly on the result service.
  gnre->WebServices().Retorno().numeroRecibo = "2600000555";
  servidor->Script(kGnrePathResultado,
                   ScriptedReply::With(200, GnreResultadoLote(402, "Processado", "2600000555",
                                                              processada + "\n" + pendente, false)));
  EXPECT_TRUE(gnre->WebServices().Retorno().Executar());
  const auto& guias = gnre->WebServices().Retorno().GNRERetorno().resGuia;
  ASSERT_EQ(guias.Count(), 2);
  EXPECT_EQ(guias[0].NomeArq, pasta / "txt" + "/" + linha + "-guia.txt");
  EXPECT_EQ(ReadFileBytes(guias[0].NomeArq), processada);
  EXPECT_EQ(guias[1].NomeArq, "");  // situation 1: not saved
}

// A 403 reply throws with its description, and a 402 reply returns true. The consult uses the
// receipt given, not the one in the reply, and never sleeps.
TEST_F(GnreWebServicesTest, ConsultsAResultByReceipt) {
  servidor->Script(kGnrePathResultado,
                   ScriptedReply::With(200, GnreResultadoLote(403, "Lote com erro", "77", "", false)));
  try {
    gnre->ConsultarResultadoLote("2600000777");
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "Lote com erro");
  }
  EXPECT_NE(servidor->Last().body.find("<numeroRecibo>2600000777</numeroRecibo>"), std::string::npos);
  EXPECT_TRUE(sono.esperas.empty());  // a consult does not wait

  servidor->Script(kGnrePathResultado,
                   ScriptedReply::With(200, GnreResultadoLote(402, "Processado", "77", "", false)));
  EXPECT_TRUE(gnre->ConsultarResultadoLote("2600000777"));
}

// The UTF-8 description is decoded, and Msg returns it. The campo attributes on the requirement
// elements do not change the S/N values read.
TEST_F(GnreWebServicesTest, ConsultsAStateConfiguration) {
  servidor->Script(
      kGnrePathConfigUF,
      ScriptedReply::With(200, GnreConfigUF(
          "<ns1:TConfigUf xmlns:ns1=\"http://www.gnre.pe.gov.br\"><ns1:ambiente>2</ns1:ambiente>"
          "<ns1:uf>MG</ns1:uf><ns1:situacaoConsulta><ns1:codigo>450</ns1:codigo>"
          "<ns1:descricao>Consulta da configura\xC3\xA7\xC3\xA3o processada</ns1:descricao></ns1:situacaoConsulta>"
          "<ns1:exigeUfFavorecida campo=\"c01\">S</ns1:exigeUfFavorecida>"
          "<ns1:exigeReceita campo=\"c02\">N</ns1:exigeReceita></ns1:TConfigUf>")));
  TGNREConsultaUF& consulta = gnre->WebServices().ConsultaUF();
  consulta.Uf = "MG";
  // A nonzero receita is written into the request, after uf.
  consulta.receita = 100099;
  EXPECT_TRUE(consulta.Executar());
  EXPECT_NE(servidor->Last().body.find("<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\">"
                                       "<ambiente>2</ambiente><uf>MG</uf><receita>100099</receita>"),
            std::string::npos);
  EXPECT_EQ(consulta.descricao, "Consulta da configuração processada");
  EXPECT_EQ(consulta.exigeUfFavorecida, "S");
  EXPECT_EQ(consulta.exigeReceita, "N");
  EXPECT_EQ(consulta.Msg(), "Consulta da configuração processada");
}

// The link is two-way. Setting or clearing the printer on the component sets or clears the
// printer's side, and SetFiscGNRE on the printer sets the component's side. Enviar(true) prints
// each confirmed guide once; Enviar(false) prints nothing.
TEST_F(GnreWebServicesTest, PrinterLinkAndPrintingAfterTheSend) {
  {
    ImpressoraTeste impressora;
    gnre->SetGNREGuia(&impressora);
    EXPECT_EQ(impressora.FiscGNRE(), gnre.get());
    gnre->SetGNREGuia(nullptr);
    EXPECT_EQ(impressora.FiscGNRE(), nullptr);
    impressora.SetFiscGNRE(gnre.get());
    EXPECT_EQ(gnre->GNREGuia(), &impressora);

    AdicionarGuias(2);
    ScriptRecepcao(100, "", 0);
    EXPECT_TRUE(gnre->Enviar(true));
    EXPECT_EQ(impressora.impressoes.size(), 2u);  // each confirmed guide
    EXPECT_TRUE(gnre->Enviar(false));
    EXPECT_EQ(impressora.impressoes.size(), 2u);
  }
  // The printer is gone: the link went with it, and sending prints nothing.
  EXPECT_EQ(gnre->GNREGuia(), nullptr);
  EXPECT_TRUE(gnre->Enviar(true));
}

// The caller supplies the URL, SOAP action and message. versaoDados is taken from the message's
// versao attribute ("1.07"). The reply is kept in RetWS. The object is not registered as the
// component's EnvioWebService.
TEST_F(GnreWebServicesTest, GenericSendPostsTheCallersMessage) {
  servidor->Script("/outro", ScriptedReply::With(200, GnreEnvelope("Outro", "resposta", "<ok>sim</ok>")));
  auto envio = Criar<TGNREEnvioWebService>(*gnre);
  envio->URLEnvio = servidor->Url("/outro");
  envio->SoapActionEnvio = "http://www.gnre.pe.gov.br/webservice/Outro";
  envio->XMLEnvio = "<pedido versao=\"1.07\"><a>1</a></pedido>";
  EXPECT_TRUE(envio->Executar());
  EXPECT_EQ(envio->Versao(), "1.07");
  EXPECT_NE(servidor->Last().body.find("<versaoDados>1.07</versaoDados>"), std::string::npos);
  EXPECT_NE(servidor->Last().body.find("<gnreDadosMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/Outro\">"
                                       "<pedido versao=\"1.07\"><a>1</a></pedido>"),
            std::string::npos);
  EXPECT_NE(envio->RetWS().find("<ok>sim</ok>"), std::string::npos);
  EXPECT_EQ(gnre->WebServices().EnvioWebService(), nullptr);

}

// Code 100 and 150 count as confirmed, 110 does not. 100, 110, 150, 301, 302 and 303 count as
// processed, 304 does not. An unknown service name gives an empty schema name, and an unknown root
// gives schErro.
TEST(FiscGNRETest, CodesSchemasAndNames) {
  EXPECT_TRUE(TFiscGNRE::CstatConfirmada(100));
  EXPECT_TRUE(TFiscGNRE::CstatConfirmada(150));
  EXPECT_FALSE(TFiscGNRE::CstatConfirmada(110));
  for (int c : {100, 110, 150, 301, 302, 303}) EXPECT_TRUE(TFiscGNRE::CstatProcessado(c)) << c;
  EXPECT_FALSE(TFiscGNRE::CstatProcessado(304));

  auto gnre = Criar<TFiscGNRE>();
  EXPECT_EQ(gnre->GetNomeModeloDFe(), "GNRE");
  EXPECT_EQ(gnre->GetNameSpaceURI(), "http://www.gnre.pe.gov.br");
  EXPECT_EQ(gnre->ObterNomeSchema("GNRERecepcao"), "GNRE");
  EXPECT_EQ(gnre->ObterNomeSchema("gnreconsultaconfiguf"), "consReciGNRE");
  EXPECT_EQ(gnre->ObterNomeSchema("Outro"), "");
  EXPECT_EQ(gnre->IdentificaSchema("<GNRE><infGNRE>"), schGNRE);
  EXPECT_EQ(gnre->IdentificaSchema("<outro/>"), schErro);
  EXPECT_EQ(gnre->Configuracoes().WebServices().ResourceName(), "FiscGNREServicos");

  // The program's schema folder holds the published batch schemas.
  gnre->Configuracoes().Arquivos().SetPathSchemas(SourceDir() + "/data/schemas/gnre");
  // Version 2.0 gives the file "lote_gnre_v2.00.xsd", which must exist in the schemas folder.
  const std::string v2 = gnre->GerarNomeArqSchema(LayGNRERecepcao, 2.0);
  EXPECT_EQ(std::filesystem::path(v2).filename(), "lote_gnre_v2.00.xsd");
  EXPECT_TRUE(std::filesystem::exists(v2));
}

// The built-in endpoint list is used when no params are set. With UF PE the send URL depends only
// on the ambiente, and the version read follows VersaoDF: 2.00 or 1.00.
TEST(FiscGNRETest, EmbeddedEndpointListAndVersions) {
  auto gnre = Criar<TFiscGNRE>();
  gnre->Configuracoes().Arquivos().SetPathSchemas(SourceDir() + "/data/schemas/gnre");
  struct Caso {
    TFiscTipoAmbiente ambiente;
    TVersaoGNRE versao;
    const char* uf;
    const char* url;
  } casos[] = {
      {taProducao, ve200, "SP", "https://www.gnre.pe.gov.br/gnreWS/services/GnreLoteRecepcao"},
      {taHomologacao, ve100, "RJ", "https://www.testegnre.pe.gov.br/gnreWS/services/GnreLoteRecepcao"},
  };
  for (const auto& c : casos) {
    gnre->Configuracoes().WebServices().SetAmbiente(c.ambiente);
    gnre->Configuracoes().WebServices().SetUF("PE");
    gnre->Configuracoes().Geral().SetVersaoDF(c.versao);
    double versao = 0;
    std::string url;
    gnre->LerServicoDeParams(LayGNRERecepcao, versao, url);
    EXPECT_EQ(url, c.url);
    EXPECT_EQ(versao, VersaoGNREToDbl(c.versao));
    EXPECT_EQ(gnre->LerVersaoDeParams(LayGNRERetRecepcao), c.versao == ve200 ? "2.00" : "1.00");
  }
}

}  // namespace
}  // namespace quenlo::testing
