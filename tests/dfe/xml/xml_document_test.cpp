/*
 * Tests a document wrapper over libxml2 and the typed readers built on it. The tests load text and
 * reach nodes through child lists that search only direct children. They read values as typed
 * variants, then build, edit, save and reload trees. Several sequences show that wrappers and
 * libxml2 nodes are never freed twice, which AddressSanitizer reports when the tests run under it.
 * Others show that a failed load or a refused edit leaves the tree as it was.
 */
#include "dfe/xml/xml_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "dfe/xml/xml_base.h"
#include "platform/error.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using platform::DateTime;

// The retConsGTIN nested inside inner shows that a search stops at direct children. The escaped
// ampersand shows that text is read unescaped.
const char* const kRetornoGtin =
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<soap:Body><ns2:ccgConsGTINResult xmlns:ns2=\"http://example/ccg\">"
    "<retConsGTIN versao=\"1.00\"><cStat>9490</cStat><xMotivo>Consulta &amp; ok</xMotivo>"
    "<inner><retConsGTIN/></inner></retConsGTIN>"
    "</ns2:ccgConsGTINResult></soap:Body></soap:Envelope>";

TEST(XmlDocument, SearchesDirectChildrenIgnoringPrefixes) {
  TFiscXmlDocument doc;
  doc.LoadFromXml(kRetornoGtin);
  TFiscXmlNode* root = doc.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), "Envelope");
  // Loaded names carry no prefix, so Find matches soap:Body by its local name, just as FindAnyNs
  // does.
  TFiscXmlNode* body = root->Childrens().Find("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body, root->Childrens().FindAnyNs("Body"));
  TFiscXmlNode* result = body->Childrens().FindAnyNs("ccgConsGTINResult");
  ASSERT_NE(result, nullptr);
  TFiscXmlNode* ret = result->Childrens().FindAnyNs("retConsGTIN");
  ASSERT_NE(ret, nullptr);
  EXPECT_EQ(root->Childrens().FindAnyNs("retConsGTIN"), nullptr);  // grandchildren are not searched
  EXPECT_EQ(ret->Childrens().Find("cstat"), nullptr);                 // case-sensitive
  EXPECT_EQ(LerConteudoNo(ret->Childrens().Find("xMotivo"), tcStr).AsString(), "Consulta & ok");
  EXPECT_EQ(LerConteudoAtributo(ret->Attributes().GetItem(std::string_view("versao"))), "1.00");
  EXPECT_EQ(LerConteudoAtributo(ret->Attributes().GetItem(std::string_view("absent"))), "");

  // Elements created with a prefix in their name: only the AnyNs forms ignore it.
  TFiscXmlDocument built("root");
  // Here the prefix is part of the created name. Find compares the whole name, while FindAnyNs
  // drops the prefix and returns the first match in child order.
  built.Root()->AddChild("ns1:retConsGTIN");
  built.Root()->AddChild("retConsGTIN");
  EXPECT_EQ(built.Root()->Childrens().Find("retConsGTIN")->Name(), "retConsGTIN");
  EXPECT_EQ(built.Root()->Childrens().FindAnyNs("retConsGTIN")->Name(), "ns1:retConsGTIN");
  EXPECT_EQ(built.Root()->Childrens().FindAllAnyNs("retConsGTIN").size(), 2u);
  EXPECT_EQ(built.Root()->Childrens().FindAll("retConsGTIN").size(), 1u);
}

