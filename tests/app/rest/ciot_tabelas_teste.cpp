#include "tests/app/rest/ciot_tabelas_teste.h"

namespace quenlo::testing {

namespace {

using platform::DateTime;
using platform::db::Cell;
using platform::db::TableBuilder;

struct Coluna {
  std::string nome;
  char tipo;
  int largura;
  int decimais;
  Cell padrao;
};

void Cria(const std::string& caminho, const std::vector<Coluna>& colunas, const std::string& tag,
          const std::string& chave, const std::vector<ValoresLinha>& linhas) {
  TableBuilder tabela(caminho);
  std::vector<const Coluna*> usadas;
  for (const Coluna& coluna : colunas) {
    tabela.Column(coluna.nome, coluna.tipo, coluna.largura, coluna.decimais);
    usadas.push_back(&coluna);
  }
  tabela.Tag(tag, chave);
  for (const ValoresLinha& valores : linhas) {
    std::vector<Cell> linha;
    for (const Coluna* coluna : usadas) {
      const auto achado = valores.find(coluna->nome);
      linha.push_back(achado != valores.end() ? achado->second : coluna->padrao);
    }
    tabela.Row(linha);
  }
  tabela.Build();
}

std::vector<Coluna> ColunasOperacao() {
  std::vector<Coluna> colunas = {
      {"NO_LAN", 'N', 10, 0, 1001},
      {"NO_REG", 'N', 10, 0, 1001},
      {"TIPO_REG", 'C', 1, 0, "1"},
      {"TIPOVIAG", 'C', 1, 0, "1"},
      {"DOCCONTR", 'C', 18, 0, "123.456.789-09"},
      {"RNTRCCONTR", 'C', 9, 0, "012345678"},
      {"COD_CONTR", 'C', 6, 0, "000001"},
      {"NOMECONTR", 'C', 60, 0, "JOSE DA SILVA"},
      {"COD_CONTRN", 'C', 6, 0, "000010"},
      {"DOCCONTA", 'C', 18, 0, "33.444.555/0001-72"},
      {"RNTRCCONTA", 'C', 9, 0, ""},
      {"COD_CIOT", 'C', 20, 0, ""},
      {"DOCDEST", 'C', 18, 0, "44555666000110"},
      {"COD_DEST", 'C', 6, 0, "000011"},
      {"RNTRCDEST", 'C', 9, 0, ""},
      {"CODCARGA", 'C', 4, 0, "0001"},
      {"PESO", 'N', 12, 3, 12000.5},
      {"DTINI", 'D', 8, 0, DateTime::Encode(2026, 12, 14)},
      {"DTFIM", 'D', 8, 0, DateTime::Encode(2026, 12, 16)},
      {"DIST", 'N', 8, 2, 434.5},
      {"DISTRET", 'N', 8, 2, 0.0},
      {"ALTODESEMP", 'C', 1, 0, "s"},
      {"FRETERET", 'C', 1, 0, "N"},
      {"VLRPED", 'N', 12, 2, 0.0},
      {"VLRCOMB", 'N', 12, 2, 0.0},
      {"VLRTAR", 'N', 12, 2, 0.0},
      {"VLRIMP", 'N', 12, 2, 0.0},
      {"VLRFRETE", 'N', 12, 2, 5200.0},
      {"QTDTAR", 'N', 5, 0, 0},
      {"QTDVIAGENS", 'N', 5, 0, 2},
      {"CEPORIG", 'C', 9, 0, "01001-000"},
      {"CEPDEST", 'C', 9, 0, "30110000"},
      {"CEPRET", 'C', 8, 0, ""},
      {"CIDORI", 'C', 40, 0, "SÃO PAULO"},
      {"UFORI", 'C', 2, 0, "SP"},
      {"PAISORI", 'C', 30, 0, "1058"},
      {"IBGEORI", 'C', 7, 0, "3550308"},
      {"CIDDEST", 'C', 40, 0, "BELO HORIZONTE"},
      {"UFDEST", 'C', 2, 0, "MG"},
      {"PAISDEST", 'C', 30, 0, "639"},
      {"IBGEDEST", 'C', 7, 0, "3106200"},
      {"USUARIO", 'C', 20, 0, "DEMO"},
      {"OPERADOR", 'C', 20, 0, "DEMO"},
      {"PROTOCOLO", 'C', 40, 0, ""},
      {"PROT_ENC", 'C', 40, 0, ""},
      {"PROT_CAN", 'C', 40, 0, ""},
      {"DT_EMISSAO", 'C', 10, 0, ""},
      {"STATUS", 'C', 30, 0, ""},
      {"MOT_CAN", 'C', 100, 0, ""},
      {"SITUAC", 'C', 1, 0, ""},
      {"COMP_VEIC", 'C', 1, 0, "N"},
      {"TIPO_CARGA", 'C', 40, 0, "granel_solido"},
      {"PLACA", 'C', 8, 0, "ABC-1D23"},
      {"RNTRC", 'C', 9, 0, "012345678"},
      {"NO_EIXOS", 'N', 2, 0, 3},
  };
  for (const char* n : {"2", "3", "4", "5"}) {
    colunas.push_back({std::string("PLACA") + n, 'C', 8, 0, ""});
    colunas.push_back({std::string("RNTRC") + n, 'C', 9, 0, ""});
    colunas.push_back({std::string("NO_EIXOS") + n, 'N', 2, 0, 0});
  }
  return colunas;
}

}  // namespace

void CriaTabelasCiot(const std::string& pasta, const TabelasCiot& tabelas) {
  Cria(pasta + "/SOPTRANS.DBF", ColunasOperacao(), "NO_LAN", "STR(NO_LAN,10)", {tabelas.operacao});
  Cria(pasta + "/SIMOTOR.DBF",
       {{"CODIGO_MOT", 'C', 6, 0, "000001"}, {"NOME_MOT", 'C', 60, 0, "JOSE MOTORISTA"}},
       "CODIGO_MOT", "CODIGO_MOT", {ValoresLinha{}});
  const std::vector<Coluna> clientes = {
      {"CODIGO_CLI", 'C', 6, 0, ""},     {"NOME_CLI", 'C', 60, 0, ""},
      {"END_CLI", 'C', 60, 0, "AV BRASIL"}, {"NRO_CLI", 'C', 10, 0, "10"},
      {"COMPL_CLI", 'C', 30, 0, ""},     {"BAIRRO_CLI", 'C', 40, 0, "CENTRO"},
      {"CIDADE_CLI", 'C', 40, 0, "RIO"}, {"ESTADO_CLI", 'C', 2, 0, "RJ"},
      {"COD_MUN", 'C', 7, 0, "3304557"}, {"CEP_CLI", 'C', 9, 0, "20040002"},
      {"PAIS_CLI", 'C', 30, 0, "BRASIL"},
  };
  Cria(pasta + "/CLIENTES.DBF", clientes, "CODIGO_CLI", "CODIGO_CLI",
       {{{"CODIGO_CLI", "000010"}, {"NOME_CLI", "COMÉRCIO EXEMPLO LTDA"}},
        {{"CODIGO_CLI", "000011"}, {"NOME_CLI", "INDUSTRIA MODELO SA"}}});
  const std::vector<Coluna> pagamento = {
      {"COD_REG", 'N', 10, 0, 1001},
      {"COD_PGTO", 'C', 20, 0, ""},
      {"TPPAGTO", 'C', 20, 0, "cc"},
      {"IND_PAG", 'C', 1, 0, "1"},
      {"NUM_PAR", 'N', 3, 0, 2},
      {"DT_VENC", 'D', 8, 0, DateTime::Encode(2026, 12, 20)},
      {"VR_PARC", 'N', 12, 2, 2600.25},
      {"BANCO", 'C', 3, 0, "001"},
      {"AGENCIA", 'C', 6, 0, "1234-5"},
      {"CONTA", 'C', 15, 0, " 56789-0 "},
      {"CPFCONT", 'C', 14, 0, "987.654.321-00"},
      {"CHAVE_PIX", 'C', 77, 0, "chave@pix"},
      {"INDENT_PIX", 'C', 10, 0, "ID1"},
  };
  Cria(pasta + "/SOPTPAG.DBF", pagamento, "COD_REG", "STR(COD_REG,10)", tabelas.pagamentos);
  Cria(pasta + "/SIESTTRA.DBF",
       {{"CODIGO_TRA", 'C', 6, 0, "000001"},
        {"NOME_TRA", 'C', 60, 0, "TRANSPORTES SILVA"},
        {"CGC_TRA", 'C', 14, 0, "12345678909"},
        {"RNTRC", 'C', 9, 0, "012345678"},
        {"PLACA_TRA", 'C', 7, 0, "ABC1D23"}},
       "CODIGO_TRA", "CODIGO_TRA", {tabelas.transportador});
}

}  // namespace quenlo::testing
