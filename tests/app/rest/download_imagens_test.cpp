/*
 * Tests the product picture download. BaixaImagensProdutos walks the ITEM table in code order,
 * asks a fake HTTP server for each eligible product's GTIN, keeps a valid PNG reply as P<code>.png
 * in the image folder, writes a summary into a memo and sets IMPIMG_WEB to "S" on every product it
 * handled. Before each test the fixture writes DADOSSIS, SIPARCOD and ITEM into a temporary ERP
 * tree and points the program folder there. The data module connects on first use, so a test that
 * rewrites a table calls dm.reset() first. A manual clock records the pauses between downloads
 * instead of sleeping. The helpers PastaImagensProdutos, EnderecoImagemGtin and
 * DuracaoHoraMinutoSegundo are also tested directly.
 */
#include "app/rest/download_imagens.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/dtm_dfe.h"
#include "platform/db/table.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "tests/app/rest/png_de_teste.h"
#include "tests/fakes/fake_server.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"
#include "tests/app/modulo_dados_teste.h"
#include "tests/support/table_values.h"

namespace quenlo {
namespace {

using erp_tables::ErpTableWriter;
using platform::DateTime;
using platform::db::Cell;
using testing::FakeServer;
using testing::FakeServerOptions;
using testing::ReadFileBytes;
using testing::ScriptedReply;
using testing::TempDir;
using testing::WriteFileBytes;

// One ITEM row. Item() writes its fields to CODITEM, DESCRICAO, EAN_UNPRO, STATUS_ITM, TP_PRODUTO
// and IMPIMG_WEB.
struct Produto {
  const char* codigo;  // as ITEM stores it: right-aligned in 5
  const char* descricao;
  const char* gtin;
  const char* status;
  const char* tipo;
  const char* marca;  // IMPIMG_WEB
};

// Record order differs from code order on purpose: the walk follows the codes.
const std::vector<Produto> kProdutos = {
    {"   19", "VAZIO", "7890000000019", "A", "1", ""},
    {"   12", "LEITE CONDENSADO", "7891000100103", "A", "1", ""},
    {"   13", "CAFE TORRADO", "7896005800010", "A", "A", "N"},
    {"   14", "CAIXA", "SEM GTIN", "A", "1", ""},
    {"   15", "SACOLA", "7890000000015", "A", "5", ""},
    {"   16", "INATIVO", "7890000000016", "I", "1", ""},
    {"   17", "JA CONSULTADO", "7890000000017", "A", "1", "S"},
    {"   18", "COM FOTO", "7890000000018", "A", "1", ""},
    {"   21", "QUEDA", "7890000000021", "A", "1", ""},
    {"   22", "SEM EAN", "", "A", "1", ""},
};

// Builds a fresh company folder FIRMA01 under SIS for each test, with product code width 5, no
// system parameters and the products of kProdutos.
class DownloadImagensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Turns echo off so the recording UI only keeps its history of wait windows.
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    platform::ForceDirectories(empresa);
    // The code under test reads TABRIX.INI in the system root, so it has to exist before the data
    // module connects.
    WriteFileBytes(raiz + "/TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\n");
    Dadossis(Cell(5));
    Siparcod({});
    Item(kProdutos);
  }
  void TearDown() override {
    // Drops the data module while the UI and program folder it was created with are still set.
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }

