// The GTIN consult over real HTTPS with the company certificate, against the
// fake GTIN service on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "dfe/criar.h"
#include "dfe/embedded_resources.h"
#include "dfe/exceptions.h"
#include "platform/clock/clock.h"
#include "services/gtin/fisc_gtin.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/gtin_fake.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

// The fixture rewrites both hosts in the shipped service list to the fake's address, and
// GtinEnderecos expects them as the URL bases for production and homologação.
constexpr const char* kSvrsProducao = "https://dfe-servico.svrs.rs.gov.br";
constexpr const char* kSvrsHomologacao = "https://dfe-servico-homologacao.svrs.rs.gov.br";

// Each search resumes after the inserted text, so a replacement that contains the searched text is
// not rescanned: "P&Q" with "&" to "&amp;" matches at 1, becomes "P&amp;Q", and the next search
// starts at 6 and finds nothing.
std::string SubstituirTodos(std::string texto, const std::string& de, const std::string& para) {
  for (auto p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size()))
    texto.replace(p, de.size(), para);
  return texto;
}

// Sets an environment variable for one scope.
class VariavelAmbiente {
 public:
  // Any value the variable had before is saved so the destructor can put it back; setenv's last
  // argument 1 overwrites an existing value.
  VariavelAmbiente(const char* nome, const std::string& valor) : nome_(nome) {
    if (const char* antigo = std::getenv(nome)) antigo_ = antigo;
    ::setenv(nome, valor.c_str(), 1);
  }
  // A variable that did not exist before the scope is removed rather than left set to the test
  // value.
  ~VariavelAmbiente() {
    if (antigo_) ::setenv(nome_, antigo_->c_str(), 1);
    else ::unsetenv(nome_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass string
  // literals.
  const char* nome_;
  std::optional<std::string> antigo_;
};

// Members are initialised in declaration order: programa exists before envPrograma reads its path,
// and gtin is created only after QUENLO_PROGRAM_DIR is set.
class GtinConsulta : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copies the test CA certificate into the program directory as ca/ca.pem.
    WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    FakeServerOptions opcoes;
    opcoes.certificateFile = Pki().serverCertPem;
    opcoes.keyFile = Pki().serverKeyPem;
    // Require makes the fake demand a client certificate issued by the test CA, so each request
    // that reaches it presented the company certificate, which is checked through
    // clientCertificateSubject.
    opcoes.clientCertificate = ClientCertificateDemand::Require;
    opcoes.clientCaFile = Pki().caCertPem;
    servidor = std::make_unique<FakeServer>(opcoes);
    // Scripts a 13-digit GTIN and a 14-digit one whose NCM has seven digits and whose CEST is
    // empty; the last number is the tpGTIN the reply reports.
    ScriptGtinConsulta(*servidor,
                       {{"7891234567895", {"ARROZ TIPO 1 5KG", "10063021", "1700100", 13}},
                        {"17891234567892", {"CAIXA ARROZ", "1006302", "", 14}}});

    // The shipped list with the SVRS hosts pointed at the fake, beside the
    // program.
    const std::string local = "https://127.0.0.1:" + std::to_string(servidor->Port());
    // Both environments are rewritten, so the fake answers whichever ambiente the configuration
    // selects.
    std::string lista(*FindEmbeddedResource("FiscGTINServicos"));
    lista = SubstituirTodos(SubstituirTodos(lista, kSvrsHomologacao, local), kSvrsProducao, local);
    WriteFileBytes(programa / "FiscGTINServicos.ini", lista);

    // Configures the client side of the TLS connection with the company PFX and its password, with
    // schemas read from the source tree and saving off; tests that inspect saved files turn saving
    // on.
    TConfiguracoesGTIN& c = gtin->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSchemas(SourceDir() + "/data/schemas/gtin");  // the set the program ships
    c.Arquivos().SetPathSalvar(pasta / "salvos");
    c.Geral().SetSalvar(false);
    c.WebServices().SetUF("RS");
    // TLS checks read the manual clock instead of system time, keeping certificate validity the
    // same on every run.
    gtin->SSL().SetClock(&relogio);
    // Every log line is collected; the handled flag is left untouched, so no line counts as
    // handled here.
    gtin->OnGerarLog = [this](const std::string& linha, bool&) { log.push_back(linha); };
    // Records the status at each change, so tests can assert the exact sequence of transitions.
    gtin->OnStatusChange = [this] { status.push_back(gtin->Status()); };
  }

