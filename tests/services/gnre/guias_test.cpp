/*
 * Tests the TGuias list and its Guia items. Covered are the owner check, item order, file names
 * built from the identifier, generating and saving XML, alerts, preparing against the certificate,
 * reading, batch schema validation and the signature check. It also covers loading batches from
 * text, files and streams, saving a whole list, and printing and mail. The fixture's NovaGuia sets
 * the layout version in the component's configuration before adding a filled sample guide, and
 * Lote wraps guide elements in a TLote_GNRE batch.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "dfe/xml_utf8.h"
#include "platform/path/path.h"
#include "platform/text/cp1252.h"
#include "services/gnre/gnre_exception.h"
#include "services/gnre/guias.h"
#include "tests/dfe/componente_teste.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/services/gnre/componente_gnre_teste.h"
#include "tests/services/gnre/guia_exemplo.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::MessageOf;
using testing::PreencherGuiaExemplo;

class GuiasTest : public ::testing::Test {
 protected:
  // The version goes into the configuration rather than the guide, so it holds for later calls
  // until it is changed.
  Guia& NovaGuia(TVersaoGNRE versao = ve100) {
    t.Conf().Geral().SetVersaoDF(versao);
    Guia* guia = t.guias.Add();
    PreencherGuiaExemplo(guia->GNRE());
    return *guia;
  }
  // The company certificate is the one whose CNPJ matches the sample emitter; preparing compares
  // the two.
  void UsarCertificadoDaEmpresa() {
    t.Conf().Certificados().SetArquivoPFX(testing::Pki().empresa.pfxModern);
    t.Conf().Certificados().SetSenha(testing::kPfxPassword);
  }
  // Wraps the given TDadosGNRE elements in a namespaced TLote_GNRE, adding versao="2.00" when v2
  // is set.
  std::string Lote(const std::string& guias, bool v2 = false) {
    return std::string("<TLote_GNRE ") + (v2 ? "versao=\"2.00\" " : "") +
           "xmlns=\"http://www.gnre.pe.gov.br\"><guias>" + guias + "</guias></TLote_GNRE>";
  }

  testing::GuiasTeste t;
  testing::TempDir dir;
};

// The constructor throws both for a component of another kind and for null.
TEST_F(GuiasTest, OnlyTheGnreComponentMayOwnTheList) {
  auto outro = Criar<testing::TComponenteTeste>();
  EXPECT_EQ(MessageOf<EFiscGNREException>([&] { TGuias guias(outro.get()); }),
            "AOwner deve ser do tipo TFiscGNRE");
  EXPECT_EQ(MessageOf<EFiscGNREException>([&] { TGuias guias(nullptr); }),
            "AOwner deve ser do tipo TFiscGNRE");
  EXPECT_EQ(t.guias.GetNamePath(), "Guia");
}

// Insert(1) places the new item between the other two. An index of 4 on three items is rejected,
// as is GetItem(3). An emptied list yields empty INI text.
TEST_F(GuiasTest, ListKeepsItsOrder) {
  Guia* primeira = t.guias.Add();
  Guia* terceira = t.guias.Add();
  Guia* segunda = t.guias.Insert(1);
  ASSERT_EQ(t.guias.Count(), 3u);
  EXPECT_EQ(t.guias.Items(0), primeira);
  EXPECT_EQ(t.guias.Items(1), segunda);
  EXPECT_EQ(t.guias.Items(2), terceira);
  EXPECT_THROW(t.guias.Insert(4), platform::Exception);
  EXPECT_THROW(t.guias.GetItem(3), platform::Exception);
  t.guias.Clear();
  EXPECT_EQ(t.guias.Count(), 0u);
  EXPECT_EQ(t.guias.GerarIni(), "");
}

// NumID keeps only the digits, so "AB-12/3" gives "123". With no name given, the file is
// "<NumID>-gnre.xml" in the folder; a given name is used as is under the folder.
TEST_F(GuiasTest, FileNameComesFromTheDigitsOfTheIdentifier) {
  Guia& guia = NovaGuia();
  guia.GNRE().c42_identificadorGuia = "AB-12/3";
  EXPECT_EQ(guia.NumID(), "123");
  EXPECT_EQ(guia.CalcularNomeArquivoCompleto("", dir.Path()), dir / "123-gnre.xml");
  EXPECT_EQ(guia.CalcularNomeArquivoCompleto("outro.xml", dir / "sub/"), dir / "sub/outro.xml");

  // An identifier with no digits leaves no NumID, and saving throws.
  for (const char* id : {"", "ABC-/"}) {
    SCOPED_TRACE(id);
    guia.GNRE().c42_identificadorGuia = id;
    EXPECT_EQ(MessageOf<EFiscGNREException>([&] { guia.GravarXML("", dir.Path()); }),
              "ID Inválido. Impossível Salvar XML");
  }
}

// With these four settings, GerarXML also saves the file under the GNRE path in a yyyymm folder.
TEST_F(GuiasTest, GeneratingSavesIntoTheDatedGnreFolder) {
  t.Conf().Arquivos().SetSalvar(true);
  t.Conf().Arquivos().SetPathGNRE(dir / "gnre");
  t.Conf().Arquivos().SetSepararPorMes(true);
  t.Conf().Arquivos().SetEmissaoPathGNRE(true);
  Guia& guia = NovaGuia();
  const std::string xml = guia.GerarXML();
  EXPECT_EQ(xml.rfind("<TDadosGNRE><c01_UfFavorecida>PE", 0), 0u) << xml;
  EXPECT_EQ(guia.Alertas(), "");
  // The due date (March 2026) picks the month folder.
  EXPECT_EQ(testing::ReadFileBytes(dir / "gnre/202603/123-gnre.xml"),
            std::string(kDeclaracaoXmlUtf8) + xml);
}

// Alerts are joined with CRLF and have no trailing break. Each generation replaces them, so a
// clean run leaves them empty.
TEST_F(GuiasTest, AlertsOfTheLastGenerationOnePerLine) {
  Guia& guia = NovaGuia();
  guia.GNRE().c21_cepEmitente = "1";
  guia.GNRE().c22_telefoneEmitente = "1";
  guia.GerarXML();
  EXPECT_EQ(guia.Alertas(),
            "TAG:<TDadosGNRE> ID:/c21_cepEmitente(CEP Emitente) - Tamanho menor que o mínimo "
            "permitido [1].\r\n"
            "TAG:<TDadosGNRE> ID:/c22_telefoneEmitente(Telefone Emitente) - Tamanho menor que o "
            "mínimo permitido [1].");
  guia.GNRE().c21_cepEmitente = "50000000";
  guia.GNRE().c22_telefoneEmitente = "8133334444";
  guia.GerarXML();
  EXPECT_EQ(guia.Alertas(), "");
}

// Preparing adds no signature: the prepared text equals the original and starts with the
// declaration and the version attribute.
TEST_F(GuiasTest, PreparedTextCarriesTheUtf8DeclarationAndNoSignature) {
  UsarCertificadoDaEmpresa();
  Guia& guia = NovaGuia(ve200);
  guia.Assinar();
  EXPECT_EQ(guia.XMLAssinado(), guia.XMLOriginal());
  EXPECT_EQ(guia.XMLAssinado().rfind(std::string(kDeclaracaoXmlUtf8) + "<TDadosGNRE versao=", 0),
            0u);
  EXPECT_EQ(guia.XMLAssinado().find("Signature"), std::string::npos);
}

// A CNPJ that differs from the certificate's throws before any text is kept, so XMLOriginal stays
// empty.
TEST_F(GuiasTest, PreparingChecksTheEmitterAgainstTheCertificate) {
  UsarCertificadoDaEmpresa();
  Guia& guia = NovaGuia();
  guia.GNRE().c03_idContribuinteEmitente = "33000167000101";
  EXPECT_EQ(MessageOf<EFiscDFeException>([&] { guia.Assinar(); }),
            "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
  EXPECT_EQ(guia.XMLOriginal(), "");
}

TEST_F(GuiasTest, ReadingPreparesTheTextWhenNoneIsThere) {
  UsarCertificadoDaEmpresa();
  Guia& assinada = NovaGuia();
  const std::string comAssinatura =
      "<TDadosGNRE><c01_UfFavorecida>SP</c01_UfFavorecida><Signature xmlns=\"x\"/></TDadosGNRE>";
  // Text that already has a signature is kept unchanged as both the original and the prepared
  // text, and its record is read.
  assinada.SetXML(comAssinatura);
  EXPECT_EQ(assinada.XMLOriginal(), comAssinatura);
  EXPECT_EQ(assinada.XMLAssinado(), comAssinatura);
  EXPECT_EQ(assinada.GNRE().c01_UfFavorecida, "SP");

  Guia& simples = NovaGuia();
  simples.LerXML("<TDadosGNRE><c01_UfFavorecida>RJ</c01_UfFavorecida></TDadosGNRE>");
  EXPECT_EQ(simples.GNRE().c01_UfFavorecida, "RJ");
  // Not signed: reading the prepared text generates it from the record.
  EXPECT_EQ(simples.XMLAssinado().rfind(
                std::string(kDeclaracaoXmlUtf8) + "<TDadosGNRE><c01_UfFavorecida>RJ", 0),
            0u);
}

// Each layout validates against its own batch schema with two guides of different revenues.
TEST_F(GuiasTest, ValidGuidesPassTheBatchSchemaOfTheirLayout) {
  UsarCertificadoDaEmpresa();
  for (TVersaoGNRE versao : {ve100, ve200}) {
    SCOPED_TRACE(versao);
    t.guias.Clear();
    NovaGuia(versao);
    NovaGuia(versao).GNRE().c02_receita = 100048;
    EXPECT_NO_THROW(t.guias.Validar());
  }
}

// The short message names the revenue and then lists the alerts. The full message adds the schema
// detail after a CRLF, and with ExibirErroSchema off only the short one is thrown.
TEST_F(GuiasTest, FailedValidationNamesTheRevenueAndTheAlerts) {
  UsarCertificadoDaEmpresa();
  Guia& guia = NovaGuia();
  guia.GNRE().c21_cepEmitente = "123";
  const std::string alerta =
      "TAG:<TDadosGNRE> ID:/c21_cepEmitente(CEP Emitente) - Tamanho menor que o mínimo "
      "permitido [123].";
  const std::string curta = "Falha na validação dos dados da nota: 100099\r\n" + alerta;

  const std::string completa = MessageOf<EFiscGNREException>([&] { guia.Validar(); });
  EXPECT_EQ(guia.ErroValidacao(), curta);
  EXPECT_EQ(completa, guia.ErroValidacaoCompleto());
  EXPECT_EQ(completa.rfind(curta + "\r\n", 0), 0u) << completa;
  EXPECT_NE(completa.find("c21_cepEmitente"), std::string::npos) << completa;

  t.Conf().Geral().SetExibirErroSchema(false);
  EXPECT_EQ(MessageOf<EFiscGNREException>([&] { guia.Validar(); }), curta);
}

// On an empty list both checks pass and clear the error text, replacing "antes".
TEST_F(GuiasTest, UnsignedGuidesFailTheSignatureCheck) {
  std::string erros = "antes";
  EXPECT_TRUE(t.guias.VerificarAssinatura(erros));
  EXPECT_EQ(erros, "");
  EXPECT_TRUE(t.guias.ValidarRegrasdeNegocios(erros));
  EXPECT_EQ(erros, "");

  Guia& guia = NovaGuia();
  guia.SetXMLAssinado("<TDadosGNRE><c02_receita>100099</c02_receita></TDadosGNRE>");
  EXPECT_FALSE(t.guias.VerificarAssinatura(erros));
  // Each failing guide adds its ErroValidacao followed by CRLF.
  EXPECT_EQ(erros.rfind("Falha na validação da assinatura da nota: 100099\r\n", 0), 0u) << erros;
  EXPECT_EQ(erros, guia.ErroValidacao() + "\r\n");
  // The business-rule check still passes for the unsigned guide.
  EXPECT_TRUE(t.guias.ValidarRegrasdeNegocios(erros));
}

// Each TLote_GNRE batch becomes one guide however many TDadosGNRE it holds, and the record takes
// the first guide's state. A bare TDadosGNRE, or no text, adds nothing and returns false.
TEST_F(GuiasTest, LoadingFromTextAddsOneGuidePerGuideList) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::size_t guias;
    const char* uf;  // first guide's state
  };
  const std::string g1 = "<TDadosGNRE><c01_UfFavorecida>PE</c01_UfFavorecida></TDadosGNRE>";
  const std::string g2 = "<TDadosGNRE><c01_UfFavorecida>SP</c01_UfFavorecida></TDadosGNRE>";
  const std::string g3 = "<TDadosGNRE><c01_UfFavorecida>RJ</c01_UfFavorecida></TDadosGNRE>";
  const Caso casos[] = {
      {"one batch of three guides", Lote(g1 + g2 + g3), 1, "PE"},
      {"two batches", Lote(g2) + "\r\n" + Lote(g3), 2, "SP"},
      {"processed guides", "<GNREProc>" + Lote(g3) + "</GNREProc><GNREProc>" + Lote(g1) +
                               "</GNREProc>",
       2, "RJ"},
      {"a single saved guide", g1, 0, ""},
      {"nothing", "", 0, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    t.guias.Clear();
    EXPECT_EQ(t.guias.LoadFromString(c.texto), c.guias > 0);
    ASSERT_EQ(t.guias.Count(), c.guias);
    if (c.guias) {
      EXPECT_EQ(t.guias.Items(0)->GNRE().c01_UfFavorecida, c.uf);
    }
  }
}

TEST_F(GuiasTest, LoadingFromTextMayGenerateEachGuide) {
  NovaGuia();
  const std::string original = t.guias.Items(0)->GerarXML();
  t.guias.Clear();
  // True asks for each loaded guide's XML to be generated again.
  ASSERT_TRUE(t.guias.LoadFromString(Lote(original), true));
  // Regenerated from the record read, not the text loaded.
  EXPECT_EQ(t.guias.Items(0)->XMLOriginal(), original);
  EXPECT_EQ(t.guias.Items(0)->GNRE().c37_razaoSocialDestinatario, "JOAO DA SILVA");
}

// UTF-8 and Windows-1252 files must decode to the same text. The name is again matched regardless
// of case.
TEST_F(GuiasTest, LoadingFilesAndStreamsDecodesTheirText) {
  const std::string guia =
      "<TDadosGNRE><c16_razaoSocialEmitente>AÇÚCAR SÃO JOÃO</c16_razaoSocialEmitente>"
      "</TDadosGNRE>";
  struct Caso {
    const char* nome;
    std::string bytes;
  };
  const Caso casos[] = {
      {"UTF-8", Lote(guia)},
      {"Windows-1252", platform::Utf8ToCp1252(Lote(guia))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    t.guias.Clear();
    testing::WriteFileBytes(dir / "LOTE.XML", c.bytes);
    t.guias.Add();  // guides already there keep their file name
    ASSERT_TRUE(t.guias.LoadFromFile(dir / "lote.xml"));
    ASSERT_EQ(t.guias.Count(), 2u);
    EXPECT_EQ(t.guias.Items(0)->NomeArq(), "");
    // Only the guides loaded from the file take its path as their name.
    EXPECT_EQ(t.guias.Items(1)->NomeArq(), dir / "lote.xml");
    EXPECT_EQ(t.guias.Items(1)->GNRE().c16_razaoSocialEmitente, "AÇÚCAR SÃO JOÃO");
  }

  t.guias.Clear();
  std::istringstream stream(platform::Utf8ToCp1252(Lote(guia)));
  stream.get();  // the stream is read from its start whatever its position
  ASSERT_TRUE(t.guias.LoadFromStream(stream));
  EXPECT_EQ(t.guias.Items(0)->GNRE().c16_razaoSocialEmitente, "AÇÚCAR SÃO JOÃO");

  std::string memoria = "lixo";
  t.guias.Items(0)->GNRE().c16_razaoSocialEmitente = "SÃO";
  t.guias.Items(0)->GerarXML();
  // The string's old content is replaced by the Windows-1252 bytes of the generated XML.
  EXPECT_TRUE(t.guias.Items(0)->GravarStream(memoria));
  EXPECT_EQ(memoria, platform::Utf8ToCp1252(t.guias.Items(0)->XMLOriginal()));
}

TEST_F(GuiasTest, SavingTheListFollowsThePathGiven) {
  t.Conf().Arquivos().SetPathGNRE(dir / "gnre");
  t.Conf().Arquivos().SetSepararPorMes(true);
  t.Conf().Arquivos().SetEmissaoPathGNRE(true);
  NovaGuia().GNRE().c42_identificadorGuia = "1";
  NovaGuia().GNRE().c42_identificadorGuia = "2";
  // The second guide falls due in April, so it lands in a different month folder.
  t.guias.Items(1)->GNRE().c14_dataVencimento = platform::DateTime::Encode(2026, 4, 1);

  // A file name: every guide under that one name, the last one stays.
  ASSERT_TRUE(t.guias.GravarXML(dir / "um/lote.xml"));
  // The file holds guide 2 because it was written last.
  EXPECT_NE(testing::ReadFileBytes(dir / "um/lote.xml").find("<c42_identificadorGuia>2<"),
            std::string::npos);
  // The first guide's file name also points to that one shared path.
  EXPECT_EQ(t.guias.Items(0)->NomeArq(), dir / "um/lote.xml");

  // A folder: each guide under its own name there.
  ASSERT_TRUE(t.guias.GravarXML(dir / "dois/"));
  EXPECT_TRUE(platform::FileExists(dir / "dois/1-gnre.xml"));
  EXPECT_TRUE(platform::FileExists(dir / "dois/2-gnre.xml"));

  // Nothing: each guide in its own GNRE folder, by its due date.
  ASSERT_TRUE(t.guias.GravarXML());
  EXPECT_TRUE(platform::FileExists(dir / "gnre/202603/1-gnre.xml"));
  EXPECT_TRUE(platform::FileExists(dir / "gnre/202604/2-gnre.xml"));
}

// A plain file stands where a folder is expected, so saving the first guide fails.
TEST_F(GuiasTest, SavingTheListStopsAtTheFirstFailure) {
  testing::WriteFileBytes(dir / "arquivo", "nao e pasta");
  int erros = 0;
  // Counts the lines starting with "ERRO: " and marks every line as handled.
  t.componente->OnGerarLog = [&](const std::string& linha, bool& tratado) {
    if (linha.rfind("ERRO: ", 0) == 0) ++erros;
    tratado = true;
  };
  NovaGuia().GNRE().c42_identificadorGuia = "1";
  NovaGuia().GNRE().c42_identificadorGuia = "2";
  EXPECT_FALSE(t.guias.GravarXML(dir / "arquivo/"));
  // Only one error is logged, and the second guide is never tried, so its NomeArq stays empty.
  EXPECT_EQ(erros, 1);
  EXPECT_EQ(t.guias.Items(1)->NomeArq(), "");
  t.guias.Clear();
  // An empty list saves nothing and succeeds even with this path.
  EXPECT_TRUE(t.guias.GravarXML(dir / "arquivo/"));
}

// Without a printer component, printing fails both for a guide and for the list. Without a mail
// component, mailing fails before anything is generated or saved, even with saving on.
TEST_F(GuiasTest, PrintingAndMailNeedTheirComponents) {
  Guia& guia = NovaGuia();
  const std::string semImpressora = "Componente FGNREGuia não associado.";
  EXPECT_EQ(MessageOf<EFiscGNREException>([&] { guia.Imprimir(); }), semImpressora);
  EXPECT_EQ(MessageOf<EFiscGNREException>([&] { guia.ImprimirPDF(); }), semImpressora);
  EXPECT_EQ(MessageOf<EFiscGNREException>([&] { t.guias.Imprimir(); }), semImpressora);
  EXPECT_EQ(MessageOf<EFiscGNREException>([&] { t.guias.ImprimirPDF(); }), semImpressora);
  t.Conf().Arquivos().SetSalvar(true);
  t.Conf().Arquivos().SetPathGNRE(dir / "gnre");
  EXPECT_EQ(MessageOf<EFiscGNREException>([&] { guia.EnviarEmail("a@b.invalid", "GNRE"); }),
            "Componente FiscMail não associado");
  // Nothing was generated or saved for it.
  EXPECT_EQ(guia.XMLOriginal(), "");
  EXPECT_FALSE(platform::DirectoryExists(dir / "gnre"));

  // Once the printer is present, each call is recorded in order.
  t.componente->impressora = true;
  guia.Imprimir();
  t.guias.ImprimirPDF();
  EXPECT_EQ(t.componente->impressoes, (std::vector<std::string>{"guia", "pdf"}));
}

}  // namespace
}  // namespace quenlo
