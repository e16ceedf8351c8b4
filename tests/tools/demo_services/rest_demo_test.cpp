// The demo program's tax-classification and product-picture services
// answering the program's own downloads (operations 8 and 7), configured
// only through QuenloREST.ini.
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/dtm_dfe.h"
#include "app/rest/cclasstrib.h"
#include "app/rest/download_imagens.h"
#include "app/rest/imagem_png_valida.h"
#include "platform/clock/clock.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/error.h"
#include "platform/ui/recording_ui.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/gui_application.h"
#include "tests/support/message_of.h"
#include "tests/tools/demo_services/programa_demo.h"
#include "tools/demo_services/demo_catalog.h"
#include "tools/erp_tables/erp_table_writer.h"
#include "tests/app/modulo_dados_teste.h"
#include "tests/support/table_values.h"

namespace quenlo::testing {
namespace {

using erp_tables::ErpTableWriter;
using platform::DateTime;

// Points QUENLO_CERTSTORE at the test PKI's certificate store for each test, so the
// tax-classification download can pick the company certificate by its serial; the variable is set
// after the base SetUp and removed before the base TearDown.
class ClassTribDemoTest : public DemoServicesFixture {
 protected:
  void SetUp() override {
    DemoServicesFixture::SetUp();
    ::setenv("QUENLO_CERTSTORE", Pki().storeRoot.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("QUENLO_CERTSTORE");
    DemoServicesFixture::TearDown();
  }
};

// The first CST group must be "000", keep its accented description and start with item "000001";
// every CST code has three characters, and each cClassTrib in a group begins with that group's
// CST.
TEST_F(ClassTribDemoTest, TableComesWithTheCompanyCertificateAndKeepsItsAccents) {
  const std::string tabela = BaixaClassTrib(Pki().empresa.serialHex);

  const auto json = nlohmann::json::parse(tabela);
  ASSERT_TRUE(json.is_array());
  ASSERT_GE(json.size(), 1u);
  EXPECT_EQ(json[0]["CST"], "000");
  EXPECT_EQ(json[0]["DescricaoCST"], "Tributação integral");
  EXPECT_EQ(json[0]["classificacoesTributarias"][0]["cClassTrib"], "000001");
  for (const auto& cst : json) {
    SCOPED_TRACE(cst.dump());
    EXPECT_EQ(cst["CST"].get<std::string>().size(), 3u);
    for (const auto& item : cst["classificacoesTributarias"])
      EXPECT_EQ(item["cClassTrib"].get<std::string>().rfind(cst["CST"].get<std::string>(), 0), 0u);
  }

  // The saved file is the downloaded text with the UTF-8 byte order mark in front and is otherwise
  // the same, byte for byte.
  const std::string arquivo = GravaRetornoClassTrib(pasta.Path(), tabela);
  EXPECT_EQ(ReadFileBytes(arquivo), "\xEF\xBB\xBF" + tabela);
}

// An empty serial means no client certificate is presented; the service's 403 reaches the caller
// as a platform::Exception that carries the status line.
TEST_F(ClassTribDemoTest, WithoutACertificateTheServiceForbids) {
  EXPECT_EQ(MessageOf<platform::Exception>([] { BaixaClassTrib(""); }), "Erro HTTP 403: Forbidden");
}

// ---- Product pictures -------------------------------------------------------

class ImagensDemoTest : public DemoServicesFixture {
 protected:
  // Builds the smallest company folder the picture download reads: tag-named compound indexes, a
  // DADOSSIS row with five-character item codes, an empty SIPARCOD, and one active ITEM row for
  // each catalogue product plus the unknown GTIN.
  void SetUp() override {
    DemoServicesFixture::SetUp();
    GuiApplication();
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    std::filesystem::create_directories(empresa);
    WriteFileBytes(raiz + "/TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\n");
    ErpTableWriter("DADOSSIS", empresa).Row({{"UF", "SP"}, {"TAM_ITEM", 5}}).Write();
    ErpTableWriter("SIPARCOD", empresa).Write();
    // Every product of the catalogue, and one GTIN no service knows.
    ErpTableWriter item("ITEM", empresa);
    const auto produto = [&](int codigo, std::string_view descricao, std::string_view gtin) {
      // Four spaces in front of the number turn code 1 into "    1", which is the form the memo
      // lines and the Marcas keys use.
      item.Row({{"CODITEM", "    " + std::to_string(codigo)}, {"DESCRICAO", std::string(descricao)},
                {"EAN_UNPRO", std::string(gtin)}, {"STATUS_ITM", "A"}, {"TP_PRODUTO", "1"}});
    };
    int codigo = 1;
    // Catalogue products take codes 1, 2, 3 in catalogue order, and the unknown GTIN takes the
    // next code, which is 4 in the expected output.
    for (const auto& p : demo::kProdutosDemo) produto(codigo++, p.descricao, p.gtin);
    produto(codigo, "DESCONHECIDO", demo::kGtinDesconhecido);
    item.Write();
  }
  void TearDown() override {
    // The data module is released while the recording UI is still current; only after that is the
    // UI detached.
    dm.reset();
    platform::SetCurrentUi(nullptr);
    DemoServicesFixture::TearDown();
  }

