/*
 * Tests the data module Tdtm_DFE against DBF tables that ErpTableWriter writes on disk. It covers
 * locating a CT-e or MDF-e and storing endorsement data in its row, and opening a company from its
 * DADOSSIS and DADOS2 rows and its ConfigKP.ini. It also covers the index-file check driven by
 * TABRIX.INI, the time-log switch and the output folders. Records reads a table's records without
 * the header, so before-and-after comparisons show that only the intended row changed. The fixture
 * gives each data module a manual clock, an access-log file and QUENLO_PROGRAM_DIR inside a
 * temporary folder, and places the company under SIS/FIRMA01.
 */
#include "app/dtm_dfe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/checa_indices_tag.h"
#include "app/funcoes.h"
#include "platform/path/path.h"
#include "platform/ui/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo {
namespace {

using erp_tables::ErpTableWriter;
using platform::DateTime;
using platform::Money;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Records of a DBF file (deletion flag and fields), header left out: the
// header's update date changes with every write.
std::vector<std::string> Records(const std::string& dbf) {
  // The DBF header gives the record count in bytes 4 and 5, the header length in bytes 8 and 9 and
  // the record length in bytes 10 and 11, all little-endian. Record i starts at header + i ×
  // length; for example, a 300-byte header with 50-byte records puts record 1 at 350.
  const std::string bytes = ReadFileBytes(dbf);
  // Each byte goes through unsigned char so that values above 127 are not sign-extended before the
  // shift.
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  const std::size_t count = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8;
  const std::size_t header = u16(8), length = u16(10);
  std::vector<std::string> records;
  for (std::size_t i = 0; i < count; ++i) records.push_back(bytes.substr(header + i * length, length));
  return records;
}

class DataModuleTest : public ::testing::Test {
 protected:
  // The company folder exists before any data module is built. QUENLO_PROGRAM_DIR makes the
  // temporary folder count as the program folder, which is where the check without a company looks
  // for TABRIX.INI.
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    platform::ForceDirectories(empresa);
    setenv("QUENLO_PROGRAM_DIR", dir.Path().c_str(), 1);
  }
  void TearDown() override {
    platform::SetCurrentUi(nullptr);
    unsetenv("QUENLO_PROGRAM_DIR");
  }

  // Each module gets the manual clock, so written times are fixed. sPath_Empresa is set after
  // construction because the Busca and folder tests rely on it.
  std::unique_ptr<Tdtm_DFE> NewDataModule(const std::string& pasta) {
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = pasta;
    opcoes.relogio = &clock;
    opcoes.arquivoLogAcesso = dir / "KPLOGACESSO.LOG";
    auto dm = std::make_unique<Tdtm_DFE>(opcoes);
    dm->sPath_Empresa = pasta;
    return dm;
  }

  // The ERP root says the tables keep their indexes in the compound file
  // named after each table.
  void CompoundIndexes() { WriteFileBytes(raiz + "/TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\n"); }

  // Listed: the tag lives in SICODCRT.CDX, which the table lists, instead of
  // the table's own compound file.
  void BuildSicrtc(bool withSegCnpj, int segAverbWidth, bool listed = false) {
    // Record 1 is CT-e 000042 with situation "A", and it is the only record a store may change.
    // Record 2, 000043, is cancelled, and SEG_VCARGA starts at zero so that a stored value shows.
    ErpTableWriter sicrtc("SICRTC", empresa);
    sicrtc.WithWidth("SEG_AVERB", segAverbWidth);
    if (!withSegCnpj) sicrtc.WithoutColumn("SEG_CNPJ");
    if (listed) sicrtc.WithTagsInFile("SICODCRT.CDX");
    const std::pair<const char*, const char*> rows[] = {{"000041", "A"}, {"000042", "A"}, {"000043", "C"}};
    for (const auto& [no, situac] : rows)
      sicrtc.Row({{"CODIGO_CRT", no}, {"SERIE_CRT", "1"}, {"SITUAC_CTE", situac}, {"SEG_VCARGA", 0.0}});
    sicrtc.Write();
  }

