/*
 * Tests the HTTP clients that insurer providers build on (SOAP 1.1, no envelope, and REST) against
 * a TLS fake server that asks for a client certificate issued by the test CA. TCliente exposes the
 * protected steps a test needs, and each test builds a client on the fixture's component. The
 * tests cover how requests are wrapped and encoded, when the Authorization header and the client
 * certificate go out, and how transport failures and SOAP faults become exception texts. They also
 * cover the OnTransmit and OnTransmitError hooks, reply extraction by element path, the base URL,
 * and the request and reply files saved under a cleaned prefix. A manual clock fixes the date used
 * for certificate validity and for file names.
 */
#include "services/ane/fisc_ane_webservice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dfe/criar.h"
#include "platform/clock/clock.h"
#include "platform/text/ascii.h"
#include "services/ane/ane_exception.h"
#include "services/ane/fisc_ane.h"
#include "tests/dfe/componente_teste.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/services/ane/provider_teste.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

// Prepended to saved files and reply envelopes; the expected file contents below are built from
// it.
constexpr const char* kDecl = R"(<?xml version="1.0" encoding="UTF-8"?>)";
constexpr const char* kEnvelopeNs = R"(xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/")";

// Opens the protected steps a test needs.
template <typename Base>
class TCliente : public Base {
 public:
  using Base::Base;
  // FPMsgOrig is the text saved as the plain request file; FUseOuterXml chooses between the
  // extracted element with its tags and its inner text only.
  void SetMsgOrig(const std::string& texto) { this->FPMsgOrig = texto; }
  void SetUseOuterXml(bool valor) { this->FUseOuterXml = valor; }
  std::string Extrair(const std::string& reply, const std::vector<std::string>& caminho) {
    return this->ExtrairResposta(reply, caminho);
  }
};
using TSoap = TCliente<TFiscANeWebserviceSoap11>;
using TNoSoap = TCliente<TFiscANeWebserviceNoSoap>;
using TRest = TCliente<TFiscANeWebserviceRest>;

// Builds a reply envelope with the soap prefix and the declaration first, so extraction has a Body
// to unwrap.
std::string Envelope(const std::string& corpo) {
  return std::string(kDecl) + "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<soap:Body>" + corpo + "</soap:Body></soap:Envelope>";
}

// Catches only EFiscDFeException and types derived from it; any other exception fails the test.
template <typename F>
std::string Mensagem(F&& f) {
  try {
    f();
  } catch (const EFiscDFeException& e) {
    return e.what();
  }
  return "(nada lançado)";
}

class FiscANeWebservice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The CA is written under the program folder that envPrograma exports through
    // QUENLO_PROGRAM_DIR.
    WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    FakeServerOptions opcoes;
    opcoes.certificateFile = Pki().serverCertPem;
    opcoes.keyFile = Pki().serverKeyPem;
    // Request rather than require: the server also accepts calls without a certificate, so a test
    // can check for an empty subject.
    opcoes.clientCertificate = ClientCertificateDemand::Request;
    opcoes.clientCaFile = Pki().caCertPem;
    servidor = std::make_unique<FakeServer>(opcoes);
    servidor->Script("/ws", ScriptedReply::With(200, Envelope("<resposta><numero>42</numero></resposta>")));

    TConfiguracoesANe& c = ane->Configuracoes();
    // A bare ATM section with no URLs; the tests pass the fake server's URL to each client
    // directly.
    c.WebServices().SetParams("[ATM]\n");
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    // Saving is off, so no files are written unless a test turns it on.
    c.Geral().SetSalvar(false);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSalvar(pasta / "salvos");
    c.Geral().SetCNPJEmitente("11222333000181");
    // The SSL layer reads the fixed time 2024-05-15 10:30:00, which also becomes the
    // 20240515103000 file-name prefix in the last test.
    ane->SSL().SetClock(&relogio);
    ane->SetSeguradora(segATM, TVersaoANe::ve200);
    provider = ProviderDe(*ane);
    provider->ConfigGeral.UseCertificateHTTP = true;
    url = servidor->Url("/ws");
  }

  TempDir programa;
  // Members are initialized in declaration order, so the variable is set before ane is created and
  // is restored only after the component is destroyed.
  EnvVar envPrograma{"QUENLO_PROGRAM_DIR", programa.Path()};
  TempDir pasta;
  platform::ManualClock relogio{platform::DateTime::Encode(2024, 5, 15, 10, 30, 0)};
  std::unique_ptr<FakeServer> servidor;
  ProvidersDeTeste providers;
  std::unique_ptr<TFiscANe> ane = Criar<TFiscANe>();
  TProviderTeste* provider = nullptr;
  std::string url;
};

