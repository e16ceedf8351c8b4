/*
 * Tests the demo ERP tree built by CriaArvoreErpDemo. The fixture builds it in a temporary folder
 * and connects to the company folder. The tests then check each table's columns and index tags,
 * the joins the operations run, the INI files, where the certificate is placed, and values that
 * fill a column's whole width. The last test builds the tree with service addresses and reads the
 * endpoint files.
 */
#include "tools/demo_erp/demo_erp_tree.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "app/funcoes.h"
#include "platform/certstore/cert_store.h"
#include "platform/certstore/certificate_fields.h"
#include "platform/certstore/pfx.h"
#include "platform/clock/clock.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"

namespace quenlo::demo {
namespace {

using platform::db::Connection;
using platform::db::Query;
using platform::db::Table;

// Splits on whitespace, so an empty text gives no words and a table with empty tags gets no index
// set.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class DemoTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tree must exist first because the connection's path is the company folder the tree
    // returns.
    arvore = CriaArvoreErpDemo(dir / "SIS");
    connection.SetPath(arvore.empresa);
    connection.Connect();
  }
  testing::TempDir dir;
  ArvoreErp arvore;
  Connection connection;
};

// The columns the operations read and write, per table.
TEST_F(DemoTreeTest, EveryTableHoldsTheColumnsTheOperationsUse) {
  // Columns and tags are space-separated lists, read through Words.
  const struct {
    const char* table;
    const char* columns;
    const char* tags;
  } cases[] = {
      {"DADOSSIS", "UF EMPRESA CGC CER_DIR CER_SENHA CFG_NFE TAM_ITEM END NUMERO COD_MUN CEP TELEFONE NFCE_CSC", ""},
      {"DADOS2", "IPEF_CFG IPEF_TIPO IPEF_USER IPEF_PSW IPEF_HASH SEGUR_CFG SEGUR_TIPO SEGUR_USER SEGUR_PSW SEGUR_COD",
       ""},
      {"SICRTC", "CODIGO_CRT SERIE_CRT SITUAC_CTE CH_CTE SEG_AVERB SEG_CNPJ SEGURADORA SEG_APOL SEG_VCARGA", "SICODCRT"},
      {"SIMDFE", "CODIGO_MD SERIE MAVE_PROTO MAVE_DTCHA", "SIMDFE"},
      {"SIMDFEREG", "CODIGO_MD SERIE_MD CHAVE", "SIMDFEREG"},
      {"LFGNRE",
       "CODIGO_GNR COD_CLI TIPO_REG CHAVE_DFE VENCTO DT_PGTO UF_CONTRIB UF_FAVOR VALOR PRODUTO COD_REC VALOR_OPER "
       "MES_REF ANO_REF NUM_CONV DET_REC TPDOC_GNR GNRE_ST INS_SUBST RECIBO CHAVE_GNR NUM_GNRE DATA_AUT",
       "CODIGO_GNR"},
      {"CLIENTES",
       "CODIGO_CLI NOME_CLI CGC_CLI CPF_CLI INSEST_CLI END_CLI NRO_CLI COMPL_CLI BAIRRO_CLI CIDADE_CLI ESTADO_CLI "
       "COD_MUN CEP_CLI PAIS_CLI",
       "CODIGO_CLI"},
      {"SGTIN", "GTIN DESCRICAO NCM DT_CONSULT CEST STATUS TIPO_GTIN OBSERVACAO", "GTIN"},
      {"ITEM", "CODITEM DESCRICAO EAN_UNPRO COD_BARRA STATUS_ITM TP_PRODUTO IMPIMG_WEB", "CODITEM"},
      {"SIPARCOD", "NO_REG CHAVE OPCAO", ""},
      {"SOPTRANS",
       "NO_LAN NO_REG TIPO_REG TIPOVIAG DOCCONTR RNTRCCONTR COD_CONTR NOMECONTR COD_CONTRN DOCCONTA RNTRCCONTA "
       "COD_CIOT DOCDEST COD_DEST RNTRCDEST CODCARGA PESO DTINI DTFIM DIST DISTRET ALTODESEMP FRETERET VLRPED VLRCOMB "
       "VLRTAR VLRIMP VLRFRETE QTDTAR CEPORIG CEPDEST CEPRET CIDORI UFORI PAISORI IBGEORI CIDDEST UFDEST PAISDEST "
       "IBGEDEST USUARIO OPERADOR PROTOCOLO PROT_ENC PROT_CAN DT_EMISSAO STATUS MOT_CAN SITUAC INTEGRADOR PLACA "
       "RNTRC PLACA2 PLACA3 PLACA4 PLACA5 RNTRC2 RNTRC3 RNTRC4 RNTRC5 NO_EIXOS NO_EIXOS2 NO_EIXOS3 NO_EIXOS4 "
       "NO_EIXOS5 COMP_VEIC TIPO_CARGA",
       "NO_LAN"},
      {"SIMOTOR", "CODIGO_MOT NOME_MOT", "CODIGO_MOT"},
      {"SOPTPAG", "COD_REG COD_PGTO TPPAGTO IND_PAG NUM_PAR DT_VENC VR_PARC BANCO AGENCIA CONTA CPFCONT CHAVE_PIX INDENT_PIX",
       "COD_REG"},
      {"CIOTPSP", "NO_LAN TIPO_IPEF AMBIENTE HASH_IPEF", "NO_LAN"},
      {"SIESTTRA", "CODIGO_TRA CGC_TRA RNTRC", "CODIGO_TRA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    Table table(connection);
    table.SetTableName(c.table);
    for (const std::string& tag : Words(c.tags)) table.SetIndexName(tag);  // DbError when missing
    ASSERT_NO_THROW(table.Open());
    // Every listed table must hold at least one row, not just the right structure.
    EXPECT_FALSE(table.IsEmpty());
    // Each column is checked on its own, and a failure prints the missing name.
    for (const std::string& column : Words(c.columns)) EXPECT_TRUE(table.FieldExists(column)) << column;
  }
}

TEST_F(DemoTreeTest, TheOperationsJoinsFindTheirRows) {
  Query gnre(connection);
  gnre.SetSql(
      "SELECT G.CODIGO_GNR, NOME_CLI, CGC_CLI, ESTADO_CLI, UF_FAVOR, VALOR FROM LFGNRE G "
      "LEFT JOIN CLIENTES ON COD_CLI = CODIGO_CLI WHERE CODIGO_GNR = :codigo");
  // The GNRE row with code 1 must reach its client through COD_CLI = CODIGO_CLI, which yields the
  // client's name and the destination state RJ.
  gnre.ParamByName("codigo").SetAsInteger(1);
  gnre.Open();
  ASSERT_EQ(gnre.RecordCount(), 1);
  EXPECT_EQ(gnre.FieldByName("NOME_CLI").AsString(), "COMERCIO EXEMPLO LTDA");
  EXPECT_EQ(gnre.FieldByName("UF_FAVOR").AsString(), "RJ");

  Query ciot(connection);
  // CLIENTES is joined twice, as CT and DE. The AS aliases keep the two NOME_CLI values apart so
  // each can be read by name.
  ciot.SetSql(
      "SELECT OT.NO_LAN, CR.NOME_MOT, CT.NOME_CLI AS NOME_CONTA, DE.NOME_CLI AS NOME_DEST FROM SOPTRANS OT "
      "LEFT JOIN SIMOTOR CR ON OT.COD_CONTR = CR.CODIGO_MOT "
      "LEFT JOIN CLIENTES CT ON OT.COD_CONTRN = CT.CODIGO_CLI "
      "LEFT JOIN CLIENTES DE ON OT.COD_DEST = DE.CODIGO_CLI WHERE OT.NO_LAN = :xnolan");
  ciot.ParamByName("xnolan").SetAsString("1001");
  ciot.Open();
  ASSERT_EQ(ciot.RecordCount(), 1);
  EXPECT_EQ(ciot.FieldByName("NOME_MOT").AsString(), "JOSE DA SILVA");
  EXPECT_EQ(ciot.FieldByName("NOME_CONTA").AsString(), "COMERCIO EXEMPLO LTDA");
  EXPECT_EQ(ciot.FieldByName("NOME_DEST").AsString(), "INDUSTRIA MODELO SA");

  // Products with a barcode not yet consulted: what the batch consult meets.
  Query gtin(connection);
  // Selects items that have a barcode other than empty or 'SEM GTIN', have a product type from the
  // list, and whose barcode is not yet in SGTIN.
  gtin.SetSql(
      "select coditem, cod_barra from ITEM i where cod_barra <> '' and cod_barra <> 'SEM GTIN' "
      "and tp_produto IN ('1', '5', 'A', 'T', 'B', 'L') and cod_barra not in (select gtin from SGTIN) "
      "order by coditem");
  gtin.Open();
  std::vector<std::string> codes;
  for (; !gtin.Eof(); gtin.Next()) codes.push_back(gtin.FieldByName("coditem").AsString());
  // The codes keep their leading spaces, for example "   13", so the comparison uses the padded
  // text.
  EXPECT_EQ(codes, (std::vector<std::string>{"   13", "   14", "   15"}));
}

TEST_F(DemoTreeTest, IniFilesOfTheRootAndTheCompany) {
  // TABRIX.INI lies at the root of the tree, while configkp.ini lies in the company folder.
  const platform::IniFile tabrix(arvore.raiz + "/TABRIX.INI");
  EXPECT_TRUE(tabrix.ReadBool("GERAL", "TAGCDX_NOME_TABELA", false));
  EXPECT_EQ(tabrix.ReadString("GERAL", "LOGTEMPO", "?"), "N");
  const platform::IniFile configKp(arvore.empresa + "/configkp.ini");
  EXPECT_TRUE(configKp.ValueExists("CERTIFICADO", "SerieCertificado"));
  EXPECT_EQ(configKp.ReadInteger("WebService", "Tentativas", 0), 6);

  // A second run over the same folder replaces the tables.
  EXPECT_NO_THROW(CriaArvoreErpDemo(arvore.raiz));
}

// The certificate is placed as an installation places it, and each place
// agrees with the company's rows and INI: the PFX named by DADOSSIS.CER_DIR
// opens with the password DADOSSIS.CER_SENHA deciphers to, the store holds
// the serial CONFIGKP.INI names, and both carry the company's CNPJ.
TEST_F(DemoTreeTest, TheCompanyCertificateAgreesWithTheCompanyRowsAndIni) {
  Query dadossis(connection);
  dadossis.SetSql("select CGC, CER_DIR, CER_SENHA from DADOSSIS");
  dadossis.Open();
  const std::string cnpj = dadossis.FieldByName("CGC").AsString();
  const std::string pfx = arvore.raiz + "/certificados/" + dadossis.FieldByName("CER_DIR").AsString() + ".pfx";
  // CER_SENHA holds the password ciphered, and CriptografaTexto in mode "D" gives the text LoadPfx
  // needs.
  const std::string senha = CriptografaTexto("D", dadossis.FieldByName("CER_SENHA").AsString());
  ASSERT_TRUE(platform::FileExists(pfx));
  const auto empresa = platform::certstore::LoadPfx(testing::ReadFileBytes(pfx), senha);
  EXPECT_EQ(platform::certstore::IcpBrasilNumberFromAltName(empresa.Certificate()), cnpj);
  // One extra character makes LoadPfx throw, so the earlier success proves the password is really
  // checked.
  EXPECT_THROW(platform::certstore::LoadPfx(testing::ReadFileBytes(pfx), senha + "x"), platform::Exception);

  const std::string serie =
      platform::IniFile(arvore.empresa + "/CONFIGKP.INI").ReadString("CERTIFICADO", "SerieCertificado", "");
  EXPECT_EQ(platform::certstore::SerialTextDer(empresa.Certificate()), serie);
  // The store's location comes from QUENLO_CERTSTORE, which is set only around Open so later code
  // does not see it.
  setenv("QUENLO_CERTSTORE", arvore.certstore.c_str(), 1);
  const auto loja = platform::certstore::CertStore::Open(platform::certstore::StoreScope::CurrentUser, "My");
  unsetenv("QUENLO_CERTSTORE");
  const auto* naLoja = loja.FindBySerial(serie);
  ASSERT_NE(naLoja, nullptr);
  EXPECT_EQ(platform::certstore::IcpBrasilNumberFromAltName(naLoja->context.Certificate()), cnpj);

  // The program trusts the demo authority, which issued the services' identity.
  EXPECT_EQ(testing::ReadFileBytes(arvore.programa + "/ca/quenlo-demo-ca.pem"),
            testing::ReadFileBytes(arvore.pki.ca));
  // The expired PFX opens with the same password, and its validity end is earlier than the clock's
  // present moment.
  const auto expirado = platform::certstore::LoadPfx(testing::ReadFileBytes(arvore.pki.pfxExpirado), senha);
  EXPECT_LT(platform::certstore::NotAfterLocal(expirado.Certificate()).value,
            platform::DefaultClock().Now().value);
}

// Values that need the whole column width survive a write and a read.
TEST_F(DemoTreeTest, CodesKeepEveryCharacter) {
  Query gtin(connection);
  gtin.SetSql("select STATUS from SGTIN where GTIN = :gtin");
  // The key is the GTIN of the first product in the demo catalogue, whose STATUS must read back as
  // "9490".
  gtin.ParamByName("gtin").SetAsString(std::string(kProdutosDemo[0].gtin));
  gtin.Open();
  EXPECT_EQ(gtin.FieldByName("STATUS").AsString(), "9490");

  for (const auto& [seguradora, tipo] :
       {std::pair{SeguradoraDemo::ELT, "02"}, std::pair{SeguradoraDemo::ATM, "01"}}) {
    // Each switch rewrites DADOS2: ELT gives "02" and ATM gives "01". IPEF_TIPO stays "02" both
    // times, and a new query reads the row after each switch.
    TrocaSeguradoraDemo(arvore, seguradora);
    Query dados2(connection);
    dados2.SetSql("select SEGUR_TIPO, IPEF_TIPO from DADOS2");
    dados2.Open();
    EXPECT_EQ(dados2.FieldByName("SEGUR_TIPO").AsString(), tipo);
    EXPECT_EQ(dados2.FieldByName("IPEF_TIPO").AsString(), "02");
  }
}

// With the services' addresses, every endpoint list and REST base names them.
TEST(DemoTreeServicesTest, EndpointFilesNameTheDemoServices) {
  testing::TempDir dir;
  OpcoesArvoreDemo opcoes;
  opcoes.pasta = dir.Path();
  opcoes.baseHttps = "https://127.0.0.1:4443";
  opcoes.baseHttp = "http://127.0.0.1:8080";
  // Building from options instead of a folder alone puts the HTTPS and HTTP bases into the
  // endpoint files.
  const ArvoreErp arvore = CriaArvoreErpDemo(opcoes);
  // Most values are a base joined to a catalogue path. GTIN_SP_H instead holds Usar naming the
  // section GTIN_SVRS_H, and ImagensProdutos uses the plain HTTP base.
  const struct {
    const char* arquivo;
    const char* secao;
    const char* chave;
    std::string valor;
  } cases[] = {
      {"FiscGNREServicos.ini", "GNRE_PE_H", "GnreRecepcao_2.00", opcoes.baseHttps + std::string(kCaminhoGnreRecepcao)},
      {"FiscGNREServicos.ini", "GNRE_PE_P", "GnreRetRecepcao_2.00",
       opcoes.baseHttps + std::string(kCaminhoGnreResultado)},
      {"FiscGTINServicos.ini", "GTIN_SP_H", "Usar", "GTIN_SVRS_H"},
      {"FiscGTINServicos.ini", "GTIN_SVRS_H", "GTINConsulta_1.00",
       opcoes.baseHttps + std::string(kCaminhoGtinConsulta)},
      {"FiscANeServicos.ini", "ATM", "HomEnviar", opcoes.baseHttps + std::string(kCaminhoAtm)},
      {"FiscANeServicos.ini", "ELT", "ProEnviar", opcoes.baseHttps + std::string(kCaminhoElt)},
      {"QuenloREST.ini", "REST", "AilogHomologacao", opcoes.baseHttps + std::string(kBaseAilog)},
      {"QuenloREST.ini", "REST", "ImagensProdutos", opcoes.baseHttp + std::string(kBaseImagensProdutos)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.arquivo) + " " + c.secao + " " + c.chave);
    // A missing key reads as "", which fails the comparison.
    EXPECT_EQ(platform::IniFile(arvore.programa + "/" + c.arquivo).ReadString(c.secao, c.chave, ""), c.valor);
  }
}

}  // namespace
}  // namespace quenlo::demo
