// The demo services program, started as a child process, answering the
// program's own service components over real HTTPS with the company's client
// certificate: what it answers must be what our parsers accept.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "platform/clock/clock.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/gnre_consulta_uf.h"
#include "services/gnre/guias.h"
#include "services/gnre/web_services.h"
#include "services/gtin/fisc_gtin.h"
#include "services/gtin/gtin_web_services.h"
#include "services/gtin/gtin_consulta.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/services/gnre/guia_exemplo.h"
#include "tests/support/command_output.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/demo_services/programa_demo.h"
#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"

namespace quenlo::testing {
namespace {

// Every sleep returns at once, so any wait the SSL layer asks for costs no time.
class Sono : public platform::Sleeper {
 public:
  void SleepMs(std::int64_t) override {}
};

class DemoServicesTest : public DemoServicesFixture {
 protected:
  // Builds a GNRE client for SP homologation that signs with the company PFX, saves into this
  // test's folder and validates against the source tree's schemas. Its endpoint addresses come
  // from the FiscGNREServicos.ini that the fixture writes.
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
    c.WebServices().SetTentativas(0);
    // The client keeps a pointer to sono, and that fixture member outlives the client held in each
    // test's local variable.
    gnre->SSL().SetSleeper(&sono);
    return gnre;
  }

  Sono sono;
};

TEST_F(DemoServicesTest, GnreBatchIsProcessedWithBarCodeAndControlNumber) {
  auto gnre = Gnre();
  PreencherGuiaExemplo(gnre->Guias().Add()->GNRE());
  ASSERT_TRUE(gnre->Enviar());

  TGNRERetRecepcao& ret = gnre->WebServices().Retorno();
  EXPECT_EQ(ret.codigo, demo::kGnreCodigoLoteProcessado);
  const std::string recibo = ret.numeroRecibo;
  // The control number is the receipt followed by a fixed suffix: receipt "0123456789" gives
  // "0123456789000100".
  ASSERT_EQ(recibo.size(), 10u);
  ASSERT_EQ(ret.GNRERetorno().resGuia.Count(), 1);
  const auto& guia = ret.GNRERetorno().resGuia[0];
  EXPECT_EQ(guia.SituacaoGuia, "0");
  EXPECT_EQ(guia.NumeroControle, recibo + "000100");
  EXPECT_EQ(guia.CodigoBarras.size(), 44u);
  // The 48-character line is four blocks of 12. Block b copies bar-code characters 11b..11b+10
  // into positions 12b..12b+10; e.g. block 2 copies bar-code 22..32 into 24..34, and position
  // 12b+11 holds the block's extra digit.
  EXPECT_EQ(guia.RepresentacaoNumerica.size(), 48u);
  // The digitable line is the bar code in four blocks of eleven, each with its digit.
  for (int bloco = 0; bloco < 4; ++bloco)
    EXPECT_EQ(guia.RepresentacaoNumerica.substr(bloco * 12, 11), guia.CodigoBarras.substr(bloco * 11, 11));
  // rfind at position 0 returning 0 means the payload starts with the catalogue prefix followed by
  // the control number.
  EXPECT_EQ(guia.qrcodePayload.rfind(std::string(demo::kGnrePrefixoQrCode) + guia.NumeroControle, 0), 0u);
  // The client saved the guide to a file and reports that file's path in NomeArq.
  EXPECT_TRUE(std::filesystem::exists(guia.NomeArq));

  // The same batch gets the same receipt again.
  auto outro = Gnre();
  PreencherGuiaExemplo(outro->Guias().Add()->GNRE());
  ASSERT_TRUE(outro->Enviar());
  EXPECT_EQ(outro->WebServices().Retorno().numeroRecibo, recibo);
}

// Only the principal amount differs from the example guide, and with it Enviar must throw
// EFiscDFeException carrying the catalogue's rejection reason.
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
  // The client keeps the result even after the throw, and its batch code must be the pending one.
  EXPECT_EQ(gnre->WebServices().Retorno().codigo, demo::kGnreCodigoLoteComPendencia);
}