// ---- the request ----

TEST_F(FiscANeWebservice, Soap11WrapsTheMessageAndHeaderInTheEnvelope) {
  struct Caso {
    std::string cabecalho;
    std::vector<std::string> namespaces;
    std::string esperado;
  };
  const std::string msg = "<urn:averbaCTe><urn:xml>ação</urn:xml></urn:averbaCTe>";
  const Caso casos[] = {
      {"", {}, std::string("<soapenv:Envelope ") + kEnvelopeNs +
                   "><soapenv:Header/><soapenv:Body>" + msg + "</soapenv:Body></soapenv:Envelope>"},
      {"<urn:usuario>u</urn:usuario>",
       {R"(xmlns:urn="urn:ATMWebSvr")", R"(xmlns:x="urn:x")"},
       std::string("<soapenv:Envelope ") + kEnvelopeNs +
           R"( xmlns:urn="urn:ATMWebSvr" xmlns:x="urn:x"><soapenv:Header><urn:usuario>u</urn:usuario></soapenv:Header><soapenv:Body>)" +
           msg + "</soapenv:Body></soapenv:Envelope>"},
  };
  for (const Caso& c : casos) {
    TSoap cliente(*ane, "POST", url, tmEnviar, "text/xml");
    // The path {"numero"} selects that element, with its tags, from the reply's Body.
    EXPECT_EQ(cliente.ExecutarRequisicao("urn:ATMWebSvr#averbaCTe", msg, c.cabecalho, {"numero"},
                                         c.namespaces),
              "<numero>42</numero>");
    const ReceivedRequest pedido = servidor->Last();
    EXPECT_EQ(pedido.method, "POST");
    // "ação" goes out as its UTF-8 bytes.
    EXPECT_EQ(pedido.body, c.esperado);
    // The UTF-8 bytes of "ação" in the body show the message is sent UTF-8 encoded.
    EXPECT_NE(pedido.body.find("a\xC3\xA7\xC3\xA3o"), std::string::npos);
    EXPECT_EQ(pedido.Header("SOAPAction"), "urn:ATMWebSvr#averbaCTe");
    // Only the start is compared, so a charset parameter after the MIME type is allowed.
    EXPECT_EQ(pedido.Header("Content-Type").rfind("text/xml", 0), 0u);
    // UseCertificateHTTP is on, so the company certificate from the PFX is presented to the
    // server.
    EXPECT_NE(pedido.clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos);
    EXPECT_EQ(pedido.Header("Authorization"), "");
    EXPECT_EQ(cliente.Envio(), c.esperado);
    EXPECT_EQ(cliente.Retorno(), Envelope("<resposta><numero>42</numero></resposta>"));
  }
}

