// The GTIN component's enumerations, configuration and messages, without the
// network.
#include <gtest/gtest.h>

#include "dfe/criar.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "services/gtin/consultar_gtin.h"
#include "services/gtin/conteudo_elemento.h"
#include "services/gtin/fisc_gtin.h"
#include "services/gtin/fisc_gtin_exception.h"
#include "services/gtin/ret_consultar_gtin.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

// The layout enumeration converts to its service text, from that text back, and to its schema
// name. The component's ObterNomeSchema must give the same schema name as the free functions.
TEST(GtinConversao, LayoutServiceAndSchemaTexts) {
  EXPECT_EQ(LayOutGTINToServico(LayGTINConsulta), "GTINConsulta");
  EXPECT_EQ(ServicoToLayOutGTIN("GTINConsulta"), LayGTINConsulta);
  EXPECT_EQ(SchemaGTINToStr(LayOutGTINToSchema(LayGTINConsulta)), "consGTIN");
  EXPECT_EQ(VersaoGTINToDbl(TVersaoGTIN::ve100), 1.00);

  auto gtin = Criar<TFiscGTIN>();
  EXPECT_EQ(gtin->ObterNomeSchema("GTINConsulta"), "consGTIN");
  EXPECT_EQ(gtin->GetNomeModeloDFe(), "GTIN");
  EXPECT_EQ(gtin->GetNameSpaceURI(), "http://www.portalfiscal.inf.br/nfe");
  // Service texts are compared exactly.
  for (const std::string texto : {"gtinconsulta", "", "GTINConsulta "}) {
    // Each text differs from "GTINConsulta" only by case, by being empty or by a trailing space.
    // The free conversion and ObterNomeSchema must both raise EFiscGTINException naming the text
    // as given. If nothing is raised, MessageOf returns "no exception" and the comparison fails.
    EXPECT_EQ(MessageOf<EFiscGTINException>([&] { ServicoToLayOutGTIN(texto); }),
              "Valor string inválido para TLayOutGTIN: " + texto);
    EXPECT_EQ(MessageOf<EFiscGTINException>([&] { gtin->ObterNomeSchema(texto); }),
              "Valor string inválido para TLayOutGTIN: " + texto);
  }
}

// The configuration makes a round trip: defaults, writing into an INI built from empty text,
// reading into a fresh component, then Assign between two components.
TEST(GtinConfiguracao, SectionListAndIniKeys) {
  auto gtin = Criar<TFiscGTIN>();
  TConfiguracoesGTIN& c = gtin->Configuracoes();
  EXPECT_EQ(c.SessaoIni(), "GTIN");
  EXPECT_EQ(c.WebServices().ResourceName(), "FiscGTINServicos");
  EXPECT_EQ(c.Geral().VersaoDF(), TVersaoGTIN::ve100);
  EXPECT_EQ(c.Arquivos().PathGTIN(), "");

  c.Arquivos().SetPathGTIN("/dados/gtin");
  auto ini = platform::IniFile::FromText("");
  c.GravarIni(ini);
  // VersaoDF is written as the enumeration's ordinal, so ve100 appears as "0" rather than as its
  // number 1.00.
  EXPECT_EQ(ini.ReadString("GTIN", "VersaoDF", "?"), "0");
  EXPECT_EQ(ini.ReadString("GTIN", "PathGTIN", "?"), "/dados/gtin");

  auto outro = Criar<TFiscGTIN>();
  outro->Configuracoes().LerIni(ini);
  EXPECT_EQ(outro->Configuracoes().Arquivos().PathGTIN(), "/dados/gtin");

  auto copia = Criar<TFiscGTIN>();
  // Assign reads straight from the configured object c, so the path reaches the third component
  // without going through any INI.
  copia->Configuracoes().Assign(c);
  EXPECT_EQ(copia->Configuracoes().Arquivos().PathGTIN(), "/dados/gtin");

  // An ordinal outside the enumeration is refused, not taken as some version.
  ini.WriteString("GTIN", "VersaoDF", "1");
  // The refusal comes as the general EFiscDFeException, not the GTIN one. Its message names the
  // section, the key and the raw text that was read.
  EXPECT_EQ(MessageOf<EFiscDFeException>([&] { outro->Configuracoes().LerIni(ini); }),
            "Valor inválido na configuração [GTIN] VersaoDF: 1");
}

// With monthly folders, the literal and CNPJ separation all on, the path is base, CNPJ digits,
// year and month, then the literal "GTIN". GetPathGTIN also creates that folder.
TEST(GtinConfiguracao, PathGtinFollowsTheSectionsPathRule) {
  TempDir pasta;
  auto gtin = Criar<TFiscGTIN>();
  TArquivosConfGTIN& arquivos = gtin->Configuracoes().Arquivos();
  arquivos.SetPathGTIN(pasta / "gtin");
  arquivos.SetSepararPorMes(true);
  arquivos.SetAdicionarLiteral(true);
  arquivos.SetSepararPorCNPJ(true);
  // For example, "11.222.333/0001-81" loses its punctuation and becomes 11222333000181, and 15 May
  // 2024 gives the folder 202405.
  const std::string caminho =
      arquivos.GetPathGTIN(platform::DateTime::Encode(2024, 5, 15), "11.222.333/0001-81");
  EXPECT_EQ(caminho, pasta / "gtin/11222333000181/202405/GTIN");
  EXPECT_TRUE(platform::DirectoryExists(caminho));

  // Without a GTIN folder the rule starts from PathSalvar.
  arquivos.SetPathGTIN("");
  // The same separators apply beneath PathSalvar, so only the base folder changes.
  arquivos.SetPathSalvar(pasta / "salvar");
  EXPECT_EQ(arquivos.GetPathGTIN(platform::DateTime::Encode(2024, 5, 15), "11222333000181"),
            pasta / "salvar/11222333000181/202405/GTIN");
}