// The schema path points at a stub schema written into the test folder, so these consults do not
// depend on the published GTIN schema; replies are not saved.
TEST_F(DemoServicesTest, GtinConsultKnowsTheCatalogue) {
  auto gtin = Criar<TFiscGTIN>();
  WriteFileBytes(pasta / "schemas/consGTIN_v1.00.xsd", "<xs:schema/>");
  TConfiguracoesGTIN& c = gtin->Configuracoes();
  c.Geral().SetSSLCryptLib(cryWinCrypt);
  c.Geral().SetSSLHttpLib(httpWinHttp);
  c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
  c.Certificados().SetSenha(kPfxPassword);
  c.Arquivos().SetPathSchemas(pasta / "schemas");
  c.Geral().SetSalvar(false);
  c.WebServices().SetUF("RS");

  // Each catalogue product must come back with cStat 9490 and its own description, NCM and CEST;
  // after that, the unknown GTIN must give 9494 and an empty description.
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

// What the GNRE and GTIN services answer must be valid against the
// published schemas, so the demo never teaches the program a reply the real
// service can't give. The GNRE QR payload is left out: the published result
// schema has no element for it.
class PublishedSchemasTest : public DemoServicesTest {
 protected:
  // xmllint's verdict on `xml` against `xsd` (below data/schemas/gnre/xsd,
  // or below data/schemas when it starts with "../../").
  std::string Validacao(const std::string& xml, const std::string& xsd) {
    // The verdict is xmllint's printed message, not its exit status: "2>&1" captures what it
    // prints, and "; true" makes the shell end with status 0 either way.
    const std::string arquivo = pasta / "resposta.xml";
    WriteFileBytes(arquivo, xml);
    // xsd is appended to data/schemas/gnre/xsd/, so "../../gtin/x.xsd" resolves to
    // data/schemas/gtin/x.xsd.
    return CommandOutput("xmllint --noout --schema '" + SourceDir() + "/data/schemas/gnre/xsd/" + xsd +
                         "' '" + arquivo + "' 2>&1; true");
  }
  // Deletes each qrcodePayload element together with its tags, searching again from the start
  // after every erase; "<a><ns1:qrcodePayload>X</ns1:qrcodePayload></a>" becomes "<a></a>".
  static std::string SemQrCode(std::string xml) {
    for (auto p = xml.find("<ns1:qrcodePayload>"); p != std::string::npos;
         p = xml.find("<ns1:qrcodePayload>")) {
      const std::string fim = "</ns1:qrcodePayload>";
      xml.erase(p, xml.find(fim, p) + fim.size() - p);
    }
    return xml;
  }
  // xmllint ends the line for a passing file with " validates"; the leading space keeps "fails to
  // validate" from matching.
  static void EsperaValido(const std::string& veredito) {
    EXPECT_NE(veredito.find(" validates"), std::string::npos) << veredito;
  }
};

// Both a processed and a rejected batch are checked: the receipt against the v1 receipt schema,
// and the result, with its QR payloads removed, against the v2 result schema.
TEST_F(PublishedSchemasTest, ReceiptAndResultOfProcessedAndRejectedBatchesValidate) {
  struct Caso {
    const char* nome;
    double valorPrincipal;
    int codigoLote;
  };
  const Caso casos[] = {{"processed", 123.45, demo::kGnreCodigoLoteProcessado},
                        {"rejected", 666.66, demo::kGnreCodigoLoteComPendencia}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto gnre = Gnre();
    TGNRE& guia = gnre->Guias().Add()->GNRE();
    PreencherGuiaExemplo(guia);
    guia.c06_valorPrincipal = Reais(caso.valorPrincipal);
    try {
      gnre->Enviar();
    } catch (const EFiscDFeException&) {
      // a rejected guide fails the send; its replies are what is checked
    }
    // Enviar() holds the reply to the batch submission, and Retorno() holds the reply to the
    // result query.
    const std::string recibo = gnre->WebServices().Enviar().RetWS();
    const std::string resultado = gnre->WebServices().Retorno().RetWS();
    ASSERT_NE(recibo.find("TRetLote_GNRE"), std::string::npos) << recibo;
    ASSERT_NE(resultado.find("TResultLote_GNRE"), std::string::npos) << resultado;
    EXPECT_EQ(gnre->WebServices().Retorno().codigo, caso.codigoLote);
    EsperaValido(Validacao(recibo, "v1/lote_gnre_recibo_v1.00.xsd"));
    EsperaValido(Validacao(SemQrCode(resultado), "v2/lote_gnre_result_v2.00.xsd"));
  }
}

// An unknown receipt makes ConsultarResultadoLote throw with the processing error text, but the
// reply with code 404 is kept and must still be a valid result document.
TEST_F(PublishedSchemasTest, UnknownReceiptReplyValidates) {
  auto gnre = Gnre();
  EXPECT_EQ(MessageOf<EFiscDFeException>([&] { gnre->ConsultarResultadoLote("1234567890"); }),
            "Erro no processamento do lote: recibo nao encontrado");
  EXPECT_EQ(gnre->WebServices().Recibo().codigo, 404);
  EsperaValido(Validacao(gnre->WebServices().Recibo().RetWS(), "v2/lote_gnre_result_v2.00.xsd"));
}

// The consult for MG and one receita parses the requirement flags out of the reply, and that same
// reply must validate against the v1 state configuration schema.
TEST_F(PublishedSchemasTest, StateConfigurationValidatesAndIsReadByTheConsult) {
  auto gnre = Gnre();
  TGNREConsultaUF& consulta = gnre->WebServices().ConsultaUF();
  consulta.Uf = "MG";
  consulta.receita = 100099;
  ASSERT_TRUE(consulta.Executar());
  EXPECT_EQ(consulta.codigo, 450);
  EXPECT_EQ(consulta.Uf, "MG");
  EXPECT_EQ(consulta.exigeReceita, "S");
  EXPECT_EQ(consulta.exigeDocumentoOrigem, "S");
  EXPECT_EQ(consulta.exigeProduto, "N");
  EsperaValido(Validacao(consulta.RetWS(), "v1/config_uf_v1.00.xsd"));
}

TEST_F(PublishedSchemasTest, GtinRepliesValidate) {
  auto gtin = Criar<TFiscGTIN>();
  TConfiguracoesGTIN& c = gtin->Configuracoes();
  c.Geral().SetSSLCryptLib(cryWinCrypt);
  c.Geral().SetSSLHttpLib(httpWinHttp);
  c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
  c.Certificados().SetSenha(kPfxPassword);
  // Unlike the earlier GTIN test, this one uses the real published GTIN schemas.
  c.Arquivos().SetPathSchemas(SourceDir() + "/data/schemas/gtin");
  c.Geral().SetSalvar(false);
  c.WebServices().SetUF("RS");
  struct Caso {
    std::string gtin;
    int cStat;
  };
  std::vector<Caso> casos;
  // The cases are every catalogue product, the unknown GTIN and one GTIN with a bad check digit,
  // each paired with the cStat the demo must answer.
  for (const auto& produto : demo::kProdutosDemo) casos.push_back({std::string(produto.gtin), 9490});
  casos.push_back({std::string(demo::kGtinDesconhecido), 9494});
  casos.push_back({"7891000000015", 9493});  // wrong check digit
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.gtin);
    try {
      gtin->Consultar(caso.gtin);
    } catch (const EFiscDFeException&) {
      // a refused consult still has its reply
    }
    EXPECT_EQ(gtin->WebServices().Consulta().cStat(), caso.cStat);
    const std::string resposta = gtin->WebServices().Consulta().RetWS();
    const auto inicio = resposta.find("<retConsGTIN");
    const auto fim = resposta.find("</retConsGTIN>");
    ASSERT_TRUE(inicio != std::string::npos && fim != std::string::npos) << resposta;
    // Only the retConsGTIN element is validated; 14 is the length of "</retConsGTIN>", so the
    // substring ends with the closing tag.
    EsperaValido(Validacao(resposta.substr(inicio, fim + 14 - inicio), "../../gtin/retConsGTIN_v1.00.xsd"));
  }
}

// Last: stops the shared program and checks it ends cleanly and quickly.
TEST_F(DemoServicesTest, ZzStopsWithinASecondOnSigterm) {
  // Parar sends SIGTERM and must see exit status 0 within a second. It also zeroes the pid, so the
  // destructor called from the suite teardown does not stop the program again.
  EXPECT_EQ(Demo().Parar(), 0);
}

}  // namespace
}  // namespace quenlo::testing