  TempDir programa;
  VariavelAmbiente envPrograma{"QUENLO_PROGRAM_DIR", programa.Path()};
  TempDir pasta;
  platform::ManualClock relogio{platform::DateTime::Encode(2024, 5, 15, 10, 30, 0)};
  std::unique_ptr<FakeServer> servidor;
  std::unique_ptr<TFiscGTIN> gtin = Criar<TFiscGTIN>();
  std::vector<std::string> log;
  std::vector<TStatusFiscGTIN> status;
};

TEST_F(GtinConsulta, SendsTheExactEnvelopeAndReadsTheProduct) {
  // The input carries dots, a hyphen and a space, while the envelope carries only the thirteen
  // digits, so Consultar strips them before building consGTIN.
  ASSERT_TRUE(gtin->Consultar("789.1234-567 895"));
  const ReceivedRequest pedido = servidor->Last();
  EXPECT_EQ(pedido.path, kGtinCaminho);
  const std::string servico = "http://www.portalfiscal.inf.br/nfe/wsdl/ccgConsGtin";
  EXPECT_EQ(pedido.body,
            R"(<?xml version="1.0" encoding="UTF-8"?>)"
            R"(<soap12:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
            R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" )"
            R"(xmlns:soap12="http://www.w3.org/2003/05/soap-envelope"><soap12:Body>)"
            R"(<ccgConsGTIN xmlns=")" + servico + R"("><nfeDadosMsg>)"
            R"(<consGTIN xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00">)"
            "<GTIN>7891234567895</GTIN></consGTIN>"
            "</nfeDadosMsg></ccgConsGTIN></soap12:Body></soap12:Envelope>");
  // SOAPAction is the quoted service namespace followed by "/ccgConsGTIN".
  EXPECT_EQ(pedido.Header("SOAPAction"), "\"" + servico + "/ccgConsGTIN\"");
  EXPECT_NE(pedido.clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos);

  const TGTINConsulta& c = gtin->WebServices().Consulta();
  EXPECT_EQ(c.GTIN(), "7891234567895");
  EXPECT_EQ(c.versao(), "1.00");
  EXPECT_EQ(c.verAplic(), "RS20240501");
  EXPECT_EQ(c.cStat(), 9490);
  EXPECT_EQ(c.xMotivo(), "Consulta realizada com sucesso");
  EXPECT_EQ(c.dhResp().Format("dd/mm/yyyy hh:nn:ss"), "15/05/2024 10:30:45");
  EXPECT_EQ(c.tpGTIN(), 13);
  EXPECT_EQ(c.xProd(), "ARROZ TIPO 1 5KG");
  EXPECT_EQ(c.NCM(), "10063021");
  EXPECT_EQ(c.CEST(), "1700100");
  // TpAmb reads taHomologacao although SetUp never sets an ambiente.
  EXPECT_EQ(c.TpAmb(), taHomologacao);
  EXPECT_EQ(c.UF(), "RS");
  EXPECT_EQ(c.VersaoServico(), "1.00");

  EXPECT_EQ(log.front(), "Inicio TGTINConsulta");
  // The final log line summarises the reply, with a space and CRLF after each field.
  EXPECT_EQ(log.back(),
            "Versão Layout: 1.00 \r\nGTIN: 7891234567895 \r\nVersão Aplicativo: RS20240501 \r\n"
            "Status Código: 9490 \r\nStatus Descrição: Consulta realizada com sucesso \r\n"
            "Resposta: 15/05/2024 10:30:45 \r\nTipo GTIN: 13 \r\nProduto: ARROZ TIPO 1 5KG \r\n"
            "NCM: 10063021 \r\nCEST: 1700100 \r\n");
  EXPECT_EQ(status, (std::vector<TStatusFiscGTIN>{stGTINConsulta, stGTINIdle}));
}

// The second GTIN is not scripted, so the fake answers 9494 without a product; no field from the
// first reply may remain.
TEST_F(GtinConsulta, ANewConsultClearsThePreviousReply) {
  ASSERT_TRUE(gtin->Consultar("7891234567895"));
  ASSERT_TRUE(gtin->Consultar("7890000000000"));
  const TGTINConsulta& c = gtin->WebServices().Consulta();
  EXPECT_EQ(c.cStat(), 9494);
  EXPECT_EQ(c.xProd(), "");
  EXPECT_EQ(c.NCM(), "00000000");  // an absent NCM is padded like any other
  EXPECT_EQ(c.CEST(), "");
  EXPECT_EQ(c.tpGTIN(), 0);
}