TEST(GtinMensagens, RequestIsOneLineOfExactTags) {
  TConsultarGTIN consulta;
  consulta.GTIN = "7891234567895";
  consulta.versao = "1.00";
  // GerarXML writes no XML declaration and no whitespace between tags, and the root carries the
  // namespace before versao.
  EXPECT_EQ(consulta.GerarXML(),
            R"(<consGTIN xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00">)"
            "<GTIN>7891234567895</GTIN></consGTIN>");
  // Characters that have meaning in XML are written as entities inside the GTIN element, so the
  // message stays well formed.
  consulta.GTIN = "1<2&3";
  EXPECT_EQ(consulta.GerarXML(),
            R"(<consGTIN xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00">)"
            "<GTIN>1&lt;2&amp;3</GTIN></consGTIN>");
}

TEST(GtinMensagens, ReplyReaderFindsRetConsGtinInAnyNamespace) {
  struct Caso {
    const char* nome;
    std::string xml;
    bool resultado;
    int cStat;
    std::string xProd;
  };
  const std::string campos =
      "<verAplic>RS1</verAplic><cStat>9490</cStat><xMotivo>ok</xMotivo>"
      "<dhResp>2024-05-15T10:30:45-03:00</dhResp><GTIN>7891234567895</GTIN>"
      "<tpGTIN>13</tpGTIN><xProd>Arroz</xProd><NCM>10063021</NCM><CEST>1700100</CEST>";
  // With the default namespace, the padded versao " 1.00 " is read trimmed. The prefixed case
  // finds n:cStat and n:xProd. In the grandchild case LerXml still returns true, but every field
  // keeps its default. Only the unterminated text makes LerXml return false.
  const Caso casos[] = {
      {"default namespace", R"(<r><retConsGTIN versao=" 1.00 " xmlns="urn:x">)" + campos +
                                "</retConsGTIN></r>",
       true, 9490, "Arroz"},
      {"prefixed", R"(<r xmlns:n="urn:x"><n:retConsGTIN versao="1.00"><n:cStat>9490</n:cStat>)"
                   "<n:xProd>Arroz</n:xProd></n:retConsGTIN></r>",
       true, 9490, "Arroz"},
      {"grandchild is not looked for", "<r><x><retConsGTIN>" + campos + "</retConsGTIN></x></r>",
       true, 0, ""},
      {"not XML", "<r><retConsGTIN>", false, 0, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TRetConsultarGTIN ret;
    ret.XmlRetorno = caso.xml;
    EXPECT_EQ(ret.LerXml(), caso.resultado);
    EXPECT_EQ(ret.cStat, caso.cStat);
    EXPECT_EQ(ret.xProd, caso.xProd);
  }
  TRetConsultarGTIN ret;
  ret.XmlRetorno = casos[0].xml;
  ASSERT_TRUE(ret.LerXml());
  EXPECT_EQ(ret.versao, "1.00");
  EXPECT_EQ(ret.verAplic, "RS1");
  EXPECT_EQ(ret.xMotivo, "ok");
  // The wall-clock time is the same as the one written before the -03:00 offset, so this format
  // does not show the offset converted away.
  EXPECT_EQ(ret.dhResp.Format("dd/mm/yyyy hh:nn:ss"), "15/05/2024 10:30:45");
  EXPECT_EQ(ret.GTIN, "7891234567895");
  // tpGTIN is parsed into an integer, while NCM and CEST stay text.
  EXPECT_EQ(ret.tpGTIN, 13);
  EXPECT_EQ(ret.NCM, "10063021");
  EXPECT_EQ(ret.CEST, "1700100");
}

TEST(GtinMensagens, ElementContentBySearch) {
  struct Caso {
    const char* xml;
    const char* esperado;
  };
  const Caso casos[] = {
      {"<s:Body><a:Resp x=\"1\"><b>1</b></a:Resp></s:Body>", "<b>1</b>"},
      {"<RESP>up</RESP>", "up"},
      {"<Resp><Resp>in</Resp></Resp>", "<Resp>in</Resp>"},
      {"<RespX>no</RespX><Resp>yes</Resp>", "yes"},
      {"<Resp/><Resp>later</Resp>", ""},
      {"<Resp>never closed", ""},
      {"", ""},
  };
  // The name matches without regard to case or prefix, and only the first element whose name
  // matches exactly counts. A nested element of the same name stays inside the outer content.
  // RespX is passed over. A self-closing first match, an unclosed element or empty input all give
  // empty text.
  for (const Caso& caso : casos)
    EXPECT_EQ(ConteudoDoElemento(caso.xml, "resp"), caso.esperado) << caso.xml;
}

}  // namespace
}  // namespace quenlo::testing