  void Dadossis(Cell tamItem) {
    // TAM_ITEM is the code width that the range arguments are padded and cut to. The range test
    // passes an empty cell and 0, and both behave as 5.
    ErpTableWriter("DADOSSIS", empresa).Row({{"UF", "SP"}, {"TAM_ITEM", tamItem}}).Write();
  }
  // Each row: NO_REG, CHAVE, OPCAO.
  void Siparcod(const std::vector<std::vector<Cell>>& linhas) {
    ErpTableWriter tabela("SIPARCOD", empresa);
    // at() throws if a row has fewer than three cells, so a malformed case fails loudly instead of
    // writing a partial row.
    for (const auto& l : linhas) tabela.Row({{"NO_REG", l.at(0)}, {"CHAVE", l.at(1)}, {"OPCAO", l.at(2)}});
    tabela.Write();
  }
  // Without the description the walk's query fails once the loop has begun.
  void Item(const std::vector<Produto>& produtos, bool comDescricao = true) {
    ErpTableWriter tabela("ITEM", empresa);
    // Used only by the failure test, so that the walk's query breaks after the loop has started.
    if (!comDescricao) tabela.WithoutColumn("DESCRICAO");
    for (const Produto& p : produtos) {
      std::vector<erp_tables::NamedCell> linha = {{"CODITEM", p.codigo},    {"EAN_UNPRO", p.gtin},
                                                  {"STATUS_ITM", p.status}, {"TP_PRODUTO", p.tipo},
                                                  {"IMPIMG_WEB", p.marca}};
      if (comDescricao) linha.emplace_back("DESCRICAO", p.descricao);
      tabela.Row(linha);
    }
    tabela.Write();
  }

  // Connects on first use only, so any table writes made before this call are what the module
  // sees.
  Tdtm_DFE& DataModule() {
    if (!dm) {
      dm = testing::ModuloDadosConectado(empresa, raiz, relogio, dir / "KPLOGACESSO.LOG");
    }
    return *dm;
  }

  // An empty first code means no range at all. The optional esc callback stands in for the main
  // window's Escape check, and the pause goes to the manual clock, so no real sleeping happens.
  void Executa(const std::string& primeiro = "", const std::string& ultimo = "",
               std::function<bool()> esc = {}) {
    BaixaImagensOpcoes opcoes;
    opcoes.primeiroProduto = primeiro;
    opcoes.ultimoProduto = ultimo;
    opcoes.enderecoServico = servidor.Url();
    opcoes.usuarioPressionouEsc = std::move(esc);
    opcoes.pausa = &relogio;
    BaixaImagensProdutos(DataModule(), memo, opcoes);
  }

  // IMPIMG_WEB of every product, read back from the table file.
  std::map<std::string, std::string> Marcas() {
    // Keys are the codes as stored, with their leading blanks, for example "   12".
    return testing::ColumnByKey(empresa, "ITEM", "CODITEM", "IMPIMG_WEB");
  }

  std::vector<std::string> Pedidos() const {
    std::vector<std::string> caminhos;
    // Paths only, in arrival order, so the tests can check both which GTINs were requested and the
    // order of the walk.
    for (const auto& pedido : servidor.Received()) caminhos.push_back(pedido.path);
    return caminhos;
  }

  std::string Memo() const { return memo.toPlainText().toStdString(); }

  // Plain HTTP, so servidor.Url() gives an http address that needs no certificate.
  static FakeServerOptions HttpSimples() {
    FakeServerOptions opcoes;
    opcoes.tls = false;
    return opcoes;
  }

  TempDir dir;
  std::string raiz = dir / "SIS";
  std::string empresa = raiz + "/FIRMA01";
  platform::RecordingUi ui;
  platform::ManualClock relogio{DateTime::Encode(2026, 12, 12, 10, 0, 0, 0)};
  FakeServer servidor{HttpSimples()};
  QPlainTextEdit memo;
  std::unique_ptr<Tdtm_DFE> dm;
};