TEST_F(GtinConsulta, ReplyContentIsReadIntact) {
  struct Caso {
    const char* nome;
    std::string resultado;  // content of the service's result element
    std::string xProd;
    std::string NCM;
  };
  // Builds a reply for one product with the given xProd and NCM, an empty CEST and tpGTIN 13.
  auto ret = [](const std::string& xProd, const std::string& ncm) {
    GtinRegistrado p{xProd, ncm, "", 13};
    return RetConsGtin("7891234567895", &p);
  };
  // "&" is escaped first; doing it after "<" would turn "&lt;" into "&amp;lt;".
  auto escapado = [](std::string xml) {
    xml = SubstituirTodos(xml, "&", "&amp;");
    xml = SubstituirTodos(xml, "<", "&lt;");
    return SubstituirTodos(xml, ">", "&gt;");
  };
  // NCM is normalised to eight digits: "1006302" is left-padded to "01006302", "100630219" keeps
  // its first eight digits "10063021", and an empty NCM becomes "00000000".
  const Caso casos[] = {
      {"escaped ampersand", ret("FEIJAO &amp; ARROZ", "10063021"), "FEIJAO & ARROZ", "10063021"},
      {"escaped less-than", ret("COPO &lt;300ML&gt;", "10063021"), "COPO <300ML>", "10063021"},
      {"accents", ret("AÇÚCAR CRISTAL", "17019900"), "AÇÚCAR CRISTAL", "17019900"},
      {"numeric reference", ret("CAF&#201;", "09012100"), "CAFÉ", "09012100"},
      {"reply escaped as text", escapado(ret("P&Q", "1006302")), "P&Q", "01006302"},
      {"seven-digit NCM", ret("A", "1006302"), "A", "01006302"},
      {"nine-digit NCM", ret("A", "100630219"), "A", "10063021"},
      {"no NCM", ret("A", ""), "A", "00000000"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Rescripting the path each iteration makes the next Consultar receive this case's result
    // element.
    servidor->Script(kGtinCaminho, ScriptedReply::With(200, RespostaSoapGtin(caso.resultado)));
    ASSERT_TRUE(gtin->Consultar("7891234567895"));
    EXPECT_EQ(gtin->WebServices().Consulta().xProd(), caso.xProd);
    EXPECT_EQ(gtin->WebServices().Consulta().NCM(), caso.NCM);
  }
}

// A reply that can't be read must fail loudly: its empty fields would
// otherwise be stored over a good row.
TEST_F(GtinConsulta, UnreadableReplyFailsWithItsFieldsCleared) {
  // A well-formed retConsGTIN that lacks cStat.
  const std::string semCStat =
      "<retConsGTIN xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><verAplic>X</verAplic>"
      "<xMotivo>M</xMotivo></retConsGTIN>";
  // Declares an internal entity and uses it in xProd; the test expects the reply to be rejected
  // rather than the entity expanded.
  const std::string entidade =
      "<!DOCTYPE r [<!ENTITY xxe \"INJETADO\">]><retConsGTIN xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
      "versao=\"1.00\"><cStat>9490</cStat><xProd>&xxe;</xProd></retConsGTIN>";
  const struct {
    const char* nome;
    std::string corpo;  // whole HTTP body
  } casos[] = {
      {"no retConsGTIN", RespostaSoapGtin("<outro/>")},
      {"empty result", RespostaSoapGtin("")},
      {"empty body", ""},
      {"malformed", RespostaSoapGtin("<retConsGTIN><cStat>9490</cStat>")},
      {"not XML", "garbage \x01\x02 garbage"},
      {"no cStat", RespostaSoapGtin(semCStat)},
      {"entity declared", RespostaSoapGtin(entidade)},
      {"entity declared, escaped as text",
       RespostaSoapGtin(SubstituirTodos(SubstituirTodos(SubstituirTodos(entidade, "&", "&amp;"), "<", "&lt;"), ">",
                                        "&gt;"))},
  };
  GtinRegistrado produto{"ARROZ", "10063021", "", 13};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The good reply comes first so the test proves the failed read clears fields that held data,
    // rather than fields that were empty anyway.
    servidor->ScriptSequence(kGtinCaminho,
                             {ScriptedReply::With(200, RespostaSoapGtin(RetConsGtin("7891234567895", &produto))),
                              ScriptedReply::With(200, caso.corpo)});
    ASSERT_TRUE(gtin->Consultar("7891234567895"));  // a good reply first
    ASSERT_EQ(gtin->WebServices().Consulta().xProd(), "ARROZ");
    // Every case, from an empty body to an entity declaration, must produce this same message.
    EXPECT_EQ(MessageOf<EFiscDFeException>([&] { gtin->Consultar("7891234567895"); }),
              "Resposta inválida do serviço de consulta GTIN: o retorno (retConsGTIN) está ausente ou ilegível.");
    const TGTINConsulta& c = gtin->WebServices().Consulta();
    EXPECT_EQ(c.xProd(), "");
    EXPECT_EQ(c.cStat(), 0);
    // The component returns to idle even when Consultar throws.
    EXPECT_EQ(gtin->Status(), stGTINIdle);
  }
}

