// The writer's output read back by libxml2 and by the text-search reader:
// whatever a value holds, the message stays well-formed and its fields come
// back as written.
#include <gtest/gtest.h>

#include "dfe/xml/gerador.h"
#include "dfe/xml/leitor.h"
#include "dfe/xml/xml_base.h"
#include "dfe/xml/xml_document.h"

namespace quenlo {
namespace {

TEST(RoundTrip, HostileValuesStayWellFormed) {
  struct Case {
    std::string valor;
    bool acentos;
    std::string lido;  // what a parser reads back
  };
  const std::vector<Case> cases = {
      {"Tom & Jerry <b>\"x\"</b> 'y'", true, "Tom & Jerry <b>\"x\"</b> 'y'"},
      {"]]> <![CDATA[ &amp;", true, "]]> <![CDATA[ &amp;"},
      {"a\x01\x08\x0b\x1f" "b", false, "a b"},
      {"Ação\x08São", true, "Acao Sao"},
      {"Ação €", false, "Ação €"},
      {"\xff\xfe broken utf-8", false, "ÿþ broken utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valor);
    TGerador g;
    g.Opcoes().RetirarAcentos = c.acentos;
    g.wGrupo("msg versao=\"1.00\"");
    g.wCampo(tcStr, "", "texto", 0, 200, 1, c.valor);
    g.wCampo(tcDe2, "", "valor", 1, 15, 1, 1234.5);
    g.wGrupo("/msg");

    TFiscXmlDocument doc;
    ASSERT_NO_THROW(doc.LoadFromXml(g.ArquivoFormatoXML)) << g.ArquivoFormatoXML;
    EXPECT_EQ(LerConteudoNo(doc.Root()->Childrens().Find("texto"), tcStr).AsString(), c.lido);
    EXPECT_DOUBLE_EQ(LerConteudoNo(doc.Root()->Childrens().Find("valor"), tcDe2).AsDouble(), 1234.5);

    TLeitor l;
    l.Arquivo = g.ArquivoFormatoXML;
    l.rExtrai(1, "msg");
    EXPECT_EQ(l.rCampo(tcStr, "texto").AsString(), c.lido);
    EXPECT_EQ(l.rAtributo("versao", "msg").AsString(), "1.00");
  }
}

}  // namespace
}  // namespace quenlo