// Of the ten products, only 12, 13, 19 and 21 are requested. 14 has no usable GTIN, 15 has type 5,
// 16 is inactive, 17 is already marked "S", 18 already has P18.png and 22 has an empty GTIN. The
// replies are 200 with a PNG, 404 with an HTML page, 200 with an empty body, and a dropped
// connection.
TEST_F(DownloadImagensTest, StoresPicturesListsMissingOnesAndMarksEveryProductHandled) {
  const std::string png = testing::PngDeTeste();
  servidor.Script("/api/gtin/7891000100103", ScriptedReply::With(200, png));
  servidor.Script("/api/gtin/7896005800010", ScriptedReply::With(404, "<html>GTIN desconhecido</html>"));
  servidor.Script("/api/gtin/7890000000019", ScriptedReply::With(200, ""));
  servidor.Script("/api/gtin/7890000000021", ScriptedReply::Drop());
  WriteFileBytes(empresa + "/P18.png", "a picture the ERP already has");

  Executa();

  // Product 18 already had its picture: no request and no pause for it.
  EXPECT_EQ(Pedidos(), (std::vector<std::string>{"/api/gtin/7891000100103", "/api/gtin/7896005800010",
                                                 "/api/gtin/7890000000019", "/api/gtin/7890000000021"}));
  // One pause per request made. Product 18 gets no pause because it was never requested.
  EXPECT_EQ(relogio.SleptMs(), 4 * kPausaEntreDownloadsMs);
  // The summary lists only the product with a stored PNG as found, and 13, 19 and 21 as missing.
  // The four seconds are the pauses taken on the manual clock.
  EXPECT_EQ(Memo(),
            "Produtos com fotos adicionadas:\n\n"
            "   12 - LEITE CONDENSADO\n"
            "Total Produtos Econtrados: 1\n"
            "\n\nProdutos não encontrados fotos:\n\n"
            "   13 - CAFE TORRADO\n"
            "   19 - VAZIO\n"
            "   21 - QUEDA\n"
            "Total Produtos não Econtrados: 3\n"
            "\n"
            "Tempo total gasto: 00:00:04\n");
  EXPECT_EQ(ReadFileBytes(empresa + "/P12.png"), png);
  EXPECT_EQ(ReadFileBytes(empresa + "/P18.png"), "a picture the ERP already has");
  // The rejected replies leave neither the final name nor the PTemp download behind.
  for (const char* ausente : {"P13.png", "P19.png", "P21.png", "PTemp12.png", "PTemp13.png", "PTemp19.png",
                              "PTemp21.png"})
    EXPECT_FALSE(std::filesystem::exists(empresa + "/" + ausente)) << ausente;
  // The requested products, including 13, which started as "N", and the ones skipped for having a
  // picture or an earlier mark, end as "S". Products excluded by GTIN, type or status keep "".
  EXPECT_EQ(Marcas(), (std::map<std::string, std::string>{{"   12", "S"},
                                                          {"   13", "S"},
                                                          {"   14", ""},
                                                          {"   15", ""},
                                                          {"   16", ""},
                                                          {"   17", "S"},
                                                          {"   18", "S"},
                                                          {"   19", "S"},
                                                          {"   21", "S"},
                                                          {"   22", ""}}));
  // The wait text carries the code as stored, padded to five characters.
  EXPECT_EQ(ui.WaitHistory().front(), "Aguarde - Consultando imagens do Produto:    12");
  EXPECT_FALSE(ui.WaitShown());
  // The query and the table are both closed once the walk ends.
  EXPECT_FALSE(DataModule().adsq_Auxiliar.Active());
  EXPECT_FALSE(DataModule().adst_ITEM.Active());

  // A second run finds nothing left to ask for.
  servidor.ClearReceived();
  memo.clear();
  Executa();
  EXPECT_TRUE(Pedidos().empty());
  EXPECT_EQ(Memo(),
            "Produtos com fotos adicionadas:\n\nTotal Produtos Econtrados: 0\n"
            "\n\nProdutos não encontrados fotos:\n\nTotal Produtos não Econtrados: 0\n"
            "\nTempo total gasto: 00:00:00\n");
}