TEST_F(FiscANeWebservice, NoEnvelopeAndRestSendTheMessageAsItStands) {
  servidor->Script("/ws", ScriptedReply::With(200, "<retorno>ok</retorno>"));
  const std::string msg = "<averba>ç</averba>";

  TNoSoap semEnvelope(*ane, "POST", url, tmEnviar, "application/xml");
  // Without an envelope the message is sent as it stands in UTF-8, yet the action still goes out
  // as SOAPAction.
  EXPECT_EQ(semEnvelope.ExecutarSemCabecalho("acao", msg, {}), "<retorno>ok</retorno>");
  EXPECT_EQ(servidor->Last().body, "<averba>\xC3\xA7</averba>");
  EXPECT_EQ(servidor->Last().Header("SOAPAction"), "acao");

  // REST: one byte of the system code page, no SOAP action.
  TRest rest(*ane, "POST", url, tmEnviar, "application/json");
  EXPECT_EQ(rest.ExecutarSemCabecalho("acao", msg, {}), "<retorno>ok</retorno>");
  // REST encodes in the system code page, so "ç" becomes the single byte E7.
  EXPECT_EQ(servidor->Last().body, "<averba>\xE7</averba>");
  EXPECT_EQ(rest.MimeType(), "application/json");
  EXPECT_EQ(servidor->Last().Header("Content-Type").rfind("application/json", 0), 0u);
  // No header of any case spelling matches SOAPAction.
  for (const std::string& nome : servidor->Last().HeaderNames())
    EXPECT_FALSE(platform::EqualsIgnoreCase(nome, "SOAPAction"));

  // A GET carries no body.
  TRest get(*ane, "GET", url, tmConsultar, "application/xml");
  // The GET request has an empty body even though a message was passed.
  get.ExecutarSemCabecalho("", msg, {});
  EXPECT_EQ(servidor->Last().method, "GET");
  EXPECT_EQ(servidor->Last().body, "");
}

TEST_F(FiscANeWebservice, AuthorizationHeaderCarriesTheEmitterCnpjWhenAsked) {
  provider->ConfigGeral.UseAuthorizationHeader = true;
  TSoap cliente(*ane, "POST", url, tmEnviar, "text/xml");
  cliente.ExecutarRequisicao("a", "<m/>", "", {"numero"});
  // The header holds the emitter CNPJ as configured, with no scheme word in front.
  EXPECT_EQ(servidor->Last().Header("Authorization"), "11222333000181");
}

TEST_F(FiscANeWebservice, TheProviderDecidesWhetherTheCertificateGoes) {
  // With the provider not asking for a certificate, none is sent and its validity is never
  // checked, so an expired PFX still lets the call succeed.
  provider->ConfigGeral.UseCertificateHTTP = false;
  // Not even an expired certificate matters then.
  ane->Configuracoes().Certificados().SetArquivoPFX(Pki().expirado.pfxModern);
  TSoap cliente(*ane, "POST", url, tmEnviar, "text/xml");
  EXPECT_EQ(cliente.ExecutarRequisicao("a", "<m/>", "", {"numero"}), "<numero>42</numero>");
  EXPECT_EQ(servidor->Last().clientCertificateSubject, "");
}

TEST_F(FiscANeWebservice, AnExpiredCertificateStopsTheCallBeforeAnyRequest) {
  platform::ManualClock futuro{platform::DateTime::Encode(2050, 1, 1)};
  // A clock set to 2050 is past the certificate's end date, so the call raises before any
  // connection, as the zero request count shows.
  ane->SSL().SetClock(&futuro);
  TSoap cliente(*ane, "POST", url, tmEnviar, "text/xml");
  EXPECT_EQ(Mensagem([&] { cliente.ExecutarRequisicao("a", "<m/>", "", {"numero"}); }),
            "Data de Validade do Certificado já expirou: 31/12/2049");
  EXPECT_EQ(servidor->ReceivedCount(), 0u);

  // With validity checking off, the same expired certificate no longer stops the call.
  ane->Configuracoes().Certificados().SetVerificarValidade(false);
  TSoap outro(*ane, "POST", url, tmEnviar, "text/xml");
  EXPECT_EQ(outro.ExecutarRequisicao("a", "<m/>", "", {"numero"}), "<numero>42</numero>");
}

// ---- transport failures and faults ----