TEST(XmlDocument, TextChildrenAndEnumerators) {
  TFiscXmlDocument doc;
  doc.LoadFromXml("<r><a>1</a> <b>2</b></r>");
  TFiscXmlNode* r = doc.Root();
  // The space between the elements is kept as a text node, so three children are counted and
  // InnerXml keeps the space.
  ASSERT_EQ(r->Childrens().Count(), 3);
  EXPECT_EQ(r->Childrens().GetItem(1)->NodeType(), ntText);
  EXPECT_EQ(r->Childrens().GetItem(0)->NodeType(), ntElement);
  EXPECT_EQ(r->InnerXml(), "<a>1</a> <b>2</b>");
  EXPECT_EQ(r->Childrens().GetItem(0)->OuterXml(), "<a>1</a>");

  TFiscXmlDocument two;
  two.LoadFromXml("<r><a/><b/></r>");
  // GetNextChild walks the children from a null cursor. After the last child it returns false and
  // resets the cursor to null, and the next call starts over.
  TFiscXmlNode* child = nullptr;
  EXPECT_TRUE(two.Root()->GetNextChild(child));
  EXPECT_EQ(child->Name(), "a");
  EXPECT_TRUE(two.Root()->GetNextChild(child));
  EXPECT_EQ(child->Name(), "b");
  EXPECT_FALSE(two.Root()->GetNextChild(child));
  EXPECT_EQ(child, nullptr);
  EXPECT_TRUE(two.Root()->GetNextChild(child));
  EXPECT_EQ(child->Name(), "a");

  // The enumerator resets once it is exhausted, so a further MoveNext begins a new pass.
  auto e = two.Root()->Childrens().GetEnumerator();
  int seen = 0;
  while (e.MoveNext()) ++seen;
  EXPECT_EQ(seen, 2);
  EXPECT_TRUE(e.MoveNext());  // starts again
}

// One typed-read case. floatIsInt is copied to the node's FloatIsIntString so that decimal kinds
// read the text as hundredths.
struct ReadCase {
  const char* name;
  const char* xml;  // null: the node is missing
  TFiscTipoCampo tipo;
  TFiscVariant esperado;
  bool floatIsInt = false;
};

