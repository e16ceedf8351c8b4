// Operation 5 and the store into SGTIN, against the fake GTIN service.
#include "app/gtin/consulta_gtin.h"

#include <QPlainTextEdit>

#include "app/gtin/grava_gtin.h"
#include "platform/error.h"
#include "tests/app/gtin/gtin_ambiente.h"

namespace quenlo::testing {
namespace {

class ConsultaGtinTest : public GtinAmbiente {
 protected:
  // Runs operation 5 with the fixture's GTIN component and data module, writing the reply into
  // this test's memo.
  void Consulta(const std::string& argumento) { ConsultaGTIN(*gtin, DataModule(), memo, argumento); }
  QPlainTextEdit memo;
};

TEST_F(ConsultaGtinTest, ListsTheReplyUnderWhatTheMemoAlreadyHeld) {
  memo.setPlainText("linha anterior");
  // The reply goes below the earlier text after a blank line. Its "Retorno" time is the reply's
  // own (15/05/2024), not the fixture clock's 12/12/2026.
  Consulta("7896005800010");
  EXPECT_EQ(memo.toPlainText().toStdString(),
            "linha anterior\n"
            "\n"
            "Consulta GTIN\n"
            "GTIN Consultado: 7896005800010\n"
            "--- Retorno ---\n"
            "Retorno..: 15/05/2024 10:30:45\n"
            "Status...: 9490\n"
            "Motivo...: Consulta realizada com sucesso\n"
            "Tipo GTIN: 13\n"
            "Produto..: CAFE TORRADO 500G\n"
            "NCM......: 09012100\n"
            "CEST.....: 1700100\n");
}

struct CasoGravacao {
  const char* nome;
  // The argument is passed through unchanged, so formatting characters reach the operation.
  std::string argumento;      // as given on the command line
  std::string consultado;     // what goes to the service
  // The whole SGTIN table expected afterwards, in record order, including the seeded row.
  std::vector<LinhaSgtin> sgtin;
};

class GravacaoTest : public ConsultaGtinTest, public ::testing::WithParamInterface<CasoGravacao> {};

TEST_P(GravacaoTest, StoresOneRowPerGtin) {
  const CasoGravacao& caso = GetParam();
  Consulta(caso.argumento);
  // Each consult must send exactly one request, carrying the digits shown in consultado.
  EXPECT_EQ(GtinsConsultados(), std::vector<std::string>{caso.consultado});
  const std::vector<LinhaSgtin> linhas = LinhasSgtin();
  ASSERT_EQ(linhas.size(), caso.sgtin.size());
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    SCOPED_TRACE(i);
    const LinhaSgtin& l = linhas[i];
    const LinhaSgtin& e = caso.sgtin[i];
    EXPECT_EQ(l.GTIN, e.GTIN);
    EXPECT_EQ(l.DESCRICAO, e.DESCRICAO);
    EXPECT_EQ(l.NCM, e.NCM);
    EXPECT_EQ(l.CEST, e.CEST);
    EXPECT_EQ(l.DT_CONSULT, e.DT_CONSULT);
    EXPECT_EQ(l.STATUS, e.STATUS);
    EXPECT_EQ(l.TIPO_GTIN, e.TIPO_GTIN);
    EXPECT_EQ(l.OBSERVACAO, e.OBSERVACAO);
  }
}

// Mirrors the seeded row; DT_CONSULT is empty because the fixture writes it as NULL.
const LinhaSgtin kLeiteAntigo{"7891000100103", "LEITE ANTIGO", "04020000", "", "", "949", "13", "Consulta antiga"};
// The same GTIN after a consult: every field comes from the service, and the date is the fixture
// clock.
const LinhaSgtin kLeiteNovo{"7891000100103",       "LEITE CONDENSADO 395G", "04029900", "1701100",
                            "12/12/2026 10:00:00", "9490",                 "13",       "Consulta realizada com sucesso"};

INSTANTIATE_TEST_SUITE_P(
    Casos, GravacaoTest,
    ::testing::Values(
        CasoGravacao{"KnownGtinIsAppended", "17896005800017", "17896005800017",
                     {kLeiteAntigo,
                      {"17896005800017", "CAIXA CAFE 10UN", "09012100", "", "12/12/2026 10:00:00", "9490", "14",
                       "Consulta realizada com sucesso"}}},
        CasoGravacao{"StoredGtinIsUpdatedInPlace", "7891000100103", "7891000100103", {kLeiteNovo}},
        CasoGravacao{"UnknownGtinStoresTheRefusal", "7890000000091", "7890000000091",
                     {kLeiteAntigo,
                      // An unknown GTIN has no NCM: it is padded to eight zeros like any other.
                      {"7890000000091", "", "00000000", "", "12/12/2026 10:00:00", "9494", "0",
                       "GTIN inexistente no Cadastro Centralizado de GTIN"}}},
        // The service sees the digits; the row keeps the argument as given.
        CasoGravacao{"NonDigitsAreConsultedAwayButStored", "78960058-00010", "7896005800010",
                     {kLeiteAntigo,
                      {"78960058-00010", "CAFE TORRADO 500G", "09012100", "1700100", "12/12/2026 10:00:00", "9490",
                       "13", "Consulta realizada com sucesso"}}}),
    [](const auto& info) { return std::string(info.param.nome); });

// SGTIN.GTIN holds 14 characters: a formatted argument is stored cut to
// them, and a second consult of it must find that row again.
TEST_F(ConsultaGtinTest, ArgumentWiderThanTheColumnIsUpdatedInPlaceOnTheNextRun) {
  // "789.6005.800010" has 15 characters and is stored as its first 14, "789.6005.80001". The
  // second run must find that row and update it, so the count stays at 2.
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    Consulta("789.6005.800010");
    EXPECT_EQ(GtinsConsultados().back(), "7896005800010");
    const std::vector<LinhaSgtin> linhas = LinhasSgtin();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[1].GTIN, "789.6005.80001");
    EXPECT_EQ(linhas[1].DESCRICAO, "CAFE TORRADO 500G");
  }
}