// The shipped schema set accepts what the program sends and what the
// service answers (checked by an independent validator).
TEST_F(GtinConsulta, ShippedSchemasValidateRequestAndReplies) {
  const std::string xsd = SourceDir() + "/data/schemas/gtin/";
  // With saving on, the request is written to the salvos folder, where xmllint can read it.
  gtin->Configuracoes().Geral().SetSalvar(true);
  ASSERT_TRUE(gtin->Consultar("7891234567895"));
  auto valida = [&](const std::string& esquema, const std::string& arquivo) {
    // std::system returns 0 only when xmllint exits cleanly, that is when the file validates; its
    // diagnostics are discarded.
    return std::system(("xmllint --noout --schema " + xsd + esquema + " " + arquivo + " 2>/dev/null").c_str());
  };
  // The saved request is named after the GTIN with the suffix "-cons-gtin.xml".
  EXPECT_EQ(valida("consGTIN_v1.00.xsd", pasta / "salvos/7891234567895-cons-gtin.xml"), 0);
  GtinRegistrado produto{"FEIJAO E ARROZ", "10063021", "1700100", 13};
  const struct {
    const char* nome;
    std::string ret;
  } respostas[] = {{"known", RetConsGtin("7891234567895", &produto)},
                   {"unknown", RetConsGtin("7890000000000", nullptr)}};
  for (const auto& r : respostas) {
    SCOPED_TRACE(r.nome);
    WriteFileBytes(pasta / "ret.xml", r.ret);
    EXPECT_EQ(valida("retConsGTIN_v1.00.xsd", pasta / "ret.xml"), 0);
  }
  // An empty retConsGTIN lacks the required children and must fail, which shows the validator is
  // not accepting everything.
  WriteFileBytes(pasta / "ret.xml", "<retConsGTIN xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"/>");
  EXPECT_NE(valida("retConsGTIN_v1.00.xsd", pasta / "ret.xml"), 0);  // the set does check
}

TEST_F(GtinConsulta, SavesRequestAndReplyUnderTheGtin) {
  gtin->Configuracoes().Geral().SetSalvar(true);
  // With both save settings on, four files appear under the GTIN: request, request envelope, reply
  // and reply envelope; the reply envelope uses the soap prefix and the request envelope soap12.
  gtin->Configuracoes().WebServices().SetSalvar(true);
  ASSERT_TRUE(gtin->Consultar("7891234567895"));
  const std::string salvos = pasta / "salvos/";
  EXPECT_EQ(ReadFileBytes(salvos + "7891234567895-cons-gtin.xml"),
            R"(<?xml version="1.0" encoding="UTF-8"?>)"
            R"(<consGTIN xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00">)"
            "<GTIN>7891234567895</GTIN></consGTIN>");
  EXPECT_NE(ReadFileBytes(salvos + "7891234567895-cons-gtin-soap.xml").find("<soap12:Envelope"),
            std::string::npos);
  EXPECT_NE(ReadFileBytes(salvos + "7891234567895-gtin.xml").find("<retConsGTIN"),
            std::string::npos);
  EXPECT_NE(ReadFileBytes(salvos + "7891234567895-gtin-soap.xml").find("<soap:Envelope"),
            std::string::npos);
}

TEST_F(GtinConsulta, FailuresRaiseAndLeaveTheComponentIdle) {
  // An HTTP 500 reply must raise an EFiscDFeException.
  servidor->Script(kGtinCaminho, ScriptedReply::With(500, "<erro/>"));
  // This passes whenever a message other than "no exception" comes back, so only the raising is
  // checked, not its wording.
  EXPECT_NE(MessageOf<EFiscDFeException>([&] { gtin->Consultar("7891234567895"); }),
            "no exception");
  EXPECT_EQ(gtin->Status(), stGTINIdle);
  EXPECT_EQ(status, (std::vector<TStatusFiscGTIN>{stGTINConsulta, stGTINIdle}));

  // A failure the log handler takes as handled is not reported as success.
  gtin->OnGerarLog = [](const std::string& linha, bool& tratado) {
    // rfind with position 0 is a prefix test: only lines starting with "ERRO: " are marked
    // handled.
    tratado = linha.rfind("ERRO: ", 0) == 0;
  };
  // With the error handled, Consultar returns false instead of throwing, and cStat stays 0.
  EXPECT_FALSE(gtin->Consultar("7891234567895"));
  EXPECT_EQ(gtin->WebServices().Consulta().cStat(), 0);

  // No schema file: the family's schema rule stops the lookup.
  TempDir vazia;
  gtin->Configuracoes().Arquivos().SetPathSchemas(vazia.Path());
  // The check at position 0 requires the message to start with this text; the folder path follows
  // it.
  EXPECT_EQ(MessageOf<EFiscDFeException>([&] { gtin->Consultar("7891234567895"); })
                .rfind("Nenhum arquivo de Schema encontrado na pasta: ", 0),
            0u);
  EXPECT_EQ(gtin->Status(), stGTINIdle);
}