// A missing node reads as the type's empty value. Integers keep only their digits, and tcInt gives
// 0 beyond 32 bits. tcDe2 accepts grouped comma decimals and reads unreadable text as 0; with
// implied decimals, "12345" becomes 123.45 and "5" becomes 0.05. Time zones and fractions are
// dropped, and a year with a month gives the first day. Time kinds use 1899-12-30 as their date
// part. tcBool takes "TRUE" as true but "1" as false.
TEST(XmlBase, TypedReaders) {
  const std::vector<ReadCase> cases = {
      {"missing_str", nullptr, tcStr, ""},
      {"missing_int", nullptr, tcInt, std::int64_t{0}},
      {"missing_de2", nullptr, tcDe2, 0.0},
      {"missing_bool", nullptr, tcBool, false},
      {"int_digits", "<v> 12a3 </v>", tcInt, std::int64_t{123}},
      {"int64", "<v>123456789012</v>", tcInt64, std::int64_t{123456789012}},
      {"int_beyond_32_bits", "<v>123456789012</v>", tcInt, std::int64_t{0}},
      {"de2_grouped", "<v>1.234,56</v>", tcDe2, 1234.56},
      {"de2_point", "<v>12.5</v>", tcDe2, 12.5},
      {"de2_unreadable", "<v>x</v>", tcDe2, 0.0},
      {"de2_implied_short", "<v>5</v>", tcDe2, 0.05, true},
      {"de2_implied", "<v>12345</v>", tcDe2, 123.45, true},
      {"datvcto", "<v>31/12/2024</v>", tcDatVcto, DateTime::Encode(2024, 12, 31)},
      {"dat_with_zone", "<v>2024-12-31T10:20:30-03:00</v>", tcDat,
       DateTime::Encode(2024, 12, 31, 10, 20, 30)},
      {"dathor_fraction_z", "<v>2024-12-31T10:20:30.123Z</v>", tcDatHor,
       DateTime::Encode(2024, 12, 31, 10, 20, 30)},
      {"dat_year_month", "<v>202412</v>", tcDat, DateTime::Encode(2024, 12, 1)},
      {"dat_compact", "<v>20241231</v>", tcDat, DateTime::Encode(2024, 12, 31)},
      {"datvcto_month_year", "<v>12/2024</v>", tcDatVcto, DateTime::Encode(2024, 12, 1)},
      {"dat_zero_year", "<v>0000-00-00</v>", tcDat, DateTime()},
      {"datusa", "<v>12/31/2024</v>", tcDatUSA, DateTime::Encode(2024, 12, 31)},
      {"datbol", "<v>31122024</v>", tcDatBol, DateTime::Encode(2024, 12, 31)},
      {"hor", "<v>10:20</v>", tcHor, DateTime::Encode(1899, 12, 30, 10, 20, 0)},
      {"horcfe", "<v>102030</v>", tcHorCFe, DateTime::Encode(1899, 12, 30, 10, 20, 30)},
      {"bool_upper", "<v>TRUE</v>", tcBool, true},
      {"bool_one", "<v>1</v>", tcBool, false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFiscXmlDocument doc;
    TFiscXmlNode* node = nullptr;
    if (c.xml) {
      doc.LoadFromXml(c.xml);
      node = doc.Root();
      node->FloatIsIntString = c.floatIsInt;
    }
    const TFiscVariant got = LerConteudoNo(node, c.tipo);
    // Floats are compared with EXPECT_DOUBLE_EQ because values such as 1234.56 have no exact
    // binary form.
    if (c.esperado.IsFloat())
      EXPECT_DOUBLE_EQ(got.AsDouble(), c.esperado.AsDouble());
    else
      EXPECT_EQ(got, c.esperado);
  }
}

// An impossible day, letters or hour 25 make the reader throw instead of returning a zero date.
TEST(XmlBase, MalformedDatesRaise) {
  for (const char* xml : {"<v>2024-02-30</v>", "<v>ab/cd/efgh</v>", "<v>31/12/2024 25:00</v>"}) {
    SCOPED_TRACE(xml);
    TFiscXmlDocument doc;
    doc.LoadFromXml(xml);
    EXPECT_THROW(LerConteudoNo(doc.Root(), tcDatVcto), platform::Exception);
  }
  TFiscXmlDocument doc;
  doc.LoadFromXml("<v>ab:00:00</v>");
  EXPECT_THROW(LerConteudoNo(doc.Root(), tcHor), platform::Exception);
}

// LerCNPJCPFNo skips a CNPJ holding only a space and returns the CPF. The signature reader trims
// the URI and pulls the digest, signature and certificate from their nested elements.
TEST(XmlBase, SignatureAndDocumentNumber) {
  TFiscXmlDocument doc;
  doc.LoadFromXml(
      "<r><CNPJ> </CNPJ><CPF>12345678901</CPF>"
      "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
      "<ds:Reference URI=\" #id1 \"><ds:DigestValue>dg==</ds:DigestValue></ds:Reference>"
      "</ds:SignedInfo><ds:SignatureValue>sv==</ds:SignatureValue>"
      "<ds:KeyInfo><ds:X509Data><ds:X509Certificate>MIIC</ds:X509Certificate></ds:X509Data>"
      "</ds:KeyInfo></ds:Signature></r>");
  EXPECT_EQ(LerCNPJCPFNo(doc.Root()), "12345678901");
  TFiscAssinatura a;
  LerAssinaturaNo(doc.Root()->Childrens().FindAnyNs("Signature"), a);
  EXPECT_EQ(a.URI, "#id1");
  EXPECT_EQ(a.DigestValue, "dg==");
  EXPECT_EQ(a.SignatureValue, "sv==");
  EXPECT_EQ(a.X509Certificate, "MIIC");
  TFiscAssinatura empty;
  // A null signature node leaves the record's fields empty.
  LerAssinaturaNo(nullptr, empty);
  EXPECT_EQ(empty.URI, "");
}

// A failed load throws an EFiscXmlException whose text names the line, and the earlier tree stays.
// Empty text and a missing file also throw without touching that tree.
TEST(XmlDocument, MalformedTextRaisesAndKeepsTree) {
  TFiscXmlDocument doc;
  doc.LoadFromXml("<ok><a/></ok>");
  try {
    doc.LoadFromXml("<a><b></a>");
    FAIL() << "malformed XML must raise";
  } catch (const EFiscXmlException& e) {
    EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
  }
  ASSERT_NE(doc.Root(), nullptr);
  EXPECT_EQ(doc.Root()->Name(), "ok");
  EXPECT_THROW(doc.LoadFromXml(""), EFiscXmlException);
  EXPECT_THROW(doc.LoadFromFile("/nonexistent/file.xml"), EFiscXmlException);
  EXPECT_EQ(doc.Root()->Childrens().Count(), 1);
}

// The external entity points at a real file, so the test passes only if the load is refused or the
// file's text appears in neither content nor serialisation.
TEST(XmlDocument, RepliesNeverReachOutsideTheirText) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir / "secret.txt", "SECRET");
  const std::string xml = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + dir.Path() +
                          "/secret.txt\">]><r>&x;</r>";
  TFiscXmlDocument doc;
  try {
    doc.LoadFromXml(xml);
    EXPECT_EQ(doc.Root()->Content().find("SECRET"), std::string::npos);
    EXPECT_EQ(doc.Xml().find("SECRET"), std::string::npos);
  } catch (const EFiscXmlException&) {
    SUCCEED();  // refusing the document is as good
  }
  // Nested entities are never multiplied out, at load or when read.
  std::string laughs = "<!DOCTYPE r [<!ENTITY e0 \"laugh\">";
  // Ten levels of ten references each would expand to ten billion copies of the word. If the load
  // is accepted, the content must stay under a million characters.
  for (int i = 1; i <= 10; ++i) {
    laughs += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&e" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><r>&e10;</r>";
  TFiscXmlDocument bomb;
  try {
    bomb.LoadFromXml(laughs);
    EXPECT_LT(bomb.Root()->Content().size(), 1000000u);
  } catch (const EFiscXmlException&) {
    SUCCEED();
  }
  // Internal entities stay references: nothing is multiplied at load.
  TFiscXmlDocument other;
  other.LoadFromXml("<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>&b;</r>");
  // The reference is the first child of r and stays an entity reference node instead of becoming
  // the expanded text.
  EXPECT_EQ(other.Root()->Childrens().GetItem(0)->NodeType(), ntEntityRef);
}