  // Each call builds a new connected data module that replaces any earlier one, and its access log
  // goes inside the test folder.
  Tdtm_DFE& DataModule() {
    dm = testing::ModuloDadosConectado(empresa, raiz, relogio, pasta / "KPLOGACESSO.LOG");
    return *dm;
  }

  // Maps each item code to its IMPIMG_WEB mark as it stands after the download.
  std::map<std::string, std::string> Marcas() {
    return testing::ColumnByKey(empresa, "ITEM", "CODITEM", "IMPIMG_WEB");
  }

  std::string raiz = pasta / "SIS";
  std::string empresa = raiz + "/FIRMA01";
  platform::RecordingUi ui;
  // Also passed to the download as its pause, so the elapsed time in the memo comes from this
  // clock and is a fixed 00:00:04 rather than wall time.
  platform::ManualClock relogio{DateTime::Encode(2026, 12, 12, 10, 0, 0, 0)};
  std::unique_ptr<Tdtm_DFE> dm;
};

// Codes 1 and 2 have pictures, while 3 and the unknown GTIN do not; the memo text must match
// exactly, headings and totals included.
TEST_F(ImagensDemoTest, CatalogueProductsWithPicturesGetThemTheOthersAreListedMissing) {
  QPlainTextEdit memo;
  BaixaImagensOpcoes opcoes;
  opcoes.pausa = &relogio;
  BaixaImagensProdutos(DataModule(), memo, opcoes);

  EXPECT_EQ(memo.toPlainText().toStdString(),
            "Produtos com fotos adicionadas:\n\n"
            "    1 - ARROZ BRANCO TIPO 1 PACOTE 5KG\n"
            "    2 - OLEO DE SOJA REFINADO 900ML\n"
            "Total Produtos Econtrados: 2\n"
            "\n\nProdutos não encontrados fotos:\n\n"
            "    3 - CAFE TORRADO E MOIDO 500G\n"
            "    4 - DESCONHECIDO\n"
            "Total Produtos não Econtrados: 2\n"
            "\n"
            "Tempo total gasto: 00:00:04\n");
  EXPECT_TRUE(ImagemPNGValida(empresa + "/P1.png"));
  EXPECT_TRUE(ImagemPNGValida(empresa + "/P2.png"));
  // Each product has its own picture.
  EXPECT_NE(ReadFileBytes(empresa + "/P1.png"), ReadFileBytes(empresa + "/P2.png"));
  // Neither missing product leaves a final or temporary picture file behind.
  for (const char* ausente : {"P3.png", "P4.png", "PTemp3.png", "PTemp4.png"})
    EXPECT_FALSE(std::filesystem::exists(empresa + "/" + ausente)) << ausente;
  // Every product, found or not, ends up marked "S".
  EXPECT_EQ(Marcas(), (std::map<std::string, std::string>{
                          {"    1", "S"}, {"    2", "S"}, {"    3", "S"}, {"    4", "S"}}));
}

}  // namespace
}  // namespace quenlo::testing