TEST_F(FiscANeWebservice, TransportFailuresCarryCodesUrlAndCause) {
  // The fault's code is empty, so the message uses 999 in its place: "999 - Usuário inválido".
  const std::string fault500 = std::string(kDecl) +
      R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)"
      R"(<soap:Fault><faultcode></faultcode><faultstring>Usuário inválido</faultstring></soap:Fault>)"
      "</soap:Body></soap:Envelope>";
  servidor->Script("/vazio", ScriptedReply::With(200, ""));
  servidor->Script("/falha", ScriptedReply::With(500, fault500));
  servidor->Script("/semfalha", ScriptedReply::With(500, std::string(kDecl) + "<erro>x</erro>"));

  {
    TSoap cliente(*ane, "POST", servidor->Url("/vazio"), tmEnviar, "text/xml");
    const std::string m = Mensagem([&] { cliente.ExecutarRequisicao("a", "<m/>", "", {"x"}); });
    // Transport errors start with "Erro Interno: <n>\r\nErro HTTP: <status>\r\nURL: <url>\r\n" and
    // end with the cause; an empty 200 reply has the cause "WebService retornou um XML vazio.".
    EXPECT_EQ(m.rfind("Erro Interno: 0\r\nErro HTTP: 200\r\nURL: " + servidor->Url("/vazio") +
                          "\r\n",
                      0),
              0u)
        << m;
    EXPECT_TRUE(m.ends_with("\r\nWebService retornou um XML vazio.")) << m;
  }
  {
    TSoap cliente(*ane, "POST", servidor->Url("/falha"), tmEnviar, "text/xml");
    const std::string m = Mensagem([&] { cliente.ExecutarRequisicao("a", "<m/>", "", {"x"}); });
    EXPECT_EQ(m.rfind("Erro Interno: 0\r\nErro HTTP: 500\r\n", 0), 0u) << m;
    EXPECT_TRUE(m.ends_with("\r\n999 - Usuário inválido")) << m;
  }
  {
    // An error status without a fault is left to the reply reader.
    TSoap cliente(*ane, "POST", servidor->Url("/semfalha"), tmEnviar, "text/xml");
    // The reply has no Body and no element x, so extraction falls back to the root element,
    // without the declaration.
    EXPECT_EQ(cliente.ExecutarRequisicao("a", "<m/>", "", {"x"}), "<erro>x</erro>");
  }
  {
    TSoap cliente(*ane, "POST", servidor->Url("/nada"), tmEnviar, "text/xml");
    // The server drops the connection, so the internal error code is nonzero and the message does
    // not start with "Erro Interno: 0".
    servidor->Script("/nada", ScriptedReply::Drop());
    const std::string m = Mensagem([&] { cliente.ExecutarRequisicao("a", "<m/>", "", {"x"}); });
    EXPECT_EQ(m.rfind("Erro Interno: ", 0), 0u) << m;
    EXPECT_EQ(m.rfind("Erro Interno: 0\r\n", 0), std::string::npos) << m;
  }
}

TEST_F(FiscANeWebservice, AFaultInASuccessfulReplyIsRaisedAsItStands) {
  // A fault inside a 200 reply is raised too, keeping the prefix on its faultcode.
  servidor->Script("/ws", ScriptedReply::With(200, Envelope(
      // The prefix is declared on the envelope only.
      "<soap:Fault>"
      "<faultcode>soap:Server</faultcode><faultstring>CNPJ não autorizado</faultstring>"
      "</soap:Fault>")));
  TSoap cliente(*ane, "POST", url, tmEnviar, "text/xml");
  EXPECT_EQ(Mensagem([&] { cliente.ExecutarRequisicao("a", "<m/>", "", {"numero"}); }),
            "soap:Server - CNPJ não autorizado");
}