  // SIMDFE gets three manifests, but only 000000041 and 000000042 have a SIMDFEREG row, so
  // 000000043 is the unregistered one.
  void BuildMdfe(bool withMaveProto) {
    ErpTableWriter simdfe("SIMDFE", empresa);
    if (!withMaveProto) simdfe.WithoutColumn("MAVE_PROTO");
    for (const char* no : {"000000041", "000000042", "000000043"}) simdfe.Row({{"CODIGO_MD", no}, {"SERIE", "1"}});
    simdfe.Write();
    ErpTableWriter("SIMDFEREG", empresa)
        .Row({{"CODIGO_MD", "000000041"}, {"SERIE_MD", "1"}, {"CHAVE", "35261211222333000181580010000000411000000410"}})
        .Row({{"CODIGO_MD", "000000042"}, {"SERIE_MD", "1"}, {"CHAVE", "35261211222333000181580010000000421000000425"}})
        .Write();
  }

  TempDir dir;
  std::string raiz = dir / "SIS";
  std::string empresa = raiz + "/FIRMA01";
  platform::RecordingUi ui;
  platform::ManualClock clock{DateTime::Encode(2026, 12, 12, 10, 0, 0, 0)};
};

TEST_F(DataModuleTest, BuscaCteLocatesAndStoresTheEndorsement) {
  // This 38-character number fits the 44-wide column. A 20-wide column keeps only its first 20
  // characters and warns. A row with storedAverb set to nullptr must come out byte for byte as it
  // went in.
  const std::string averbacao = "06513102600000004200135001000000042001";
  const struct {
    const char* name;
    bool segCnpj;
    int segAverbWidth;
    const char* numero;
    std::string noAverbacao;
    bool result;
    std::vector<std::string> messages;
    bool ended;
    const char* storedAverb;  // nullptr: row not written
    bool listed = false;
  } cases[] = {
      {"authorised, only located", true, 44, "000042", "", true, {}, false, nullptr},
      {"cancelled", true, 44, "000043", "", false, {"CT-e não esta Autorizado"}, true, nullptr},
      {"cancelled with a number", true, 44, "000043", averbacao, false, {"CT-e não esta Autorizado"}, true, nullptr},
      {"missing", true, 44, "000099", averbacao, false, {}, false, nullptr},
      {"stored", true, 44, "000042", averbacao, true, {}, false, averbacao.c_str()},
      {"without SEG_CNPJ", false, 44, "000042", averbacao, true, {}, false, averbacao.c_str()},
      {"column too short", true, 20, "000042", averbacao, true,
       {"Favor Conferir campo SICRTC->SEG_AVERB\rDeve ser de Tamanho 44 caracteres\rAverbação Gravada:" +
        averbacao.substr(0, 20)},
       false, "06513102600000004200"},
      {"listed index file", true, 44, "000042", averbacao, true, {}, false, averbacao.c_str(), true},
  };
  // The whole ERP root is removed, so each case starts from freshly built tables and indexes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(raiz);
    platform::ForceDirectories(empresa);
    // Switch 0 keeps the tag in SICODCRT.CDX, the file the table lists, rather than in SICRTC.CDX.
    if (c.listed)
      WriteFileBytes(raiz + "/TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=0\r\n");
    else
      CompoundIndexes();
    BuildSicrtc(c.segCnpj, c.segAverbWidth, c.listed);
    const std::string cdx = empresa + (c.listed ? "/SICODCRT.CDX" : "/SICRTC.CDX");
    ASSERT_TRUE(platform::FileExists(cdx));
    // The records and the index file are captured before the call. Afterwards, every record except
    // record 1 must be identical, and the index file must be unchanged even when the endorsement
    // is written.
    const std::vector<std::string> before = Records(empresa + "/SICRTC.DBF");
    const std::string cdxBefore = ReadFileBytes(cdx);
    platform::RecordingUi fresh;
    fresh.SetEcho(false);
    platform::SetCurrentUi(&fresh);
    {
      auto dm = NewDataModule(empresa);
      // Clearing here drops anything the constructor reported, so only messages from Busca_Cte are
      // compared.
      fresh.Clear();
      dm->AdsConnection1.SetPath(empresa);
      dm->AdsConnection1.Connect();
      // These insurer fields are written into SEGURADORA, SEG_APOL, SEG_VCARGA and SEG_CNPJ only
      // when an endorsement number is stored.
      dm->sAverbacao.CNPJ_SEGURADORA = "61074175000138";
      dm->sAverbacao.NOME_SEGURADORA = "SEGURADORA DEMONSTRACAO";
      dm->sAverbacao.NO_APOLICE = "APL-7788";
      dm->sAverbacao.VR_AVERBADO = Money::FromUnits(52000000);  // 5200.0000

      EXPECT_EQ(dm->Busca_Cte(c.numero, "1", c.noAverbacao), c.result);
      EXPECT_EQ(fresh.MessageTexts(), c.messages);
      EXPECT_EQ(fresh.Ending(), c.ended);
    }
    platform::SetCurrentUi(&ui);
    const std::vector<std::string> after = Records(empresa + "/SICRTC.DBF");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(ReadFileBytes(cdx), cdxBefore);
    for (std::size_t i = 0; i < after.size(); ++i)
      if (i != 1 || c.storedAverb == nullptr) {
        EXPECT_EQ(after[i], before[i]) << "record " << i;
      }

    if (c.storedAverb != nullptr) {
      // A separate connection reads the row back from disk after the module is gone.
      platform::db::Connection connection(empresa);
      connection.Connect();
      platform::db::Table sicrtc(connection);
      sicrtc.SetTableName("SICRTC");
      sicrtc.Open();
      ASSERT_TRUE(sicrtc.Locate("CODIGO_CRT", {platform::db::FieldValue::FromText("000042")}));
      EXPECT_EQ(sicrtc.FieldByName("SEG_AVERB").AsString(), c.storedAverb);
      EXPECT_EQ(sicrtc.FieldByName("SEGURADORA").AsString(), "SEGURADORA DEMONSTRACAO");
      EXPECT_EQ(sicrtc.FieldByName("SEG_APOL").AsString(), "APL-7788");
      EXPECT_EQ(sicrtc.FieldByName("SEG_VCARGA").AsCurrency(), Money::FromUnits(52000000));
      // SEG_CNPJ is compared only when the column exists; without it the store still succeeds with
      // no message.
      if (c.segCnpj) {
        EXPECT_EQ(sicrtc.FieldByName("SEG_CNPJ").AsString(), "61074175000138");
      }
    }
  }
}

