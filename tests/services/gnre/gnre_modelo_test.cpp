/*
 * Checks the GNRE model pieces that need no network or report. The first group covers conversions
 * between layouts, service names, schema names, guide kinds and versions. The next covers the
 * defaults of the TGNRE record and the deep copying of its extra-field list. The last covers
 * TConfiguracoesGNRE: its GNRe section is written to and read back from INI files, copied with
 * Assign, validated on read, and used to build the guide storage folder. Table-driven cases use
 * SCOPED_TRACE so that a failure names its case.
 */
#include <gtest/gtest.h>

#include <string>

#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/gnre.h"
#include "services/gnre/gnre_conversao.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"
#include "tests/services/gnre/componente_gnre_teste.h"

namespace quenlo {
namespace {

TEST(GNREConversao, ServiceNamesLayoutsAndSchemaNames) {
  struct Caso {
    TLayOutGNRE layout;
    const char* servico;
    const char* schema;
  };
  const Caso casos[] = {
      {LayGNRERecepcao, "GNRERecepcao", "GNRE"},
      {LayGNRERetRecepcao, "GNRERetRecepcao", "retGNRE"},
      // The configuration consult has its own schema name, not procGNRE.
      {LayGNREConsultaConfigUF, "GNREConsultaConfigUF", "consReciGNRE"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.servico);
    // Each case is checked both ways, layout to service name and back, plus the layout's schema
    // name.
    EXPECT_EQ(LayOutToServico(c.layout), c.servico);
    bool ok = false;
    EXPECT_EQ(ServicoToLayOut(ok, c.servico), c.layout);
    EXPECT_TRUE(ok);
    EXPECT_EQ(SchemaGNREToStr(LayOutToSchema(c.layout)), c.schema);
  }
  bool ok = true;
  // Service names are matched without regard to case.
  EXPECT_EQ(ServicoToLayOut(ok, "gnreretrecepcao"), LayGNRERetRecepcao);
  EXPECT_TRUE(ok);
  // An unknown name still returns LayGNRERecepcao but clears ok, so callers must check ok rather
  // than trust the returned layout.
  EXPECT_EQ(ServicoToLayOut(ok, "GNREConsulta"), LayGNRERecepcao);
  EXPECT_FALSE(ok);
  EXPECT_EQ(SchemaGNREToStr(schprocGNRE), "procGNRE");
  EXPECT_EQ(SchemaGNREToStr(schErro), "Erro");
}

TEST(GNREConversao, KindCodesAndVersions) {
  struct Caso {
    const char* codigo;
    TTipoGNRE tipo;
    bool ok;
  };
  // Only the exact codes "0", "1" and "2" are accepted; an out-of-range code, empty text or a
  // leading space gives tgSimples with ok false, so the input is not trimmed.
  const Caso casos[] = {
      {"0", tgSimples, true},          {"1", tgMultiplosDoc, true},
      {"2", tgMultiplasReceitas, true}, {"7", tgSimples, false},
      {"", tgSimples, false},          {" 1", tgSimples, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    // ok starts as the opposite of the expected result, so every case proves StrToTipoGNRE writes
    // the flag instead of leaving it alone.
    bool ok = !c.ok;
    EXPECT_EQ(StrToTipoGNRE(ok, c.codigo), c.tipo);
    EXPECT_EQ(ok, c.ok);
  }
  EXPECT_EQ(TipoGNREToStr(tgMultiplasReceitas), "2");
  EXPECT_EQ(TipoGNREToStr(tgSimples), "0");
  EXPECT_EQ(VersaoGNREToDbl(ve100), 1.0);
  EXPECT_EQ(VersaoGNREToDbl(ve200), 2.0);
}

TEST(GNRERegistro, NewGuideHasOriginDocumentZeroAndNothingElse) {
  const TGNRE g;
  // The origin document defaults to the text "0", not to empty text, which is why a brand-new
  // guide still writes an origin document in both layouts.
  EXPECT_EQ(g.c04_docOrigem, "0");
  EXPECT_EQ(g.tipoGNRE, tgSimples);
  EXPECT_EQ(g.c10_valorTotal.units, 0);
  EXPECT_EQ(g.AtualMonetFECP.units, 0);
  EXPECT_TRUE(g.c14_dataVencimento.IsZero());
  EXPECT_TRUE(g.c33_dataPagamento.IsZero());
  EXPECT_EQ(g.referencia.periodo, 0);
  EXPECT_TRUE(g.referencia.mes.empty());
  EXPECT_EQ(g.camposExtras.Count(), 0u);
}

TEST(GNRERegistro, ExtraFieldListOwnsDeepCopies) {
  TGNRE g;
  // Add and New both append an item, leaving codes 1 and 2 in that order.
  g.camposExtras.Add()->CampoExtra() = {1, "T", "um"};
  g.camposExtras.New()->CampoExtra() = {2, "N", "dois"};
  // Copying the guide copies the items themselves: changing the copy's first value leaves the
  // original's at "um", and the copy keeps both items.
  TGNRE copia = g;
  copia.camposExtras.Items(0)->CampoExtra().valor = "mudou";
  EXPECT_EQ(g.camposExtras.Items(0)->CampoExtra().valor, "um");
  ASSERT_EQ(copia.camposExtras.Count(), 2u);
  EXPECT_EQ(copia.camposExtras.Items(1)->CampoExtra().codigo, 2);

  TCampoExtraCollectionItem outro;
  outro.CampoExtra() = {9, "D", "nove"};
  // SetItem replaces the content of item 1 with that of outro, so GetItem(1) then reads "nove".
  g.camposExtras.SetItem(1, outro);
  EXPECT_EQ(g.camposExtras.GetItem(1)->CampoExtra().valor, "nove");
  // Index 2 is past the two items, and GetItem throws platform::Exception rather than returning
  // null.
  EXPECT_THROW(g.camposExtras.GetItem(2), platform::Exception);
  g.camposExtras.Clear();
  EXPECT_EQ(g.camposExtras.Count(), 0u);
}

TEST(ConfiguracoesGNRE, SectionAndEndpointListNames) {
  auto conf = Criar<TConfiguracoesGNRE>(nullptr);
  // The section name is "GNRe" with exactly this casing, and the endpoint list uses the resource
  // name FiscGNREServicos.
  EXPECT_EQ(conf->SessaoIni(), "GNRe");
  EXPECT_EQ(conf->WebServices().ResourceName(), "FiscGNREServicos");
  // A fresh configuration starts at ve100 with the three file switches off.
  EXPECT_EQ(conf->Geral().VersaoDF(), ve100);
  EXPECT_FALSE(conf->Arquivos().EmissaoPathGNRE());
  EXPECT_FALSE(conf->Arquivos().SalvarApenasGNREProcessadas());
  EXPECT_FALSE(conf->Arquivos().SalvarTXT());
}

TEST(ConfiguracoesGNRE, IniRoundTripKeepsTheGnreSettings) {
  testing::TempDir dir;
  auto conf = Criar<TConfiguracoesGNRE>(nullptr);
  conf->Geral().SetVersaoDF(ve200);
  conf->Arquivos().SetPathGNRE("/erp/gnre");
  conf->Arquivos().SetPathArqTXT("/erp/txt");
  conf->Arquivos().SetEmissaoPathGNRE(true);
  conf->Arquivos().SetSalvarApenasGNREProcessadas(true);
  conf->Arquivos().SetSalvarTXT(true);
  {
    // The block ends the writer's lifetime before the same file is opened again for reading.
    platform::IniFile ini(dir / "conf.ini");
    conf->GravarIni(ini);
  }
  const platform::IniFile gravado(dir / "conf.ini");
  // ve200 is stored as "1", not "2": the INI keeps the version's position in the enumeration,
  // while VersaoGNREToDbl gives 2.0 for the same value.
  EXPECT_EQ(gravado.ReadString("GNRe", "VersaoDF", ""), "1");
  EXPECT_EQ(gravado.ReadString("GNRe", "SalvarApenasGNREProcessadas", ""), "1");
  EXPECT_EQ(gravado.ReadString("GNRe", "PathGNRE", ""), "/erp/gnre");

  auto lida = Criar<TConfiguracoesGNRE>(nullptr);
  // Reading into a fresh configuration restores every value set above.
  lida->LerIni(gravado);
  EXPECT_EQ(lida->Geral().VersaoDF(), ve200);
  EXPECT_EQ(lida->Arquivos().PathGNRE(), "/erp/gnre");
  EXPECT_EQ(lida->Arquivos().PathArqTXT(), "/erp/txt");
  EXPECT_TRUE(lida->Arquivos().EmissaoPathGNRE());
  EXPECT_TRUE(lida->Arquivos().SalvarApenasGNREProcessadas());
  EXPECT_TRUE(lida->Arquivos().SalvarTXT());

  auto copia = Criar<TConfiguracoesGNRE>(nullptr);
  // Assign carries the version, the TXT path and the TXT switch into a fresh configuration.
  copia->Assign(*lida);
  EXPECT_EQ(copia->Geral().VersaoDF(), ve200);
  EXPECT_EQ(copia->Arquivos().PathArqTXT(), "/erp/txt");
  EXPECT_TRUE(copia->Arquivos().SalvarTXT());
}

TEST(ConfiguracoesGNRE, MissingKeysKeepTheCurrentValues) {
  auto conf = Criar<TConfiguracoesGNRE>(nullptr);
  conf->Geral().SetVersaoDF(ve200);
  conf->Arquivos().SetPathGNRE("/atual");
  conf->Arquivos().SetSalvarTXT(true);
  // The only VersaoDF key sits in another section, so LerIni finds no GNRe keys and keeps each
  // current value rather than resetting it to its default.
  conf->LerIni(platform::IniFile::FromText("[Outra]\nVersaoDF=0\n"));
  EXPECT_EQ(conf->Geral().VersaoDF(), ve200);
  EXPECT_EQ(conf->Arquivos().PathGNRE(), "/atual");
  EXPECT_TRUE(conf->Arquivos().SalvarTXT());
}

TEST(ConfiguracoesGNRE, VersionWithoutALayoutIsRefused) {
  auto conf = Criar<TConfiguracoesGNRE>(nullptr);
  // Neither "2" nor "-1" maps to a layout; the message quotes the section, the key and the raw
  // value.
  for (const char* valor : {"2", "-1"}) {
    SCOPED_TRACE(valor);
    const auto ini = platform::IniFile::FromText(std::string("[GNRe]\nVersaoDF=") + valor + "\n");
    EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { conf->LerIni(ini); }),
              std::string("Valor inválido na configuração [GNRe] VersaoDF: ") + valor);
    // A refused value leaves the version at ve100, on the second pass as on the first.
    EXPECT_EQ(conf->Geral().VersaoDF(), ve100);
  }
}

TEST(ConfiguracoesGNRE, GnreFolderFollowsThePathRule) {
  testing::TempDir dir;
  auto componente = Criar<testing::TComponenteGNRETeste>();
  TArquivosConfGNRE& arquivos = componente->ConfGNRE().Arquivos();
  arquivos.SetPathGNRE(dir / "gnre");
  arquivos.SetSepararPorCNPJ(true);
  arquivos.SetSepararPorModelo(true);
  arquivos.SetSepararPorMes(true);
  arquivos.SetAdicionarLiteral(true);
  // With all four switches on, the CNPJ 11.222.333/0001-81 becomes the folder 11222333000181 and
  // 2026-03-15 becomes 202603, between two GNRE segments; "123" does not appear in the path.
  const std::string pasta = arquivos.GetPathGNRE(platform::DateTime::Encode(2026, 3, 15),
                                                 "11.222.333/0001-81", "123");
  EXPECT_EQ(pasta, dir / "gnre/11222333000181/GNRE/202603/GNRE");
  // GetPathGNRE creates the folder as well as naming it.
  EXPECT_TRUE(platform::DirectoryExists(pasta));
}

}  // namespace
}  // namespace quenlo