TEST_F(FiscANeWebservice, FaultTextsFollowWhatTheFaultHolds) {
  struct Caso {
    std::string falha;
    std::string mensagem;
  };
  // Code and text are joined by " - ". A missing faultstring gives "Erro Desconhecido.",
  // Code/Reason/Detail are joined in that order, an empty Fault yields three empty parts, and a
  // fault without a code under the root uses 999.
  const Caso casos[] = {
      {"<Fault><faultcode>c1</faultcode><faultstring>s1</faultstring></Fault>", "c1 - s1"},
      {"<Fault><faultcode>c1</faultcode></Fault>", "c1 - Erro Desconhecido."},
      {"<Fault><Code>C</Code><Reason>R</Reason><Detail>D</Detail></Fault>", "C - R - D"},
      {"<Fault/>", " -  - "},
      // The fault as the first child of the reply's root.
      {"<retorno><Fault><faultstring>s</faultstring></Fault></retorno>", "999 - s"},
  };
  for (const Caso& c : casos) {
    TSoap cliente(*ane, "POST", url, tmEnviar, "text/xml");
    EXPECT_EQ(Mensagem([&] { cliente.Extrair(Envelope(c.falha), {"x"}); }), c.mensagem)
        << c.falha;
  }
}

TEST_F(FiscANeWebservice, TransmitHooksReplaceRetryOrForgiveTheCall) {
  TSoap cliente(*ane, "POST", url, tmEnviar, "text/xml");
  // OnTransmit stands in for the network: its reply and HTTP code are used and the server receives
  // nothing. The message is non-empty, so the code is 200, and the action "7" is echoed into
  // numero.
  ane->OnTransmit = [](const std::string& envio, const std::string&, const std::string& action,
                       const std::string&, std::string& retorno, int& http, int&) {
    retorno = Envelope("<r><numero>" + action + "</numero></r>");
    http = envio.empty() ? 0 : 200;
  };
  EXPECT_EQ(cliente.ExecutarRequisicao("7", "<m/>", "", {"numero"}), "<numero>7</numero>");
  EXPECT_EQ(servidor->ReceivedCount(), 0u);

  ane->OnTransmit = [](const std::string&, const std::string&, const std::string&,
                       const std::string&, std::string&, int&, int& interno) { interno = 5; };
  EXPECT_EQ(Mensagem([&] { cliente.ExecutarRequisicao("7", "<m/>", "", {"numero"}); }),
            "Erro ao Transmitir");

  // Without a hook: the first try fails, the handler asks for a second one.
  ane->OnTransmit = nullptr;
  // The first reply is empty and fails the call; the handler asks for a retry only on its first
  // call, and the second request succeeds, so the handler runs once and nothing is raised.
  servidor->ScriptSequence("/ws", {ScriptedReply::With(200, ""),
                                   ScriptedReply::With(200, Envelope("<numero>8</numero>"))});
  int chamadas = 0;
  ane->OnTransmitError = [&](int http, int, const std::string& u, const std::string&,
                             const std::string&, bool& retentar, bool&) {
    ++chamadas;
    EXPECT_EQ(http, 200);
    EXPECT_EQ(u, url);
    retentar = chamadas == 1;
  };
  EXPECT_EQ(Mensagem([&] { cliente.ExecutarRequisicao("a", "<m/>", "", {"numero"}); }),
            "(nada lançado)");
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(servidor->ReceivedCount(), 2u);

  // Handled: the call goes on with an empty reply.
  servidor->Script("/ws", ScriptedReply::With(200, ""));
  // Marking the error handled lets the empty reply through: the call returns an empty result and
  // Retorno is empty.
  ane->OnTransmitError = [](int, int, const std::string&, const std::string&, const std::string&,
                            bool&, bool& tratado) { tratado = true; };
  EXPECT_EQ(cliente.ExecutarRequisicao("a", "<m/>", "", {"numero"}), "");
  EXPECT_EQ(cliente.Retorno(), "");
}

// ---- the reply ----