TEST_F(DataModuleTest, BuscaMdfeNeedsTheRegistrationAndStoresTheProtocol) {
  const struct {
    const char* name;
    bool maveProto;
    const char* numero;
    const char* protocolo;
    bool result;
    std::vector<std::string> messages;
    bool ended;
    const char* chave;
    // A missing manifest and one without registration both report, end the run and leave
    // sMDFe_Chave empty. An empty protocol only locates the manifest and leaves the row unwritten.
    bool written;
  } cases[] = {
      {"located", true, "000000042", "", true, {}, false, "35261211222333000181580010000000421000000425", false},
      {"not in SIMDFE", true, "000000099", "", false, {"MDF-e não encontrado"}, true, "", false},
      {"without registration", true, "000000043", "PRT1", false, {"MDF-e não Autorizado"}, true, "", false},
      {"stored", true, "000000042", "PRT-000123", true, {}, false,
       "35261211222333000181580010000000421000000425", true},
      {"table without MAVE_PROTO", false, "000000042", "PRT-000123", true,
       {"Favor Converte Tabela SIMDFE\rCampo MAVE_PROTO(Protocolo Averbação MDF-e)"}, false,
       "35261211222333000181580010000000421000000425", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(raiz);
    platform::ForceDirectories(empresa);
    CompoundIndexes();
    BuildMdfe(c.maveProto);
    // As with SICRTC, only record 1 may change, and the index file must remain byte for byte the
    // same.
    const std::vector<std::string> before = Records(empresa + "/SIMDFE.DBF");
    const std::string cdxBefore = ReadFileBytes(empresa + "/SIMDFE.CDX");
    platform::RecordingUi fresh;
    fresh.SetEcho(false);
    platform::SetCurrentUi(&fresh);
    {
      auto dm = NewDataModule(empresa);
      fresh.Clear();
      dm->AdsConnection1.SetPath(empresa);
      dm->AdsConnection1.Connect();
      dm->sAverbacao.PROTOCOLO = c.protocolo;
      dm->sAverbacao.CHANCELA_DATA_HORA = "12/12/2026 10:15:00";
      EXPECT_EQ(dm->Busca_MDFe(c.numero, "1", c.protocolo), c.result);
      EXPECT_EQ(fresh.MessageTexts(), c.messages);
      EXPECT_EQ(fresh.Ending(), c.ended);
      EXPECT_EQ(dm->sMDFe_Chave, c.chave);
    }
    platform::SetCurrentUi(&ui);
    const std::vector<std::string> after = Records(empresa + "/SIMDFE.DBF");
    EXPECT_EQ(ReadFileBytes(empresa + "/SIMDFE.CDX"), cdxBefore);
    for (std::size_t i = 0; i < after.size(); ++i)
      if (i != 1 || !c.written) {
        EXPECT_EQ(after[i], before[i]) << "record " << i;
      }
    if (c.written) {
      platform::db::Connection connection(empresa);
      connection.Connect();
      platform::db::Table simdfe(connection);
      simdfe.SetTableName("SIMDFE");
      simdfe.Open();
      ASSERT_TRUE(simdfe.Locate("CODIGO_MD", {platform::db::FieldValue::FromText("000000042")}));
      // Without MAVE_PROTO the module warns and still returns true. MAVE_DTCHA receives
      // CHANCELA_DATA_HORA in both written cases.
      if (c.maveProto) {
        EXPECT_EQ(simdfe.FieldByName("MAVE_PROTO").AsString(), c.protocolo);
      }
      EXPECT_EQ(simdfe.FieldByName("MAVE_DTCHA").AsString(), "12/12/2026 10:15:00");
    }
  }
}

class AbreEmpresaTest : public DataModuleTest {
 protected:
  // Passwords are stored encrypted with CriptografaTexto and key "C", and the test expects them
  // back in plain text after Abre_Empresa. cerDir becomes the CER_DIR column that names the
  // certificate file.
  void BuildCompany(const char* segurCfg, const char* cerDir) {
    ErpTableWriter("DADOSSIS", empresa)
        .Row({{"UF", "PE"},
              {"EMPRESA", "EMPRESA TESTE LTDA"},
              {"CGC", "11222333000181"},
              {"CER_DIR", cerDir},
              {"CER_SENHA", CriptografaTexto("C", "segredo")}})
        .Write();
    ErpTableWriter("DADOS2", empresa)
        .Row({{"IPEF_CFG", "P"},
              {"IPEF_TIPO", "2"},
              {"IPEF_USER", "ciot.user"},
              {"IPEF_PSW", CriptografaTexto("C", "ciotpw")},
              {"IPEF_HASH", "HASH1"},
              {"SEGUR_CFG", segurCfg},
              {"SEGUR_TIPO", "1"},
              {"SEGUR_USER", "seg.user"},
              {"SEGUR_PSW", CriptografaTexto("C", "segpw")},
              {"SEGUR_COD", "77"}})
        .Write();
    WriteFileBytes(empresa + "/ConfigKP.ini", "[CERTIFICADO]\r\nSerieCertificado=0A1B2C\r\n");
  }
};

TEST_F(AbreEmpresaTest, ReadsTheCompanyRowsAndSettings) {
  const struct {
    const char* segurCfg;
    bool seguradoraProducao;
  } cases[] = {{"P", true}, {"p", false}, {"H", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segurCfg);
    BuildCompany(c.segurCfg, "");
    auto dm = NewDataModule(empresa);
    // ConfiguraPathSistema runs before Abre_Empresa, which then connects the root connection to
    // the ERP root with a trailing separator and leaves both company queries closed.
    dm->ConfiguraPathSistema();
    ui.Clear();
    ASSERT_TRUE(dm->Abre_Empresa());
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(dm->sEmitente_UF, "PE");
    EXPECT_EQ(dm->sEmitente_RAZAO, "EMPRESA TESTE LTDA");
    EXPECT_EQ(dm->sEmitente_CNPJ, "11222333000181");
    EXPECT_EQ(dm->sCertificadoPFX_Pass, "segredo");
    EXPECT_EQ(dm->sCertificado_No_Serie, "0A1B2C");
    EXPECT_TRUE(dm->bCIOT_Producao);
    EXPECT_EQ(dm->sCIOT_TIPO, "2");
    EXPECT_EQ(dm->sCIOT_User, "ciot.user");
    EXPECT_EQ(dm->sCIOT_PSW, "ciotpw");
    EXPECT_EQ(dm->sCIOT_HASH, "HASH1");
    EXPECT_EQ(dm->bSEGURADORA_Producao, c.seguradoraProducao);
    EXPECT_EQ(dm->sSEGURADORA_PSW, "segpw");
    EXPECT_EQ(dm->sSEGURADORA_COD, "77");
    EXPECT_TRUE(dm->AdsConnectionRaiz.Connected());
    EXPECT_EQ(dm->AdsConnectionRaiz.Path(), raiz + "/");
    EXPECT_FALSE(dm->adsq_DADOSSIS.Active());
    EXPECT_FALSE(dm->adsq_DADOS2.Active());
  }
}

TEST_F(AbreEmpresaTest, CertificateFileInTheSystemFolder) {
  // The padded CER_DIR is trimmed to EMPRESA. A missing file is reported with the expected path,
  // but the opening still succeeds and leaves the path empty.
  BuildCompany("P", "  EMPRESA  ");
  {
    auto dm = NewDataModule(empresa);
    dm->ConfiguraPathSistema();
    ui.Clear();
    ASSERT_TRUE(dm->Abre_Empresa());  // a missing file is not a failure
    const std::string esperado = raiz + "/certificados/EMPRESA.pfx";
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Arquivo PFX:" + esperado + "\r\rNão encontrado"});
    EXPECT_EQ(dm->sCertificadoPFX_Nome, "EMPRESA");
    EXPECT_EQ(dm->sCertificadoPFX_Path, "");
  }
  platform::ForceDirectories(raiz + "/Certificados");
  // The file then exists under a different letter case. It is found, and the path is kept in the
  // spelling found on disk.
  WriteFileBytes(raiz + "/Certificados/empresa.PFX", "pfx");
  auto dm = NewDataModule(empresa);
  dm->ConfiguraPathSistema();
  ui.Clear();
  ASSERT_TRUE(dm->Abre_Empresa());
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(dm->sCertificadoPFX_Path, raiz + "/Certificados/empresa.PFX");
}

// A company folder that does not exist makes Abre_Empresa return false with one message, and the
// root connection stays disconnected.
TEST_F(AbreEmpresaTest, FailuresAreReportedAndReturnFalse) {
  BuildCompany("P", "");
  const struct {
    std::string pasta;
    std::string messageStart;
  } cases[] = {
      {raiz + "/FIRMA99", "Situação Atípica encontrada no Sistema.\r\r\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasta);
    auto dm = NewDataModule(c.pasta);
    ui.Clear();
    EXPECT_FALSE(dm->Abre_Empresa());
    ASSERT_EQ(ui.MessageTexts().size(), 1u);
    EXPECT_EQ(ui.MessageTexts()[0].rfind(c.messageStart, 0), 0u) << ui.MessageTexts()[0];
    EXPECT_FALSE(dm->AdsConnectionRaiz.Connected());
  }
}

// Without a "FIRMA" folder there is no ERP root: the company still opens,
// and the root connection stays unconnected instead of opening whatever
// folder is current.
TEST_F(AbreEmpresaTest, CompanyOutsideAFirmaFolderOpensWithoutTheRoot) {
  BuildCompany("P", "");
  const std::string fora = dir / "EMP01";
  // The company tables move out of the FIRMA folder, so no root can be derived from the company
  // path.
  std::filesystem::rename(empresa, fora);
  auto dm = NewDataModule(fora);
  ui.Clear();
  EXPECT_TRUE(dm->Abre_Empresa());
  EXPECT_TRUE(ui.MessageTexts().empty());
  EXPECT_TRUE(dm->AdsConnection1.Connected());
  EXPECT_FALSE(dm->AdsConnectionRaiz.Connected());
  EXPECT_EQ(dm->AdsConnectionRaiz.Path(), "");
}

// The check runs in the data module's constructor. Section and key are matched regardless of case,
// and any non-zero number empties the index lists of SICRTC and ITEM. The value 0, a missing key,
// the non-number "S" or a missing file all keep the listed files, and a missing file is also
// reported.
TEST_F(DataModuleTest, IndexCheckFollowsTheRootIniSwitch) {
  const std::vector<std::string> sicrtcFiles = {"SICODCRT.CDX"};
  const std::vector<std::string> itemFiles = {"CODITEM.cdx", "SIDESCIT.cdx", "SIORIGIT.cdx"};
  const struct {
    const char* ini;  // nullptr: no file
    bool emptied;
  } cases[] = {
      {"[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\n", true},
      {"[geral]\r\ntagcdx_nome_tabela=7\r\n", true},
      {"[GERAL]\r\nTAGCDX_NOME_TABELA=0\r\n", false},
      {"[GERAL]\r\nLOGTEMPO=S\r\n", false},
      {"[GERAL]\r\nTAGCDX_NOME_TABELA=S\r\n", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    std::filesystem::remove(raiz + "/TABRIX.INI");
    if (c.ini) WriteFileBytes(raiz + "/TABRIX.INI", c.ini);
    ui.Clear();
    auto dm = NewDataModule(empresa);
    const std::vector<std::string> expected =
        c.ini ? std::vector<std::string>{} : std::vector<std::string>{"Arquivo não encontrado:" + raiz + "/TABRIX.INI"};
    EXPECT_EQ(ui.MessageTexts(), expected);
    EXPECT_EQ(dm->ads_SICRTC.IndexFiles(), c.emptied ? std::vector<std::string>{} : sicrtcFiles);
    EXPECT_EQ(dm->adst_ITEM.IndexFiles(), c.emptied ? std::vector<std::string>{} : itemFiles);
    // SIMDFE lists no index files in any case.
    EXPECT_TRUE(dm->adst_SIMDFE.IndexFiles().empty());
  }
}

TEST_F(DataModuleTest, IndexCheckWithoutCompanyLooksBesideTheProgram) {
  // With an empty company folder, TABRIX.INI is looked for in the program folder. The false pass
  // runs first because the file stays in place for the true pass.
  for (const bool present : {false, true}) {
    if (present) WriteFileBytes(dir / "TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\n");
    ui.Clear();
    auto dm = NewDataModule("");
    EXPECT_EQ(dm->PastaRaiz(), "");
    EXPECT_EQ(ui.MessageTexts(),
              present ? std::vector<std::string>{} : std::vector<std::string>{"Arquivo não encontrado:" + dir / "TABRIX.INI"});
    EXPECT_EQ(dm->ads_SICRTC.IndexFiles().empty(), present);
  }
}

TEST_F(DataModuleTest, TimeLogSwitchFromTheSystemIni) {
  const struct {
    const char* user;
    const char* ini;
    bool ligado;
  } cases[] = {
      {"ANA", "[GERAL]\r\nLOGTEMPO=S\r\n", true},
      {"ANA", "[GERAL]\r\nLOGTEMPO=s\r\n", false},
      {"ANA", "[GERAL]\r\nLOGTEMPO=SIM\r\n", false},
      {"ANA", nullptr, false},
      {"  ", "[GERAL]\r\nLOGTEMPO=S\r\n", false},  // no user: the switch stays off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    std::filesystem::remove(raiz + "/TABRIX.ini");
    if (c.ini) WriteFileBytes(raiz + "/TABRIX.ini", c.ini);
    auto dm = NewDataModule(empresa);
    // The system path is configured first so that LER_TABRIX_INI knows which root folder to read.
    dm->ConfiguraPathSistema();
    dm->LER_TABRIX_INI(c.user);
    EXPECT_EQ(dm->LogTempo().Ligado(), c.ligado);
  }
}

TEST_F(DataModuleTest, OutputFoldersBelowTheCompany) {
  auto dm = NewDataModule(empresa);
  ui.Clear();
  // Four output folders are created under the company's DFE folder, and the data module keeps
  // their paths.
  dm->CriaDiretorios();
  EXPECT_EQ(dm->sAVERCACAO_PATH_XML, empresa + "/DFE/AVERBACAO/XML");
  EXPECT_EQ(dm->sAVERCACAO_PATH_LOG, empresa + "/DFE/AVERBACAO/LOG");
  EXPECT_EQ(dm->sCIOT_PATH_XML, empresa + "/DFE/CIOT/XML");
  EXPECT_EQ(dm->sCIOT_PATH_LOG, empresa + "/DFE/CIOT/LOG");
  for (const auto* p : {&dm->sAVERCACAO_PATH_XML, &dm->sAVERCACAO_PATH_LOG, &dm->sCIOT_PATH_XML, &dm->sCIOT_PATH_LOG})
    EXPECT_TRUE(platform::DirectoryExists(*p)) << *p;
  // An existing folder spelled in another case is reused, not doubled.
  platform::ForceDirectories(empresa + "/dfe/ciot/xml2");
  // The path is given with backslashes. The folder already on disk is reused, and its spelling is
  // returned rather than a second folder being created.
  EXPECT_EQ(dm->Checa_Cria_Diretorio("DFE\\CIOT\\XML2"), empresa + "/DFE/CIOT/xml2");

  // An empty company path creates nothing and leaves exactly one message.
  dm->sPath_Empresa = "";
  dm->CriaDiretorios();
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Não foi informado o Path:"});
}

}  // namespace
}  // namespace quenlo

namespace quenlo {
namespace {

TEST(IndexCheckTest, AnEmptyIniNameIsReportedAndChangesNothing) {
  platform::RecordingUi ui;
  ui.SetEcho(false);
  platform::SetCurrentUi(&ui);
  // An unconnected connection is enough because the check stops at the empty INI name before it
  // touches the table's files.
  platform::db::Connection connection;
  platform::db::Table table(connection);
  table.IndexFiles() = {"SICODCRT.CDX"};
  eChecaIndicesTag({&table}, "");
  EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Favor informar o Nome do arquivo ini em:\reChecaIndicesTag"});
  EXPECT_EQ(table.IndexFiles(), std::vector<std::string>{"SICODCRT.CDX"});
  platform::SetCurrentUi(nullptr);
}

}  // namespace
}  // namespace quenlo