TEST_F(GtinConsulta, GenericSenderPostsTheGivenMessage) {
  servidor->Script("/outro", ScriptedReply::With(200, RespostaSoapGtin("<r>1</r>")));
  // The generic sender posts to any URL with a caller-chosen SOAPAction and message, bypassing the
  // shipped service list.
  TGTINEnvioWebService& envio = gtin->WebServices().EnvioWebService();
  envio.URLEnvio = servidor->Url("/outro");
  envio.SoapActionEnvio = "http://exemplo.invalid/acao";
  envio.XMLEnvio = R"(<consGTIN versao="1.00"><GTIN>1</GTIN></consGTIN>)";
  ASSERT_TRUE(envio.Executar());
  const ReceivedRequest pedido = servidor->Last();
  EXPECT_EQ(pedido.Header("SOAPAction"), "\"http://exemplo.invalid/acao\"");
  // The SOAPAction doubles as the xmlns of the wrapping ccgConsGTIN element, and XMLEnvio is
  // placed inside nfeDadosMsg unchanged.
  EXPECT_NE(pedido.body.find(R"(<ccgConsGTIN xmlns="http://exemplo.invalid/acao"><nfeDadosMsg>)"
                             R"(<consGTIN versao="1.00">)"),
            std::string::npos);
  // Versao is read from the versao attribute of the message sent.
  EXPECT_EQ(envio.Versao(), "1.00");
  EXPECT_NE(envio.RetWS().find("<nfeResultMsg><r>1</r></nfeResultMsg>"), std::string::npos);
  // This path reports stGTINEnvioWebService rather than stGTINConsulta.
  EXPECT_EQ(status, (std::vector<TStatusFiscGTIN>{stGTINEnvioWebService, stGTINIdle}));
}

TEST(GtinEnderecos, EveryStateResolvesToTheSvrsService) {
  TempDir programa, schemas;
  VariavelAmbiente envPrograma{"QUENLO_PROGRAM_DIR", programa.Path()};
  // Only the file's presence and name matter; its content is an empty xs:schema.
  WriteFileBytes(schemas / "consGTIN_v1.00.xsd", "<xs:schema/>");
  const char* ufs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                       "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
  const std::string caminho = "/ws/ccgConsGTIN/ccgConsGTIN.asmx";
  // A fresh component per ambiente keeps one ambiente's settings from leaking into the other.
  for (const TFiscTipoAmbiente ambiente : {taProducao, taHomologacao}) {
    auto gtin = Criar<TFiscGTIN>();
    gtin->Configuracoes().Arquivos().SetPathSchemas(schemas.Path());
    gtin->Configuracoes().WebServices().SetAmbiente(ambiente);
    const std::string esperada =
        std::string(ambiente == taProducao ? kSvrsProducao : kSvrsHomologacao) + caminho;
    for (const char* uf : ufs) {
      gtin->Configuracoes().WebServices().SetUF(uf);
      ASSERT_EQ(gtin->Configuracoes().WebServices().UF(), uf);
      double versao = 0;
      // Starting from 0 and "antiga" proves LerServicoDeParams overwrites both outputs rather than
      // leaving them.
      std::string url = "antiga";
      gtin->LerServicoDeParams(LayGTINConsulta, versao, url);
      // All 27 UFs must resolve to the same SVRS address for the current ambiente.
      EXPECT_EQ(url, esperada) << uf;
      EXPECT_EQ(versao, 1.00) << uf;
      EXPECT_EQ(gtin->LerVersaoDeParams(LayGTINConsulta), "1.00");
    }
    // The schema name is the layout's root plus "_v1.00.xsd", resolved inside the configured
    // schema folder.
    EXPECT_EQ(gtin->GerarNomeArqSchema(LayGTINConsulta, 1.00), schemas / "consGTIN_v1.00.xsd");
    EXPECT_FALSE(gtin->IdentificaSchema("<consGTIN/>"));
  }
}

}  // namespace
}  // namespace quenlo::testing