TEST_F(FiscANeWebservice, ExtractsTheElementThePathNames) {
  const std::string resposta =
      "<resposta><corpo><numero>1</numero><serie>2</serie></corpo><numero>9</numero></resposta>";
  struct Caso {
    std::string reply;
    std::vector<std::string> caminho;
    std::string esperado;
  };
  // Each case pairs a reply and a path with the result. A path that stops matching falls back to
  // the root's child named first, or to the root itself. A root named "a" is returned whole, no
  // path or no markup returns the Body's content, and with no Body the whole reply is searched.
  const Caso casos[] = {
      {Envelope(resposta), {"corpo", "serie"}, "<serie>2</serie>"},
      {Envelope(resposta), {"numero"}, "<numero>9</numero>"},
      // A path that loses its way falls back to the root's child named first.
      {Envelope(resposta), {"corpo", "ausente"}, "<corpo><numero>1</numero><serie>2</serie></corpo>"},
      {Envelope(resposta), {"ausente"}, resposta},
      // One empty name: the Body's root element.
      {Envelope(resposta), {""}, resposta},
      // A root named "a" is returned whole.
      {Envelope("<a><numero>1</numero></a>"), {"numero"}, "<a><numero>1</numero></a>"},
      // No path, or no markup: the Body's content as it stands.
      {Envelope(resposta), {}, resposta},
      {Envelope("texto simples"), {"x"}, "texto simples"},
      {Envelope(""), {"x"}, ""},
      {"<soap:Body/>", {"x"}, ""},
      // Prefixes declared on the envelope only.
      {"<S:Envelope xmlns:S=\"urn:s\" xmlns:r=\"urn:r\"><S:Body><r:ret><r:numero>6</r:numero></r:ret></S:Body></S:Envelope>",
       {"numero"}, "<r:numero>6</r:numero>"},
      // No Body: the whole reply.
      {"<retorno><numero>3</numero></retorno>", {"numero"}, "<numero>3</numero>"},
      // The Body's name is matched without regard to case or prefix.
      {"<S:Envelope xmlns:S=\"urn:s\"><S:BODY><r><numero>4</numero></r></S:BODY></S:Envelope>",
       {"numero"}, "<numero>4</numero>"},
  };
  for (const Caso& c : casos) {
    TSoap cliente(*ane, "POST", url, tmEnviar, "text/xml");
    EXPECT_EQ(cliente.Extrair(c.reply, c.caminho), c.esperado) << c.reply;
  }

  TSoap texto(*ane, "POST", url, tmEnviar, "text/xml");
  texto.SetUseOuterXml(false);
  // With outer XML off, only the text of the matched element is returned.
  EXPECT_EQ(texto.Extrair(Envelope(resposta), {"corpo", "serie"}), "2");
  // The no-envelope variant never unwraps: its path starts at the reply's root.
  TNoSoap semEnvelope(*ane, "POST", url, tmEnviar, "text/xml");
  // The no-envelope client starts at the Envelope root, so the path must walk through Body.
  // {"numero"} finds nothing there and returns the whole reply without its declaration.
  EXPECT_EQ(semEnvelope.Extrair(Envelope("<r><numero>5</numero></r>"), {"Body", "r", "numero"}),
            "<numero>5</numero>");
  EXPECT_EQ(semEnvelope.Extrair(Envelope("<r><numero>5</numero></r>"), {"numero"}),
            Envelope("<r><numero>5</numero></r>").substr(std::string(kDecl).size()));
}

TEST(FiscANeWebserviceTexto, HtmlCodeIsUnescaped) {
  // The codigo_html element is unescaped for &lt;, &gt; and &quot;; a reply without that element
  // gives an empty string.
  EXPECT_EQ(TFiscANeWebservice::ExtrairHtml("<r><codigo_html>&lt;b&gt;&quot;x&quot;&lt;/b&gt;"
                                            "</codigo_html></r>"),
            "<codigo_html><b>\"x\"</b></codigo_html>");
  EXPECT_EQ(TFiscANeWebservice::ExtrairHtml("<r>&lt;b&gt;</r>"), "");
}