TEST_F(ConsultaGtinTest, TransportFailureReachesTheCallerAndStoresNothing) {
  // The fake server drops the connection for this GTIN instead of replying.
  derrubados.insert("7896005800010");
  memo.setPlainText("antes");
  EXPECT_THROW(Consulta("7896005800010"), platform::Exception);
  // The exception leaves the memo untouched, the seeded row alone and SGTIN closed.
  EXPECT_EQ(memo.toPlainText().toStdString(), "antes");
  ASSERT_EQ(LinhasSgtin().size(), 1u);
  EXPECT_EQ(LinhasSgtin()[0].DESCRICAO, "LEITE ANTIGO");
  EXPECT_FALSE(DataModule().adst_GTIN.Active());
}

// A failure the log event marks handled leaves the previous reply in the
// component: it must not be stored under the new GTIN.
TEST_F(ConsultaGtinTest, HandledFailureStoresNoStaleReply) {
  // The first consult leaves a successful reply in the component, which is the stale data this
  // test guards against.
  Consulta("7896005800010");
  derrubados.insert("7890000000015");
  // Marking the failure handled stops the exception, so only the memo and table show whether the
  // old reply was reused.
  gtin->OnGerarLog = [](const std::string&, bool& tratado) { tratado = true; };
  memo.clear();
  Consulta("7890000000015");
  EXPECT_EQ(memo.toPlainText().toStdString(), "");
  for (const LinhaSgtin& l : LinhasSgtin()) EXPECT_NE(l.GTIN, "7890000000015");
}

TEST_F(ConsultaGtinTest, StoreClosesTheTableAndReopensItWhenClosed) {
  // The table ends closed after a store even when the caller had left it open, and a reopened
  // table still accepts the next store.
  Consulta("7896005800010");
  EXPECT_FALSE(DataModule().adst_GTIN.Active());
  DataModule().adst_GTIN.Open();
  Consulta("7896005800010");
  EXPECT_FALSE(DataModule().adst_GTIN.Active());
  // Both consults were of the same GTIN, so the second updates the first row and the count stays
  // at two.
  EXPECT_EQ(LinhasSgtin().size(), 2u);
}

}  // namespace
}  // namespace quenlo::testing