TEST(XmlDocument, BuildsSerialisesAndSaves) {
  TFiscXmlDocument doc("consGTIN", "http://example/gtin");
  // With xsoAsXml the output begins with the declaration and ends with a newline, and the
  // constructor's namespace becomes the default xmlns.
  doc.SetSaveOptions(xsoAsXml);
  TFiscXmlNode* root = doc.Root();
  root->SetAttribute("versao", "1.00");
  // Setting an existing attribute replaces its value instead of adding a second attribute.
  root->SetAttribute("versao", "2.00");
  EXPECT_EQ(root->Attributes().Count(), 1);
  EXPECT_EQ(root->Attributes().GetItem(0)->Content(), "2.00");
  // Plain content is escaped on output, while content that is one whole CDATA section is written
  // as CDATA.
  root->AddChild("GTIN")->SetContent("789 & <1>");
  root->AddChild("obs")->SetContent("<![CDATA[a < b]]>");
  EXPECT_EQ(doc.Xml(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<consGTIN xmlns=\"http://example/gtin\" versao=\"2.00\"><GTIN>789 &amp; &lt;1&gt;</GTIN>"
            "<obs><![CDATA[a < b]]></obs></consGTIN>\n");

  testing::TempDir dir;
  doc.SaveToFile(dir / "g.xml");
  TFiscXmlDocument back;
  // Reloading from the file turns the escaped content back into its original text.
  back.LoadFromFile(dir / "g.xml");
  EXPECT_EQ(back.Root()->Childrens().Find("GTIN")->Content(), "789 & <1>");
  EXPECT_THROW(doc.SaveToFile(dir / "no/such/folder/g.xml"), EFiscXmlException);

  std::ostringstream out;
  doc.SaveToStream(out);
  std::istringstream in(out.str());
  TFiscXmlDocument fromStream;
  fromStream.LoadFromStream(in);
  EXPECT_EQ(fromStream.Root()->Name(), "consGTIN");
}

TEST(XmlDocument, ErrorsOfTheModel) {
  TFiscXmlDocument doc("r");
  // A node wrapper needs both its document and a libxml2 node. Empty names and a blank namespace
  // also throw.
  EXPECT_THROW(TFiscXmlNode(nullptr, doc.Root()->Internal()), EFiscXmlException);
  EXPECT_THROW(TFiscXmlNode(&doc, nullptr), EFiscXmlException);
  EXPECT_THROW(doc.Root()->SetName(""), EFiscXmlException);
  EXPECT_THROW(doc.Root()->SetNamespace("  "), EFiscXmlException);
  TFiscXmlAttribute* a = doc.Root()->SetAttribute("a", "1");
  EXPECT_THROW(a->SetName(""), EFiscXmlException);
  TFiscXmlDocument other("o");
  TFiscXmlNode* foreign = other.Root()->AddChild("x");
  // Removing a node that belongs to another document's tree throws with the list's own message.
  try {
    doc.Root()->Childrens().Remove(foreign);
    FAIL();
  } catch (const EFiscXmlException& e) {
    EXPECT_STREQ(e.what(), "Item não se encontra na lista.");
  }
}

// libxml2 merges what is appended to a text node into its text and frees it
// with its subtree; the wrappers of that subtree must not free it again
// (checked by AddressSanitizer). Only text joins a text node.
// A reply may declare entities; a reference to one shares the declaration's
// text, so neither content nor children may be added to it (checked by
// AddressSanitizer when the document is freed).
TEST(XmlDocument, AnEntityReferenceTakesNoContent) {
  // The reference to e is the first child. Both plain and CDATA content are refused, and the
  // serialisation stays unchanged.
  TFiscXmlDocument doc;
  doc.LoadFromXml("<!DOCTYPE r [<!ENTITY e \"xx\">]><r>&e;x</r>");
  const std::string before = doc.Xml();
  TFiscXmlNode* referencia = doc.Root()->Childrens().GetItem(0);
  EXPECT_THROW(referencia->SetContent("texto"), EFiscXmlException);
  EXPECT_THROW(referencia->SetContent("<![CDATA[x]]>"), EFiscXmlException);
  EXPECT_EQ(doc.Xml(), before);
}

TEST(XmlDocument, OnlyAnElementTakesChildren) {
  const char* const kXml = "<r>texto<![CDATA[dados]]><!--nota--></r>";
  struct Case {
    const char* what;
    // Indexes r's children: 0 is the text, 1 the CDATA section, 2 the comment.
    int child;  // the parent: a child of <r>
    std::function<void(TFiscXmlDocument&, TFiscXmlNode&)> append;
  };
  // Builds an element with a namespace, an attribute and a child, so the refused append carries a
  // whole subtree.
  auto element = [](TFiscXmlDocument& doc) {
    auto e = doc.CreateElement("e", "urn:e", "e");
    e->SetAttribute("a", "1");
    e->AddChild("filho")->SetContent("x");
    return e;
  };
  const Case cases[] = {
      {"element with children on text", 0,
       [&](TFiscXmlDocument& d, TFiscXmlNode& n) { n.AppendChild(element(d)); }},
      {"AddChild with a namespace on text", 0,
       [](TFiscXmlDocument&, TFiscXmlNode& n) { n.AddChild("x", "urn:x", "x"); }},
      {"ImportXml on text", 0,
       [](TFiscXmlDocument&, TFiscXmlNode& n) { n.ImportXml("<p a=\"1\"><q/></p>"); }},
      {"element on CDATA", 1,
       [&](TFiscXmlDocument& d, TFiscXmlNode& n) { n.AppendChild(element(d)); }},
      {"text on a comment", 2,
       [](TFiscXmlDocument& d, TFiscXmlNode& n) {
         n.AppendChild(std::make_unique<TFiscXmlNode>(
             &d, xmlNewDocText(d.Internal(), reinterpret_cast<const xmlChar*>("t"))));
       }},
  };
  // Each case loads a fresh tree and checks that the refusal throws and leaves both the text and
  // the child count as they were.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFiscXmlDocument doc;
    doc.LoadFromXml(kXml);
    const std::string before = doc.Xml();
    TFiscXmlNode* parent = doc.Root()->Childrens().GetItem(c.child);
    EXPECT_THROW(c.append(doc, *parent), EFiscXmlException);
    EXPECT_EQ(doc.Xml(), before);
    EXPECT_EQ(doc.Root()->Childrens().Count(), 3);
  }
  // The refusal names the node.
  TFiscXmlDocument doc;
  doc.LoadFromXml(kXml);
  try {
    doc.Root()->Childrens().GetItem(0)->AddChild("x");
    ADD_FAILURE() << "no exception";
  } catch (const EFiscXmlException& e) {
    EXPECT_STREQ(e.what(), "O nó \"text\" não é um elemento e não recebe nós filhos.");
  }
  // CDATA joins a text node's text.
  TFiscXmlNode* texto = doc.Root()->Childrens().GetItem(0);
  // CDATA appended to a text node joins its text, and AppendChild returns the text node itself
  // instead of a new child.
  EXPECT_EQ(texto->AppendChild(doc.CreateCDATA(" mais")), texto);
  EXPECT_EQ(texto->Content(), "texto mais");
}