TEST_F(FiscANeWebservice, BaseUrlIsSchemeAndHost) {
  struct Caso {
    std::string url;
    std::string base;
  };
  // The base URL runs to the first slash after "//", or to the first slash when there is no
  // scheme. A URL without a path, and an empty URL, come back unchanged.
  for (const Caso& c : {Caso{"https://webserver.averba.com.br/20/index.soap?wsdl",
                             "https://webserver.averba.com.br/"},
                        Caso{"https://host.com.br", "https://host.com.br"},
                        Caso{"host/caminho/x", "host/"}, Caso{"", ""}}) {
    TSoap cliente(*ane, "POST", c.url, tmEnviar, "text/xml");
    EXPECT_EQ(cliente.BaseURL(), c.base) << c.url;
  }
}

TEST_F(FiscANeWebservice, InsurerCallsAreNotImplementedInTheBase) {
  TSoap cliente(*ane, "POST", url, tmEnviar, "text/xml");
  // The base class's Enviar and Consultar both raise this text.
  EXPECT_EQ(Mensagem([&] { cliente.Enviar("", "<m/>"); }),
            "Serviço não implementado para esta seguradora.");
  EXPECT_EQ(Mensagem([&] { cliente.Consultar("", "<m/>"); }),
            "Serviço não implementado para esta seguradora.");
}

// ---- saved files ----

TEST_F(FiscANeWebservice, SavesRequestAndReplyUnderTheCleanedPrefix) {
  // Both save flags are on, so the data files and the -soap files are written.
  ane->Configuracoes().Geral().SetSalvar(true);
  ane->Configuracoes().WebServices().SetSalvar(true);
  const std::string salvos = pasta / "salvos/";

  TSoap envio(*ane, "POST", url, tmEnviar, "text/xml");
  // Only letters and digits survive cleaning: "1.234/5-6 (x),y" becomes "123456xy".
  envio.SetPrefixo("1.234/5-6 (x),y");
  envio.SetMsgOrig("<cte>ação</cte>");
  envio.ExecutarRequisicao("a", "<m/>", "", {"numero"});
  // Each saved file gets the declaration prepended, except the raw reply, which already carries
  // its own.
  EXPECT_EQ(ReadFileBytes(salvos + "123456xy-ped-ANe.xml"), kDecl + std::string("<cte>ação</cte>"));
  EXPECT_EQ(ReadFileBytes(salvos + "123456xy-ped-ANe-soap.xml"), kDecl + envio.Envio());
  // The reply keeps its own UTF-8 declaration, never two.
  EXPECT_EQ(ReadFileBytes(salvos + "123456xy-res-ANe-soap.xml"), envio.Retorno());
  EXPECT_EQ(ReadFileBytes(salvos + "123456xy-res-ANe.xml"), kDecl + std::string("<numero>42</numero>"));

  // A consult without prefix takes the time; only the data files now.
  ane->Configuracoes().WebServices().SetSalvar(false);
  TSoap consulta(*ane, "POST", url, tmConsultar, "text/xml");
  // SetPath replaces the save folder. With no prefix the clock time 20240515103000 is used, and
  // the consult files take the -con-sit and -sit suffixes.
  consulta.SetPath(pasta / "outra");
  consulta.SetMsgOrig("<c/>");
  consulta.ExecutarRequisicao("a", "<m/>", "", {"numero"});
  const std::string outra = pasta / "outra/";
  EXPECT_EQ(ReadFileBytes(outra + "20240515103000-con-sit.xml"), kDecl + std::string("<c/>"));
  EXPECT_EQ(ReadFileBytes(outra + "20240515103000-sit.xml"),
            kDecl + std::string("<numero>42</numero>"));
  EXPECT_FALSE(std::filesystem::exists(outra + "20240515103000-con-sit-soap.xml"));
}

}  // namespace
}  // namespace quenlo::testing
