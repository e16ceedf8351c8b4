#include "tools/demo_erp/demo_erp_tree.h"

#include <fstream>

#include "app/funcoes.h"
#include "platform/db/table_builder.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/datetime.h"
#include "platform/text/money.h"

namespace quenlo::demo {
namespace {

using platform::DateTime;
using platform::db::TableBuilder;

void EscreveTexto(const std::string& caminho, const std::string& texto) {
  std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
  arquivo << texto;
  arquivo.close();
  if (!arquivo) throw platform::Exception("Não foi possível gravar " + caminho);
}

// Passwords are kept enciphered in the ERP's rows; a fixed starting value
// keeps the tree the same from run to run.
std::string Cifra(const std::string& senha) {
  CipherSetup setup;
  setup.drawStartingValue = [] { return 0x5A; };
  return CriptografaTexto("C", senha, setup);
}

void Dadossis(const std::string& pasta) {
  TableBuilder(pasta + "/DADOSSIS.DBF")
      .Column("UF", 'C', 2)
      .Column("EMPRESA", 'C', 60)
      .Column("CGC", 'C', 18)
      .Column("END", 'C', 60)
      .Column("NUMERO", 'C', 10)
      .Column("COD_MUN", 'C', 7)
      .Column("CEP", 'C', 9)
      .Column("TELEFONE", 'C', 15)
      .Column("CER_DIR", 'C', 60)
      .Column("CER_SENHA", 'C', 120)
      .Column("CFG_NFE", 'C', 1)
      .Column("NFCE_CSC", 'C', 40)
      .Column("TAM_ITEM", 'N', 2)
      .Row({"SP", "TRANSPORTES DEMONSTRACAO LTDA", "11222333000181", "RUA DAS FLORES", "100", "3550308",
            "01001000", "1133334444", "", Cifra("1234"), "H", "", 5})
      .Build();
}

void Dados2(const std::string& pasta) {
  TableBuilder(pasta + "/DADOS2.DBF")
      .Column("IPEF_CFG", 'C', 1)
      .Column("IPEF_TIPO", 'C', 1)
      .Column("IPEF_USER", 'C', 40)
      .Column("IPEF_PSW", 'C', 120)
      .Column("IPEF_HASH", 'C', 254)
      .Column("SEGUR_CFG", 'C', 1)
      .Column("SEGUR_TIPO", 'C', 1)
      .Column("SEGUR_USER", 'C', 40)
      .Column("SEGUR_PSW", 'C', 120)
      .Column("SEGUR_COD", 'C', 20)
      .Row({"H", "1", "demo.ciot", Cifra("ciot123"), "TOKEN-DEMO", "H", "1", "demo.seguro", Cifra("seg123"),
            "00001"})
      .Build();
}

void Sicrtc(const std::string& pasta) {
  TableBuilder(pasta + "/SICRTC.DBF")
      .Column("CODIGO_CRT", 'C', 6)
      .Column("SERIE_CRT", 'C', 3)
      .Column("SITUAC_CTE", 'C', 1)
      .Column("CH_CTE", 'C', 44)
      .Column("SEG_AVERB", 'C', 44)
      .Column("SEG_CNPJ", 'C', 14)
      .Column("SEGURADORA", 'C', 40)
      .Column("SEG_APOL", 'C', 20)
      .Column("SEG_VCARGA", 'N', 14, 2)
      .Tag("SICODCRT", "CODIGO_CRT+SERIE_CRT")
      .Row({"000041", "1", "A", "35261211222333000181570010000000411000000410", "", "", "", "", 0.0})
      .Row({"000042", "1", "A", "35261211222333000181570010000000421000000421", "", "", "", "", 0.0})
      .Row({"000043", "1", "C", "35261211222333000181570010000000431000000432", "", "", "", "", 0.0})
      .Build();
}

void Mdfe(const std::string& pasta) {
  TableBuilder(pasta + "/SIMDFE.DBF")
      .Column("CODIGO_MD", 'C', 9)
      .Column("SERIE", 'C', 3)
      .Column("MAVE_PROTO", 'C', 40)
      .Column("MAVE_DTCHA", 'C', 20)
      .Tag("SIMDFE", "CODIGO_MD+SERIE")
      .Row({"000000042", "1", "", ""})
      .Row({"000000043", "1", "", ""})
      .Build();
  TableBuilder(pasta + "/SIMDFEREG.DBF")
      .Column("CODIGO_MD", 'C', 9)
      .Column("SERIE_MD", 'C', 3)
      .Column("CHAVE", 'C', 44)
      .Tag("SIMDFEREG", "CODIGO_MD+SERIE_MD")
      .Row({"000000042", "1", "35261211222333000181580010000000421000000425"})
      .Build();
}

void Clientes(const std::string& pasta) {
  TableBuilder(pasta + "/CLIENTES.DBF")
      .Column("CODIGO_CLI", 'C', 6)
      .Column("NOME_CLI", 'C', 60)
      .Column("CGC_CLI", 'C', 18)
      .Column("CPF_CLI", 'C', 14)
      .Column("INSEST_CLI", 'C', 20)
      .Column("END_CLI", 'C', 60)
      .Column("NRO_CLI", 'C', 10)
      .Column("COMPL_CLI", 'C', 30)
      .Column("BAIRRO_CLI", 'C', 40)
      .Column("CIDADE_CLI", 'C', 40)
      .Column("ESTADO_CLI", 'C', 2)
      .Column("COD_MUN", 'C', 7)
      .Column("CEP_CLI", 'C', 9)
      .Column("PAIS_CLI", 'C', 30)
      .Tag("CODIGO_CLI", "CODIGO_CLI")
      .Row({"000010", "COMERCIO EXEMPLO LTDA", "33444555000172", "", "110042490114", "AV BRASIL", "2000", "",
            "CENTRO", "RIO DE JANEIRO", "RJ", "3304557", "20040002", "BRASIL"})
      .Row({"000011", "INDUSTRIA MODELO SA", "44555666000110", "", "0623079040081", "RUA DA INDUSTRIA", "55",
            "GALPAO 2", "DISTRITO", "BELO HORIZONTE", "MG", "3106200", "30110000", "BRASIL"})
      .Build();
}

void Lfgnre(const std::string& pasta) {
  TableBuilder(pasta + "/LFGNRE.DBF")
      .Column("CODIGO_GNR", 'N', 8)
      .Column("COD_CLI", 'C', 6)
      .Column("TIPO_REG", 'C', 1)
      .Column("CHAVE_DFE", 'C', 44)
      .Column("VENCTO", 'D')
      .Column("DT_PGTO", 'D')
      .Column("UF_CONTRIB", 'C', 2)
      .Column("UF_FAVOR", 'C', 2)
      .Column("VALOR", 'N', 14, 2)
      .Column("VALOR_OPER", 'N', 14, 2)
      .Column("PRODUTO", 'C', 4)
      .Column("COD_REC", 'C', 6)
      .Column("DET_REC", 'C', 6)
      .Column("MES_REF", 'N', 2)
      .Column("ANO_REF", 'N', 4)
      .Column("NUM_CONV", 'C', 30)
      .Column("TPDOC_GNR", 'C', 2)
      .Column("GNRE_ST", 'C', 1)
      .Column("INS_SUBST", 'C', 20)
      .Column("RECIBO", 'C', 20)
      .Column("CHAVE_GNR", 'C', 48)
      .Column("NUM_GNRE", 'C', 20)
      .Column("DATA_AUT", 'T')
      .Tag("CODIGO_GNR", "STR(CODIGO_GNR,8)")
      .Row({1, "000010", "1", "35261211222333000181550010000012341000012345", DateTime::Encode(2026, 12, 20),
            DateTime::Encode(2026, 12, 20), "SP", "RJ", 150.75, 1507.5, "", "100099", "", 12, 2026, "", "10",
            "N", "", "", "", "", nullptr})
      .Row({2, "000011", "1", "35261211222333000181550010000012351000012350", DateTime::Encode(2026, 12, 22),
            DateTime::Encode(2026, 12, 22), "SP", "MG", 88.4, 884.0, "", "100102", "", 12, 2026, "", "10", "N",
            "", "", "", "", nullptr})
      .Build();
}

void Gtin(const std::string& pasta) {
  TableBuilder(pasta + "/SGTIN.DBF")
      .Column("GTIN", 'C', 14)
      .Column("DESCRICAO", 'C', 120)
      .Column("NCM", 'C', 8)
      .Column("CEST", 'C', 7)
      .Column("DT_CONSULT", 'T')
      .Column("STATUS", 'C', 3)
      .Column("TIPO_GTIN", 'C', 2)
      .Column("OBSERVACAO", 'C', 254)
      .Tag("GTIN", "GTIN")
      .Row({"7891000100103", "LEITE CONDENSADO 395G", "04029900", "1701100", DateTime::Encode(2026, 11, 3, 9, 30),
            "949", "13", "Consulta realizada com sucesso"})
      .Build();
  TableBuilder(pasta + "/ITEM.DBF")
      .Column("CODITEM", 'C', 5)
      .Column("DESCRICAO", 'C', 60)
      .Column("EAN_UNPRO", 'C', 14)
      .Column("COD_BARRA", 'C', 14)
      .Column("STATUS_ITM", 'C', 1)
      .Column("TP_PRODUTO", 'C', 1)
      .Column("IMPIMG_WEB", 'C', 1)
      .Tag("CODITEM", "CODITEM")
      .Tag("SIDESCIT", "UPPER(DESCRICAO)")
      .Row({"   12", "LEITE CONDENSADO 395G", "7891000100103", "7891000100103", "A", "1", "N"})
      .Row({"   13", "CAFE TORRADO 500G", "7896005800010", "7896005800010", "A", "1", "N"})
      .Row({"   14", "EMBALAGEM PAPELAO", "SEM GTIN", "SEM GTIN", "A", "5", "N"})
      .Row({"   20", "ACUCAR REFINADO 1KG", "7896215300010", "7896215300010", "I", "A", "N"})
      .Build();
  TableBuilder(pasta + "/SIPARCOD.DBF")
      .Column("NO_REG", 'N', 5)
      .Column("CHAVE", 'N', 5)
      .Column("OPCAO", 'C', 254)
      .Row({1, 1, "S"})
      .Build();
}

void Ciot(const std::string& pasta) {
  TableBuilder soptrans(pasta + "/SOPTRANS.DBF");
  soptrans.Column("NO_LAN", 'N', 10)
      .Column("NO_REG", 'N', 10)
      .Column("TIPO_REG", 'C', 1)
      .Column("TIPOVIAG", 'C', 1)
      .Column("DOCCONTR", 'C', 14)
      .Column("RNTRCCONTR", 'C', 9)
      .Column("COD_CONTR", 'C', 6)
      .Column("NOMECONTR", 'C', 60)
      .Column("COD_CONTRN", 'C', 6)
      .Column("DOCCONTA", 'C', 14)
      .Column("RNTRCCONTA", 'C', 9)
      .Column("COD_CIOT", 'C', 20)
      .Column("DOCDEST", 'C', 14)
      .Column("COD_DEST", 'C', 6)
      .Column("RNTRCDEST", 'C', 9)
      .Column("CODCARGA", 'C', 4)
      .Column("PESO", 'N', 12, 3)
      .Column("DTINI", 'D')
      .Column("DTFIM", 'D')
      .Column("DIST", 'N', 8, 2)
      .Column("DISTRET", 'N', 8, 2)
      .Column("ALTODESEMP", 'C', 1)
      .Column("FRETERET", 'C', 1)
      .Column("VLRPED", 'N', 12, 2)
      .Column("VLRCOMB", 'N', 12, 2)
      .Column("VLRTAR", 'N', 12, 2)
      .Column("VLRIMP", 'N', 12, 2)
      .Column("VLRFRETE", 'N', 12, 2)
      .Column("QTDTAR", 'N', 5)
      .Column("QTDVIAGENS", 'N', 5)
      .Column("CEPORIG", 'C', 8)
      .Column("CEPDEST", 'C', 8)
      .Column("CEPRET", 'C', 8)
      .Column("CIDORI", 'C', 40)
      .Column("UFORI", 'C', 2)
      .Column("PAISORI", 'C', 30)
      .Column("IBGEORI", 'C', 7)
      .Column("CIDDEST", 'C', 40)
      .Column("UFDEST", 'C', 2)
      .Column("PAISDEST", 'C', 30)
      .Column("IBGEDEST", 'C', 7)
      .Column("USUARIO", 'C', 20)
      .Column("OPERADOR", 'C', 20)
      .Column("PROTOCOLO", 'C', 40)
      .Column("PROT_ENC", 'C', 40)
      .Column("PROT_CAN", 'C', 40)
      .Column("DT_EMISSAO", 'C', 10)
      .Column("STATUS", 'C', 254)
      .Column("MOT_CAN", 'C', 254)
      .Column("SITUAC", 'C', 1)
      .Column("INTEGRADOR", 'C', 3)
      .Column("COMP_VEIC", 'C', 1)
      .Column("TIPO_CARGA", 'C', 2);
  soptrans.Column("PLACA", 'C', 7).Column("RNTRC", 'C', 9).Column("NO_EIXOS", 'N', 2);
  for (const char* n : {"2", "3", "4", "5"})
    soptrans.Column(std::string("PLACA") + n, 'C', 7)
        .Column(std::string("RNTRC") + n, 'C', 9)
        .Column(std::string("NO_EIXOS") + n, 'N', 2);
  soptrans.Tag("NO_LAN", "STR(NO_LAN,10)");
  std::vector<platform::db::Cell> linha = {
      1001, 1001, "1", "1", "12345678909", "012345678", "000001", "JOSE DA SILVA", "000010", "33444555000172",
      "", "", "44555666000110", "000011", "", "0001", 12000.0, DateTime::Encode(2026, 12, 14),
      DateTime::Encode(2026, 12, 16), 434.5, 0.0, "N", "N", 120.0, 800.0, 0.0, 0.0, 5200.0, 0, 1, "01001000",
      "30110000", "", "SAO PAULO", "SP", "BRASIL", "3550308", "BELO HORIZONTE", "MG", "BRASIL", "3106200",
      "DEMO", "DEMO", "", "", "", "", "", "", "", "1", "1", "05", "ABC1D23", "012345678", 3};
  for (int i = 0; i < 4; ++i) {
    linha.emplace_back("");
    linha.emplace_back("");
    linha.emplace_back(0);
  }
  soptrans.Row(linha).Build();

  TableBuilder(pasta + "/SIMOTOR.DBF")
      .Column("CODIGO_MOT", 'C', 6)
      .Column("NOME_MOT", 'C', 60)
      .Column("CPF_MOT", 'C', 14)
      .Tag("CODIGO_MOT", "CODIGO_MOT")
      .Row({"000001", "JOSE DA SILVA", "12345678909"})
      .Build();
  TableBuilder(pasta + "/SOPTPAG.DBF")
      .Column("COD_REG", 'N', 10)
      .Column("COD_PGTO", 'C', 20)
      .Column("TPPAGTO", 'C', 1)
      .Column("IND_PAG", 'C', 1)
      .Column("NUM_PAR", 'N', 3)
      .Column("DT_VENC", 'D')
      .Column("VR_PARC", 'N', 12, 2)
      .Column("BANCO", 'C', 3)
      .Column("AGENCIA", 'C', 6)
      .Column("CONTA", 'C', 15)
      .Column("CPFCONT", 'C', 14)
      .Column("CHAVE_PIX", 'C', 77)
      .Column("INDENT_PIX", 'C', 1)
      .Tag("COD_REG", "STR(COD_REG,10)")
      .Row({1001, "1", "1", "1", 1, DateTime::Encode(2026, 12, 16), 5200.0, "001", "1234", "56789-0",
            "12345678909", "", ""})
      .Build();
  TableBuilder(pasta + "/CIOTPSP.DBF")
      .Column("NO_LAN", 'N', 10)
      .Column("TIPO_IPEF", 'N', 1)
      .Column("AMBIENTE", 'C', 1)
      .Column("HASH_IPEF", 'C', 254)
      .Tag("NO_LAN", "STR(NO_LAN,10)")
      .Row({1, 1, "H", "TOKEN-DEMO"})
      .Build();
  TableBuilder(pasta + "/SIESTTRA.DBF")
      .Column("CODIGO_TRA", 'C', 6)
      .Column("NOME_TRA", 'C', 60)
      .Column("CGC_TRA", 'C', 14)
      .Column("RNTRC", 'C', 9)
      .Column("PLACA_TRA", 'C', 7)
      .Tag("CODIGO_TRA", "CODIGO_TRA")
      .Row({"000001", "JOSE DA SILVA", "12345678909", "012345678", "ABC1D23"})
      .Build();
}

}  // namespace

ArvoreErp CriaArvoreErpDemo(const std::string& raiz) {
  ArvoreErp arvore{raiz, platform::JoinPath(raiz, "FIRMA01")};
  if (!platform::ForceDirectories(arvore.empresa))
    throw platform::Exception("Não foi possível criar " + arvore.empresa);

  // The root INI: compound indexes named after the tables, time log off.
  EscreveTexto(platform::JoinPath(raiz, "TABRIX.INI"),
               "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\nLOGTEMPO=N\r\n");
  EscreveTexto(platform::JoinPath(arvore.empresa, "CONFIGKP.INI"),
               "[CERTIFICADO]\r\nSerieCertificado=\r\n"
               "[WebService]\r\nVisualizar=0\r\nSalvarSOAP=0\r\nAjustarAut=0\r\nAguardar=500\r\n"
               "Tentativas=6\r\nIntervalo=500\r\nTimeOut=300000\r\n"
               "[Fisc_NFe]\r\nFormasdePagamento=2\r\n"
               "[NFCe]\r\nCRIPTOGRAFIA=0\r\n"
               "[CTe]\r\nCRIPTOGRAFIA=0\r\n");

  const std::string& pasta = arvore.empresa;
  Dadossis(pasta);
  Dados2(pasta);
  Sicrtc(pasta);
  Mdfe(pasta);
  Clientes(pasta);
  Lfgnre(pasta);
  Gtin(pasta);
  Ciot(pasta);
  return arvore;
}

}  // namespace quenlo::demo
