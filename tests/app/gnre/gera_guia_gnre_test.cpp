/*
 * Tests how a GNRE guide is built from the ERP tables. A parameterised table checks which state
 * extra field RegraCampoExtraGNRE picks for an environment, revenue code and state. A fixture
 * writes DADOSSIS, CLIENTES and one LFGNRE row into a temporary company folder, and
 * PreencheGuiaGNRE then reads them through the data module. Each builder test writes its guide row
 * before connecting. The lookups BuscaReciboGNRE and BuscaGuiaGNRE are checked to take the guide
 * code as a value and to report a failing query once.
 */
#include "app/gnre/gera_guia_gnre.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "app/dtm_dfe.h"
#include "dfe/criar.h"
#include "platform/clock/clock.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/guias.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo {
namespace {

using erp_tables::ErpTableWriter;
using platform::DateTime;
using platform::Money;
using platform::db::Cell;
using testing::TempDir;

// Passed to the rule as the document key and expected back as the value of every T or N field. The
// builder cases also expect it whole as the document of origin for kinds 22 and 24.
constexpr const char* kChave = "35261211222333000181550010000012341000012345";

// ---------------------------------------------------------------- extra field

struct CasoCampoExtra {
  // Also becomes the test name's suffix, through the name generator at the end of the
  // instantiation.
  const char* nome;
  TFiscTipoAmbiente ambiente;
  const char* receita;
  const char* uf;
  // When false the rule must return no field, and codigo, tipo and valor are not checked.
  bool encontrado;
  int codigo;
  const char* tipo;
  const char* valor;
};

class CampoExtraTest : public ::testing::TestWithParam<CasoCampoExtra> {};

// The date argument is what the rule is expected to return for D fields; the key is what it
// returns for T and N fields.
TEST_P(CampoExtraTest, ChoosesTheStatesField) {
  const auto& c = GetParam();
  const auto campo = RegraCampoExtraGNRE(c.ambiente, c.receita, c.uf, kChave, "2026-12-12");
  ASSERT_EQ(campo.has_value(), c.encontrado);
  if (!campo) return;
  EXPECT_EQ(campo->codigo, c.codigo);
  EXPECT_EQ(campo->tipo, c.tipo);
  EXPECT_EQ(campo->valor, c.valor);
}

// Cases cover both environments, a code shared between states and a state known only by its
// abbreviation. They also check exact comparison: a lower-case state or a code with a trailing
// space finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Regras, CampoExtraTest,
    ::testing::Values(
        CasoCampoExtra{"ProducaoRjDate", taProducao, "100102", "RJ", true, 117, "D", "2026-12-12"},
        CasoCampoExtra{"ProducaoAmSharedCode", taProducao, "100129", "AM", true, 12, "T", kChave},
        CasoCampoExtra{"ProducaoAcLastRow", taProducao, "100102", "AC", true, 120, "T", kChave},
        CasoCampoExtra{"ProducaoSergipeByAbbreviation", taProducao, "100056", "SE", true, 115, "D", "2026-12-12"},
        CasoCampoExtra{"ProducaoCeNone", taProducao, "100137", "CE", false, 0, "", ""},
        CasoCampoExtra{"HomologacaoCeNumeric", taHomologacao, "100137", "CE", true, 35, "N", kChave},
        CasoCampoExtra{"HomologacaoCeOtherCode", taHomologacao, "100099", "CE", false, 0, "", ""},
        CasoCampoExtra{"HomologacaoSergipe", taHomologacao, "100102", "SE", true, 94, "T", kChave},
        CasoCampoExtra{"HomologacaoRoOwnCode", taHomologacao, "100148", "RO", true, 52, "T", kChave},
        CasoCampoExtra{"HomologacaoAlNone", taHomologacao, "600016", "AL", false, 0, "", ""},
        CasoCampoExtra{"SaoPauloNever", taProducao, "100099", "SP", false, 0, "", ""},
        CasoCampoExtra{"StateComparedExactly", taProducao, "100102", "rj", false, 0, "", ""},
        CasoCampoExtra{"CodeComparedExactly", taProducao, "100102 ", "RJ", false, 0, "", ""},
        CasoCampoExtra{"SergipeByNameIsNoState", taProducao, "100099", "Sergipe", false, 0, "", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- builder

using Linha = std::map<std::string, Cell>;

// Each test gets a fresh temporary SIS/FIRMA01 folder with a TABRIX.INI in SIS. The data module is
// built on a manual clock set to 12 December 2026 at 09:30, so dates taken from the clock are
// fixed.
class GuiaGnreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    platform::ForceDirectories(empresa);
    testing::WriteFileBytes(dir / "SIS/TABRIX.INI", "[GERAL]\r\n");
    // Points the program directory at the temporary folder; TearDown unsets it so later tests do
    // not inherit it.
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = empresa;
    opcoes.relogio = &clock;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    dm = std::make_unique<Tdtm_DFE>(opcoes);
    dm->sPath_Empresa = empresa;
    // Company and customer tables exist before any connection opens; the guide row is left to each
    // test.
    Empresa();
    Clientes();
  }
  void TearDown() override {
    dm.reset();
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }

  // The company row gives the emitter's data. The tests expect COD_MUN 3550308 to come out as
  // 50308 and CEP 01310-100 as 01310100.
  void Empresa() {
    ErpTableWriter("DADOSSIS", empresa)
        .Row({{"UF", "SP"},
              {"EMPRESA", "TRANSPORTES TESTE LTDA"},
              {"CGC", "11222333000181"},
              {"END", "RUA DAS FLORES"},
              {"NUMERO", "100"},
              {"COD_MUN", "3550308"},
              {"CEP", "01310-100"},
              {"TELEFONE", "1133334444"}})
        .Write();
  }
  // Customer 000010 has both a CNPJ and a CPF, so it shows the CNPJ taking precedence. Customer
  // 000020 has only a CPF, which gives identification type 2.
  void Clientes() {
    ErpTableWriter("CLIENTES", empresa)
        .Row({{"CODIGO_CLI", "000010"},
              {"NOME_CLI", "COMERCIO EXEMPLO LTDA"},
              {"CGC_CLI", "33444555000172"},
              {"CPF_CLI", "12345678909"},
              {"INSEST_CLI", "110042490114"},
              {"CIDADE_CLI", "RIO"},
              {"ESTADO_CLI", "RJ"},
              {"COD_MUN", "3304557"}})
        .Row({{"CODIGO_CLI", "000020"},
              {"NOME_CLI", "JOSE DA SILVA"},
              {"CPF_CLI", "12345678909"},
              {"CIDADE_CLI", "BH"},
              {"ESTADO_CLI", "MG"},
              {"COD_MUN", "3106200"}})
        .Write();
  }
  // One LFGNRE row (code 7) from a base row with `mudancas` applied.
  void Guia(const Linha& mudancas) {
    // The base row is a simple guide favouring RJ with revenue 100102 and document kind 10. Each
    // key in `mudancas` overwrites the base value, and a null value, as in NoMonth, is written as
    // given.
    Linha l = {{"CODIGO_GNR", 7},          {"COD_CLI", "000010"},   {"TIPO_REG", "1"},
               {"CHAVE_DFE", kChave},      {"VENCTO", DateTime::Encode(2026, 12, 20)},
               {"DT_PGTO", DateTime::Encode(2026, 12, 21)},       {"UF_CONTRIB", "SP"},
               {"UF_FAVOR", "RJ"},         {"VALOR", 150.75},       {"VALOR_OPER", 1507.5},
               {"PRODUTO", "89"},          {"COD_REC", "100102"},   {"DET_REC", "000055"},
               {"MES_REF", 11},            {"ANO_REF", 2026},       {"NUM_CONV", "CONV 1"},
               {"TPDOC_GNR", "10"},        {"GNRE_ST", "S"},        {"INS_SUBST", "777888999"},
               {"RECIBO", "2600012345"}};
    // The map holds one entry per column, so assigning replaces the base value instead of adding a
    // second cell.
    for (const auto& [k, v] : mudancas) l[k] = v;
    ErpTableWriter("LFGNRE", empresa).Row(std::vector<erp_tables::NamedCell>(l.begin(), l.end())).Write();
  }
  void Conecta() {
    dm->AdsConnection1.SetPath(empresa);
    dm->AdsConnection1.Connect();
  }
  // Connects, fills the guide for `codigo` and returns the first guide. The count check makes a
  // builder that appends instead of replacing fail here.
  TGNRE& Preenche(const char* codigo = "7") {
    Conecta();
    PreencheGuiaGNRE(*dm, *gnre, codigo);
    EXPECT_EQ(gnre->Guias().Count(), 1u);
    return gnre->Guias().Items(0)->GNRE();
  }

  TempDir dir;
  std::string empresa = dir / "SIS/FIRMA01";
  platform::RecordingUi ui;
  platform::ManualClock clock{DateTime::Encode(2026, 12, 12, 9, 30, 0)};
  std::unique_ptr<Tdtm_DFE> dm;
  std::unique_ptr<TFiscGNRE> gnre = Criar<TFiscGNRE>();
};

TEST_F(GuiaGnreTest, FillsTheGuideFromTheGuideCustomerAndCompanyRows) {
  gnre->Configuracoes().WebServices().SetAmbiente(taProducao);
  Guia({});
  const TGNRE& g = Preenche();
  EXPECT_EQ(gnre->Configuracoes().WebServices().UF(), "SP");
  EXPECT_EQ(g.c01_UfFavorecida, "RJ");
  EXPECT_EQ(g.tipoGNRE, tgSimples);
  EXPECT_EQ(g.c02_receita, 100102);
  EXPECT_EQ(g.c03_idContribuinteEmitente, "11222333000181");
  EXPECT_EQ(g.c04_docOrigem, "001234");  // the last six digits of the invoice number
  EXPECT_EQ(g.c06_valorPrincipal, Money::FromDouble(1507.5));
  EXPECT_EQ(g.c10_valorTotal, Money::FromDouble(150.75));
  EXPECT_EQ(g.c14_dataVencimento, DateTime::Encode(2026, 12, 20));
  EXPECT_EQ(g.c15_convenio, "CONV 1");
  EXPECT_EQ(g.c16_razaoSocialEmitente, "TRANSPORTES TESTE LTDA");
  EXPECT_EQ(g.c17_inscricaoEstadualEmitente, "777888999");
  // Street and number joined with a comma and a space.
  EXPECT_EQ(g.c18_enderecoEmitente, "RUA DAS FLORES, 100");
  // The last five digits of the company's 3550308.
  EXPECT_EQ(g.c19_municipioEmitente, "50308");
  EXPECT_EQ(g.c20_ufEnderecoEmitente, "SP");
  // The hyphen of 01310-100 is dropped.
  EXPECT_EQ(g.c21_cepEmitente, "01310100");
  EXPECT_EQ(g.c22_telefoneEmitente, "1133334444");
  EXPECT_EQ(g.c25_detalhamentoReceita, 55);
  EXPECT_EQ(g.c26_produto, 89);
  EXPECT_EQ(g.c27_tipoIdentificacaoEmitente, 1);
  EXPECT_EQ(g.c28_tipoDocOrigem, 10);
  EXPECT_EQ(g.c33_dataPagamento, DateTime::Encode(2026, 12, 21));
  EXPECT_EQ(g.c34_tipoIdentificacaoDestinatario, 1);  // CNPJ wins over a filled CPF
  EXPECT_EQ(g.c35_idContribuinteDestinatario, "33444555000172");
  EXPECT_EQ(g.c36_inscricaoEstadualDestinatario, "");
  EXPECT_EQ(g.c37_razaoSocialDestinatario, "COMERCIO EXEMPLO LTDA");
  EXPECT_EQ(g.c38_municipioDestinatario, "04557");
  // MES_REF 11 becomes the text "11". No column of the row sets periodo or parcela, yet they come
  // out as 0 and 1.
  EXPECT_EQ(g.referencia.periodo, 0);
  EXPECT_EQ(g.referencia.mes, "11");
  EXPECT_EQ(g.referencia.ano, 2026);
  EXPECT_EQ(g.referencia.parcela, 1);
  // The identifier is the code passed to Preenche, as text.
  EXPECT_EQ(g.c42_identificadorGuia, "7");
  // In production, RJ with revenue 100102 gives the same field as the ProducaoRjDate case. Its
  // value is the clock's date, 2026-12-12.
  ASSERT_EQ(g.camposExtras.Count(), 1u);
  const TCampoExtra& extra = g.camposExtras.Items(0)->CampoExtra();
  EXPECT_EQ(extra.codigo, 117);
  EXPECT_EQ(extra.tipo, "D");
  EXPECT_EQ(extra.valor, "2026-12-12");
  EXPECT_TRUE(ui.MessageTexts().empty()) << ::testing::PrintToString(ui.MessageTexts());
}

struct CasoLinha {
  const char* nome;
  Linha mudancas;
  std::function<void(const TGNRE&)> confere;
};

// Each case changes a few columns of the base row and checks only the fields those changes touch.
std::vector<CasoLinha> CasosLinha() {
  return {
      {"CpfCustomer", {{"COD_CLI", "000020"}},
       [](const TGNRE& g) {
         // Customer 000020 has only a CPF, so the type is 2 and its municipality 3106200 is cut to
         // 06200.
         EXPECT_EQ(g.c34_tipoIdentificacaoDestinatario, 2);
         EXPECT_EQ(g.c35_idContribuinteDestinatario, "12345678909");
         EXPECT_EQ(g.c38_municipioDestinatario, "06200");
       }},
      {"WholeKeyForDocumentKind24", {{"TPDOC_GNR", "24"}},
       [](const TGNRE& g) { EXPECT_EQ(g.c04_docOrigem, kChave); }},
      {"WholeKeyForDocumentKind22", {{"TPDOC_GNR", "22"}},
       [](const TGNRE& g) { EXPECT_EQ(g.c04_docOrigem, kChave); }},
      {"NoSubstituteRegistrationWithoutSt", {{"GNRE_ST", "N"}},
       [](const TGNRE& g) { EXPECT_EQ(g.c17_inscricaoEstadualEmitente, ""); }},
      {"EmptyProductAndDetailKeepDefaults", {{"PRODUTO", ""}, {"DET_REC", ""}},
       [](const TGNRE& g) {
         // Empty text in PRODUTO and DET_REC leaves the numeric fields at 0 instead of failing.
         EXPECT_EQ(g.c26_produto, 0);
         EXPECT_EQ(g.c25_detalhamentoReceita, 0);
       }},
      // The ERP keeps the month in a numeric column; the services accept
      // only the two-digit month.
      {"OneDigitMonth", {{"MES_REF", 3}}, [](const TGNRE& g) { EXPECT_EQ(g.referencia.mes, "03"); }},
      {"NoMonth", {{"MES_REF", nullptr}},
       [](const TGNRE& g) { EXPECT_EQ(g.referencia.mes, ""); }},
      {"NoExtraFieldForSaoPaulo", {{"UF_FAVOR", "SP"}},
       [](const TGNRE& g) { EXPECT_EQ(g.camposExtras.Count(), 0u); }},
      {"KeyAsExtraValue", {{"UF_FAVOR", "PR"}},
       [](const TGNRE& g) {
         ASSERT_EQ(g.camposExtras.Count(), 1u);
         // PR is not among the rule cases above; with revenue 100102 it gets field 107 with the
         // key as value.
         EXPECT_EQ(g.camposExtras.Items(0)->CampoExtra().codigo, 107);
         EXPECT_EQ(g.camposExtras.Items(0)->CampoExtra().valor, kChave);
       }},
  };
}

// From the second case on, the two queries the builder used and the connection are closed before
// the table is written again. The next Preenche then connects afresh to the new row.
TEST_F(GuiaGnreTest, RowVariants) {
  gnre->Configuracoes().WebServices().SetAmbiente(taProducao);
  bool conectado = false;
  for (const CasoLinha& caso : CasosLinha()) {
    SCOPED_TRACE(caso.nome);
    if (conectado) {
      dm->adsq_Auxiliar.Close();
      dm->adsq_DADOSSIS.Close();
      dm->AdsConnection1.Disconnect();
    }
    Guia(caso.mudancas);
    caso.confere(Preenche());
    conectado = true;
  }
}

// An unknown code still yields one guide with empty fields. Its identifier is the code asked for,
// and it gets no extra field because the favoured state is empty.
TEST_F(GuiaGnreTest, MissingRowStillAddsAnEmptyGuide) {
  Guia({});
  const TGNRE& g = Preenche("8");
  EXPECT_EQ(g.c02_receita, 0);
  EXPECT_EQ(g.c01_UfFavorecida, "");
  EXPECT_EQ(g.c37_razaoSocialDestinatario, "");
  EXPECT_EQ(g.c42_identificadorGuia, "8");
  EXPECT_EQ(g.camposExtras.Count(), 0u);
}

// Filling twice for the same code leaves one guide, not two.
TEST_F(GuiaGnreTest, GuideListIsReplacedNotAppended) {
  Guia({});
  Preenche();
  PreencheGuiaGNRE(*dm, *gnre, "7");
  EXPECT_EQ(gnre->Guias().Count(), 1u);
}

// An unknown code gives an empty receipt, and the lookup leaves its auxiliary query closed
// afterwards.
TEST_F(GuiaGnreTest, ReceiptOfTheGuideRow) {
  Guia({});
  Conecta();
  EXPECT_EQ(BuscaReciboGNRE(*dm, "7"), "2600012345");
  EXPECT_EQ(BuscaReciboGNRE(*dm, "8"), "");
  EXPECT_FALSE(dm->adsq_Auxiliar.Active());
}

// Each string would widen or break the query if it were pasted into the SQL text. The test expects
// every one to find nothing, to leave the auxiliary query empty and to show no message.
TEST_F(GuiaGnreTest, GuideCodeNeverBecomesSql) {
  Guia({});
  Conecta();
  for (const char* codigo : {"7 OR 1=1", "0 OR CODIGO_GNR = 7", "7; DROP TABLE LFGNRE", "'7'"}) {
    SCOPED_TRACE(codigo);
    EXPECT_EQ(BuscaReciboGNRE(*dm, codigo), "");
    BuscaGuiaGNRE(*dm, codigo);
    EXPECT_TRUE(dm->adsq_Auxiliar.IsEmpty());
  }
  EXPECT_TRUE(ui.MessageTexts().empty()) << ::testing::PrintToString(ui.MessageTexts());
}

// With no LFGNRE table, the receipt lookup shows one message that starts with the prefix and
// returns empty. The fill then throws after showing a second message.
TEST_F(GuiaGnreTest, FailingQueryShowsTheSqlErrorAndTheReadFails) {
  Conecta();  // no LFGNRE table
  EXPECT_EQ(BuscaReciboGNRE(*dm, "7"), "");
  ASSERT_EQ(ui.MessageTexts().size(), 1u);
  EXPECT_EQ(ui.MessageTexts()[0].rfind("Erro no SQL: ", 0), 0u) << ui.MessageTexts()[0];
  EXPECT_ANY_THROW(PreencheGuiaGNRE(*dm, *gnre, "7"));
  ASSERT_EQ(ui.MessageTexts().size(), 2u);
  // The database's message carries the prefix itself: it shows once.
  for (const std::string& texto : ui.MessageTexts())
    EXPECT_EQ(texto.find("Erro no SQL: Erro no SQL"), std::string::npos) << texto;
}

}  // namespace
}  // namespace quenlo