// In the last case, "1' OR '1'='1" is cut to the width of 5, giving "1' OR". It is compared as a
// literal code and matches no product. With no first code, the range line disappears and the whole
// table is walked, even past the last code.
TEST_F(DownloadImagensTest, RangeOfCodesFromTheArguments) {
  const struct {
    const char* nome;
    Cell tamItem;
    const char* primeiro;
    const char* ultimo;
    const char* linhaFaixa;  // "" when the memo has no range line
    std::vector<std::string> gtins;
  } casos[] = {
      {"12 a 20", Cell(5), "12", "20", "Consulta realizada nos produtos de código 12 a 20\n\n",
       {"7891000100103", "7896005800010", "7890000000018", "7890000000019"}},
      {"largura vazia vale 5", Cell(), " 12 ", "20", "Consulta realizada nos produtos de código 12 a 20\n\n",
       {"7891000100103", "7896005800010", "7890000000018", "7890000000019"}},
      {"largura zero vale 5", Cell(0), "13", "13", "Consulta realizada nos produtos de código 13 a 13\n\n",
       {"7896005800010"}},
      {"sem primeiro codigo", Cell(5), "", "13", "",
       {"7891000100103", "7896005800010", "7890000000018", "7890000000019", "7890000000021"}},
      {"aspas ficam no valor", Cell(5), "1' OR '1'='1", "99",
       "Consulta realizada nos produtos de código 1' OR a 99\n\n", {}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The previous case marked products "S", so the tables are rewritten and the data module
    // reconnects to read them.
    dm.reset();
    Dadossis(caso.tamItem);
    Item(kProdutos);
    servidor.ClearReceived();
    memo.clear();
    Executa(caso.primeiro, caso.ultimo);
    std::vector<std::string> esperados;
    for (const std::string& gtin : caso.gtins) esperados.push_back("/api/gtin/" + gtin);
    EXPECT_EQ(Pedidos(), esperados);
    const std::string inicio = std::string(caso.linhaFaixa) + "Produtos com fotos adicionadas:";
    // Only the start of the memo is checked: the optional range line, then the summary header.
    EXPECT_EQ(Memo().substr(0, inicio.size()), inicio);
  }
}

// Only SIPARCOD row 14, key 406 with option "1" moves pictures to the system root's img folder.
// Any other value, key, or no row at all keeps them in the company folder.
TEST_F(DownloadImagensTest, ImageFolderFromTheSystemParameter) {
  const struct {
    const char* nome;
    std::vector<std::vector<Cell>> parametros;
    std::string pasta;
  } casos[] = {
      {"opcao 1", {{14, 406, "1"}}, raiz + "/img/"},
      {"opcao 0", {{14, 406, "0"}}, empresa + "/"},
      {"outra chave", {{14, 407, "1"}}, empresa + "/"},
      {"sem parametro", {}, empresa + "/"},
  };
  for (const auto& caso : casos) {
    dm.reset();
    Siparcod(caso.parametros);
    EXPECT_EQ(PastaImagensProdutos(DataModule()), caso.pasta) << caso.nome;
  }

  // The img folder is made by the run and receives the picture.
  dm.reset();
  Siparcod({{14, 406, "1"}});
  servidor.Script("/api/gtin/7891000100103", ScriptedReply::With(200, testing::PngDeTeste()));
  Executa("12", "12");
  EXPECT_EQ(ReadFileBytes(raiz + "/img/P12.png"), testing::PngDeTeste());
}

TEST_F(DownloadImagensTest, FolderThatCannotBeMadeStopsBeforeAnyProductIsMarked) {
  Siparcod({{14, 406, "1"}});
  // Points the system path at a missing parent, so the img folder can't be created.
  DataModule().sPath_SISTEMA = dir / "NAO_EXISTE/";
  // The run throws before any request or mark, yet the memo still gets its summary with zero
  // totals.
  EXPECT_THROW(Executa(), platform::Exception);
  EXPECT_TRUE(Pedidos().empty());
  EXPECT_EQ(Marcas().at("   12"), "");
  EXPECT_NE(Memo().find("Total Produtos não Econtrados: 0\n"), std::string::npos);
}

// The callback answers false for product 12 and true before product 13, so only 12 is requested
// and marked.
TEST_F(DownloadImagensTest, EscapeInTheMainWindowStopsBeforeTheNextProduct) {
  servidor.Script("/api/gtin/7891000100103", ScriptedReply::With(200, testing::PngDeTeste()));
  int consultas = 0;
  bool esperaCancelavel = true;
  Executa("", "", [&] {
    // The wait window is up, Escape allowed on it, while the flag is read.
    esperaCancelavel = esperaCancelavel && ui.WaitShown() && ui.WaitCancelAllowed();
    // Returns true on its second call, which comes before the second product.
    return ++consultas == 2;
  });
  EXPECT_TRUE(esperaCancelavel);
  EXPECT_EQ(Pedidos(), std::vector<std::string>{"/api/gtin/7891000100103"});
  EXPECT_EQ(Marcas().at("   12"), "S");
  // Product 13 keeps its earlier "N" because the walk stopped before reaching it.
  EXPECT_EQ(Marcas().at("   13"), "N");
  EXPECT_NE(Memo().find("   12 - LEITE CONDENSADO\nTotal Produtos Econtrados: 1\n"), std::string::npos);
  EXPECT_FALSE(ui.WaitShown());
}

// Without DESCRICAO the walk fails inside the loop. The summary is still written, both datasets
// are closed and the wait window is hidden.
TEST_F(DownloadImagensTest, FailureInsideTheLoopStillWritesTheSummary) {
  Item(kProdutos, /*comDescricao=*/false);
  EXPECT_THROW(Executa(), platform::Exception);
  EXPECT_EQ(Memo(),
            "Produtos com fotos adicionadas:\n\nTotal Produtos Econtrados: 0\n"
            "\n\nProdutos não encontrados fotos:\n\nTotal Produtos não Econtrados: 0\n"
            "\nTempo total gasto: 00:00:00\n");
  EXPECT_FALSE(DataModule().adsq_Auxiliar.Active());
  EXPECT_FALSE(DataModule().adst_ITEM.Active());
  EXPECT_FALSE(ui.WaitShown());
}

// A code containing a slash would put the picture outside the folder. It is listed missing with no
// request, yet still marked "S".
TEST_F(DownloadImagensTest, CodeThatWouldLeaveTheFolderIsListedMissingWithoutARequest) {
  Item({{"  1/2", "BARRA", "7891000100103", "A", "1", ""}});
  servidor.Script("/api/gtin/7891000100103", ScriptedReply::With(200, testing::PngDeTeste()));
  Executa();
  EXPECT_TRUE(Pedidos().empty());
  EXPECT_NE(Memo().find("  1/2 - BARRA\nTotal Produtos não Econtrados: 1"), std::string::npos);
  EXPECT_EQ(Marcas().at("  1/2"), "S");
}

// A folder named P12.png blocks the rename of PTemp12.png. The product is counted missing and the
// temporary download is removed.
TEST_F(DownloadImagensTest, PictureThatCannotTakeItsNameIsNotCountedAsAdded) {
  // A folder already holds the picture's name: the download can't be renamed.
  platform::ForceDirectories(empresa + "/P12.png");
  servidor.Script("/api/gtin/7891000100103", ScriptedReply::With(200, testing::PngDeTeste()));
  Executa("12", "12");
  EXPECT_NE(Memo().find("Total Produtos Econtrados: 0\n"), std::string::npos);
  EXPECT_NE(Memo().find("   12 - LEITE CONDENSADO\nTotal Produtos não Econtrados: 1"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(empresa + "/PTemp12.png"));
}

// The GTIN is trimmed, and slash, question mark, equals, hash and blank are percent-encoded, so it
// stays one segment after /api/gtin/.
TEST(EnderecoImagemGtin, KeepsTheGtinOnePathSegment) {
  const struct {
    const char* gtin;
    const char* endereco;
  } casos[] = {
      {"7891000100103", "http://h:9000/api/gtin/7891000100103"},
      {" 7891000100103 ", "http://h:9000/api/gtin/7891000100103"},
      {"../admin?x=1#y", "http://h:9000/api/gtin/..%2Fadmin%3Fx%3D1%23y"},
      {"78 91", "http://h:9000/api/gtin/78%2091"},
  };
  for (const auto& caso : casos) EXPECT_EQ(EnderecoImagemGtin("http://h:9000", caso.gtin), caso.endereco);
}

// Milliseconds are cut down to whole seconds, so 999 gives 00:00:00. Hours don't wrap at 24:
// 90000000 ms is 25 hours.
TEST(DuracaoHoraMinutoSegundo, Formats) {
  const struct {
    std::int64_t ms;
    const char* texto;
  } casos[] = {{0, "00:00:00"}, {999, "00:00:00"}, {61000, "00:01:01"}, {3723000, "01:02:03"},
               {90000000, "25:00:00"}};
  for (const auto& caso : casos) EXPECT_EQ(DuracaoHoraMinutoSegundo(caso.ms), caso.texto);
}

}  // namespace
}  // namespace quenlo