// A sequence of building, renaming, removing and reloading that must leave no
// dangling libxml2 object behind (checked by AddressSanitizer).
TEST(XmlDocument, BuildRemoveDestroySequence) {
  auto doc = std::make_unique<TFiscXmlDocument>();
  doc->LoadFromXml("<a:r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" b:x=\"1\"><a:c b:y=\"2\">t</a:c>text</a:r>");
  TFiscXmlNode* r = doc->Root();
  // Both namespaces are in use: a on the elements, b on attributes x and y.
  ASSERT_EQ(r->Namespaces().Count(), 2);
  EXPECT_EQ(r->Attributes().GetItem(std::string_view("x"))->Content(), "1");

  // Removing a declaration still in use leaves no reference to it.
  r->Namespaces().Remove(r->Namespaces().GetItem(1));
  EXPECT_NO_THROW(doc->Xml());
  r->Namespaces().GetItem(0)->SetPrefixo("z");
  r->Namespaces().GetItem(0)->SetContent("urn:z");
  EXPECT_NE(doc->Xml().find("xmlns:z=\"urn:z\""), std::string::npos);
  r->Namespaces().Add("urn:c", "c");
  // Renaming a declaration to a prefix already declared on the node throws.
  EXPECT_THROW(r->Namespaces().GetItem(0)->SetPrefixo("c"), EFiscXmlException);

  // Rename an attribute onto a name already taken: one attribute remains.
  r->SetAttribute("k", "old");
  // x is renamed onto k, which already holds "old". The renamed attribute keeps its value, and the
  // earlier k is gone.
  r->Attributes().GetItem(std::string_view("x"))->SetName("k");
  EXPECT_EQ(r->Attributes().Count(), 1);
  EXPECT_EQ(r->Attributes().GetItem(std::string_view("k"))->Content(), "1");

  // Text nodes appended after text merge in libxml2: no double ownership.
  TFiscXmlNode* merged = r->AppendChild(std::make_unique<TFiscXmlNode>(
      doc.get(), xmlNewDocText(doc->Internal(), reinterpret_cast<const xmlChar*>("more"))));
  // The new text merged into the last text child. r's content runs through all descendant text,
  // starting with the "t" inside a:c.
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->NodeType(), ntText);
  EXPECT_EQ(r->Content(), "ttextmore");
  TFiscXmlNode* textNode = r->Childrens().GetItem(1);
  ASSERT_EQ(textNode->NodeType(), ntText);
  // Appending to a text node returns that same node, since libxml2 folds the new text into it.
  EXPECT_EQ(textNode->AppendChild(std::make_unique<TFiscXmlNode>(
                doc.get(), xmlNewDocText(doc->Internal(), reinterpret_cast<const xmlChar*>("!")))),
            textNode);
  EXPECT_EQ(r->Content(), "ttextmore!");

  TFiscXmlNode* c = r->Childrens().GetItem(0);
  c->Attributes().Remove(c->Attributes().GetItem(0));
  r->Childrens().Remove(c);
  // ImportXml parses the fragment and appends its nodes, which leaves one p among the children. An
  // unclosed fragment throws.
  r->ImportXml("<p>1</p>ignored<q><s/></q>");
  EXPECT_EQ(r->Childrens().FindAll("p").size(), 1u);
  EXPECT_THROW(r->ImportXml("<p>"), EFiscXmlException);

  // A node created but never placed, and one that outlives its document.
  auto loose = doc->CreateElement("loose", "urn:l", "l");
  auto survivor = doc->CreateElement("survivor");
  // A CDATA section holding "]]" is appended just before the reload replaces the whole tree.
  r->AppendChild(doc->CreateCDATA("x]]y"));

  // Reload, then place a node created under the old tree into the new one.
  doc->LoadFromXml("<new/>");
  // The node created under the old tree is placed into the new one after the reload has replaced
  // that tree.
  doc->Root()->AppendChild(std::move(loose));
  EXPECT_EQ(doc->Root()->Childrens().Count(), 1);
  EXPECT_EQ(doc->Root()->Childrens().GetItem(0)->Name(), "loose");

  TFiscXmlDocument third("t");
  // SetRoot swaps in a new root element, and Clear leaves the document without one.
  third.SetRoot(third.CreateElement("t2"));
  EXPECT_EQ(third.Root()->Name(), "t2");
  third.Clear();
  EXPECT_EQ(third.Root(), nullptr);

  doc.reset();
  // The survivor still reports its name after its document is destroyed, and is then freed on its
  // own.
  EXPECT_EQ(survivor->Name(), "survivor");
  survivor.reset();
}

}  // namespace
}  // namespace quenlo
