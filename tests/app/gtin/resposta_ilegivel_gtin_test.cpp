// GTIN replies that hold no readable retConsGTIN: operation 5 says so and
// keeps the stored row; the batch of operation 6 ends there as it does for
// any other failure, keeping the rows stored before.
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <algorithm>
#include <filesystem>

#include "app/gtin/consulta_gtin.h"
#include "app/gtin/consulta_gtin_lote.h"
#include "platform/error.h"
#include "platform/http/exchange.h"
#include "tests/app/gtin/gtin_ambiente.h"
#include "tests/support/message_of.h"

namespace quenlo::testing {
namespace {

constexpr const char* kLeite = "7891000100103";  // stored in SGTIN before each test
constexpr const char* kIlegivel =
    "Resposta inválida do serviço de consulta GTIN: o retorno (retConsGTIN) está ausente ou ilegível.";

// Every SGTIN file (table and index) by name, as bytes.
std::map<std::string, std::string> ArquivosSgtin(const std::string& pasta) {
  std::map<std::string, std::string> arquivos;
  for (const auto& e : std::filesystem::directory_iterator(pasta)) {
    const std::string nome = e.path().filename().string();
    if (nome.starts_with("SGTIN")) arquivos[nome] = ReadFileBytes(e.path().string());
  }
  return arquivos;
}

struct CasoResposta {
  const char* nome;
  std::string corpo;     // the body of a 200 reply
  std::string mensagem;  // how the failure's text starts; "" for the unreadable-reply text
};

std::vector<CasoResposta> CasosRuins() {
  const std::string boa = RespostaSoapGtin(RetConsGtin(kLeite, nullptr));
  // A DOCTYPE may define entities: "&xxe;" must never reach DESCRICAO.
  std::string entidades = RespostaSoapGtin(
      R"(<retConsGTIN versao="1.00" xmlns="http://www.portalfiscal.inf.br/nfe"><verAplic>RS</verAplic>)"
      "<cStat>9490</cStat><xMotivo>&xxe;</xMotivo><GTIN>7891000100103</GTIN><tpGTIN>13</tpGTIN>"
      "<xProd>&xxe;</xProd><NCM>&xxe;</NCM></retConsGTIN>");
  entidades.insert(entidades.find("<soap:Envelope"),
                   "<!DOCTYPE soap:Envelope [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>");
  const auto alemDoLimite = static_cast<std::size_t>(platform::http::kDefaultMaxBodyBytes + 1024 * 1024);
  return {
      {"malformed", boa.substr(0, boa.size() / 2), ""},
      {"empty", "", ""},
      {"no retConsGTIN", RespostaSoapGtin("<outro>nada</outro>"), ""},
      {"entity-laden", entidades, ""},
      // Cut off by the transport, which says so in its own words.
      {"garbage beyond the reply limit", std::string(alemDoLimite, 'x'), "Erro Interno: 12004\r\nErro HTTP: 200\r\n"},
  };
}

class RespostaIlegivelGtinTest : public GtinAmbiente {};

TEST_F(RespostaIlegivelGtinTest, OneGtinSaysSoAndKeepsTheStoredRow) {
  for (const CasoResposta& caso : CasosRuins()) {
    SCOPED_TRACE(caso.nome);
    respostas[kLeite] = ScriptedReply::With(200, caso.corpo);
    const auto antes = ArquivosSgtin(empresa);
    QPlainTextEdit memo;
    memo.setPlainText("antes");

    const std::string mensagem =
        MessageOf<platform::Exception>([&] { ConsultaGTIN(*gtin, DataModule(), memo, kLeite); });
    if (caso.mensagem.empty()) {
      EXPECT_EQ(mensagem, kIlegivel);
    } else {
      EXPECT_TRUE(mensagem.starts_with(caso.mensagem)) << mensagem;
    }
    EXPECT_EQ(memo.toPlainText().toStdString(), "antes");
    EXPECT_TRUE(ArquivosSgtin(empresa) == antes);
    const std::vector<LinhaSgtin> linhas = LinhasSgtin();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].DESCRICAO, "LEITE ANTIGO");
    EXPECT_FALSE(DataModule().adst_GTIN.Active());
  }
}

class SemPausa final : public platform::Sleeper {
 public:
  void SleepMs(std::int64_t) override {}
};

TEST_F(RespostaIlegivelGtinTest, BatchEndsAtTheBadReplyKeepingWhatWasStored) {
  Item({{"   13", "CAFE TORRADO", "7896005800010", "1"},
        {"   15", "FILME STRETCH", "7890000000015", "1"},
        {"   22", "FARINHA", "7890000000022", "1"}});
  // The batch has no order of its own: the bad reply goes to the second product consulted.
  std::vector<std::string> vistos;
  servidor->Handle(kGtinCaminho, [&](const ReceivedRequest& pedido) {
    const std::string gtin = GtinDoPedido(pedido.body);
    vistos.push_back(gtin);
    if (vistos.size() == 2) return ScriptedReply::With(200, "<soap:Envelope><soap:Body><retCons");
    return ScriptedReply::With(200, RespostaSoapGtin(RetConsGtin(gtin, &catalogo.at(gtin))));
  });
  QMainWindow principal;
  principal.show();
  SemPausa pausa;
  ConsultaLoteGtinOpcoes opcoes;
  opcoes.pausa = &pausa;
  opcoes.sorteiaPausaMs = [] { return 0; };
  ConsultaGTINLote(*gtin, DataModule(), principal, opcoes);

  ASSERT_EQ(vistos.size(), 2u);
  std::vector<std::string> gravados;
  for (const LinhaSgtin& l : LinhasSgtin()) gravados.push_back(l.GTIN);
  EXPECT_EQ(gravados, (std::vector<std::string>{kLeite, vistos[0]}));
  EXPECT_EQ(LinhasSgtin()[0].DESCRICAO, "LEITE ANTIGO");
  for (const auto& interacao : ui.Interactions()) EXPECT_NE(interacao.what, platform::Interaction::Message);
  EXPECT_FALSE(ui.WaitShown());
  EXPECT_FALSE(DataModule().adsq_Auxiliar.Active());
  EXPECT_FALSE(DataModule().adst_GTIN.Active());
  QApplication::processEvents();
  EXPECT_FALSE(principal.isVisible());
}

}  // namespace
}  // namespace quenlo::testing
