/*
 * Checks the DFe helper functions: finding a signature in XML, building the XML-DSig Signature
 * template, pulling a reference URI out of an element, CNPJ, CPF and state-code checks, the number
 * carried in an access key, and the municipality lookups. The last test reads the shipped
 * municipality CSV from the project folder and looks up every row in TFiscIBGE, so the compiled-in
 * table must agree with the data file in names, state codes and row count.
 */
#include "dfe/ssl/dfe_util.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sstream>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_util_ibge.h"
#include "dfe/ssl/dfe_util_ibge_tabela.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

TEST(DfeUtil, XmlAssinado) {
  // The element name matches whatever its case, and SignatureValue counts as well, but a
  // namespace-prefixed ds:Signature does not.
  EXPECT_TRUE(XmlAssinado("<a><SIGNATURE/></a>"));
  EXPECT_TRUE(XmlAssinado("<a><Signature xmlns=\"x\"/></a>"));
  EXPECT_TRUE(XmlAssinado("<a><SignatureValue/></a>"));
  EXPECT_FALSE(XmlAssinado("<a><ds:Signature/></a>"));
  EXPECT_FALSE(XmlAssinado(""));
}

// The attribute strings are inserted as given, leading space included. The second argument set to
// true gives the X509Data/X509Certificate placeholder inside KeyInfo.
TEST(DfeUtil, SignatureTemplate) {
  EXPECT_EQ(
      MontarElementoSignature("ID1", true, " Id=\"S1\"", " Id=\"V1\"", dgstSHA256),
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"S1\"><SignedInfo>"
      "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
      "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\" />"
      "<Reference URI=\"#ID1\"><Transforms>"
      "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
      "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
      "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\" />"
      "<DigestValue></DigestValue></Reference></SignedInfo>"
      "<SignatureValue Id=\"V1\"></SignatureValue>"
      "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");

  // MD5 is not used: the template falls back to the SHA-1 signature and digest URIs. An empty URI
  // gives Reference URI="" with no "#", and false gives an empty KeyInfo.
  const std::string plain = MontarElementoSignature("", false, "", "", dgstMD5);
  EXPECT_NE(plain.find("<Reference URI=\"\">"), std::string::npos);
  EXPECT_NE(plain.find("xmldsig#rsa-sha1\" />"), std::string::npos);
  EXPECT_NE(plain.find("xmldsig#sha1\" />"), std::string::npos);
  EXPECT_NE(plain.find("<KeyInfo></KeyInfo>"), std::string::npos);
  EXPECT_NE(MontarElementoSignature("x", true, "", "", dgstSHA512).find("xmlenc#sha512"),
            std::string::npos);
}

TEST(DfeUtil, ExtrairURI) {
  struct Case {
    const char* xml;
    const char* docElement;
    const char* attr;
    const char* esperado;
  };
  // An empty element name takes the first Id found, here NFe123 on infNFe, and an empty attribute
  // name means Id. A missing element or attribute returns "" instead of throwing.
  const std::vector<Case> cases = {
      {"<NFe><infNFe Id=\"NFe123\" versao=\"4.00\"/></NFe>", "", "", "NFe123"},
      {"<a Id=\"A\"><infNFe Id=\"B\"/></a>", "infNFe", "", "B"},
      {"<a><b ref=\"R1\"/></a>", "b", "ref", "R1"},
      {"<a><infNFe versao=\"4.00\"/></a>", "infNFe", "", ""},
      {"<a Id=\"A\"/>", "missing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(ExtrairURI(c.xml, c.docElement, c.attr), c.esperado);
  }
  // Only a malformed value throws: an unquoted one, or one whose closing quote is missing, each
  // with its own message.
  try {
    ExtrairURI("<a Id=x>", "", "");
    FAIL();
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas inicial");
  }
  try {
    ExtrairURI("<a Id=\"x>", "", "");
    FAIL();
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "Não encontrei inicio do URI: aspas final");
  }
}

TEST(DfeUtil, DocumentAndStateCodes) {
  EXPECT_TRUE(CNPJValido("11222333000181"));
  EXPECT_FALSE(CNPJValido("11222333000180"));
  EXPECT_FALSE(CNPJValido(""));
  EXPECT_TRUE(CPFValido("52998224725"));
  EXPECT_FALSE(CPFValido("11111111111"));
  EXPECT_FALSE(CPFValido(""));
  for (int ok : {12, 35, 53, 90, 91}) EXPECT_TRUE(CodigoUFValido(ok)) << ok;
  // Codes that no state uses, such as 10 and 18, are refused as well as 0, 99 and negatives.
  for (int bad : {0, 10, 18, 99, -35}) EXPECT_FALSE(CodigoUFValido(bad)) << bad;
}

TEST(DfeUtil, NumeroDaChaveAcesso) {
  // State 35, 2401, CNPJ, model 55, series 001, number 000012345, ...
  EXPECT_EQ(NumeroDaChaveAcesso("35240111222333000181550010000123451000000019"), 12345);
  // Model 59 keeps its number in six digits from position 32.
  EXPECT_EQ(NumeroDaChaveAcesso("3524011122233300018159" "900001234" "654321" "0000000"), 654321);
  // A leading "NFe" is skipped; strings too short to hold a key, such as "123" or "", give 0.
  EXPECT_EQ(NumeroDaChaveAcesso("NFe35240111222333000181550010000123451000000019"), 12345);
  EXPECT_EQ(NumeroDaChaveAcesso("123"), 0);
  EXPECT_EQ(NumeroDaChaveAcesso(""), 0);
}

TEST(DfeUtil, IbgeLookup) {
  struct Case {
    int codigo;
    const char* uf;
    const char* nome;
  };
  const std::vector<Case> cases = {
      {3550308, "SP", "São Paulo"},
      {2611606, "PE", "Recife"},
      {5300108, "DF", "Brasília"},
      {3550309, "", ""},  // unknown code
      {1050308, "", ""},  // state prefix 10 does not exist
      {0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codigo);
    // The outputs start as "old" to show that a failed lookup clears them to "" rather than
    // leaving them as they were.
    std::string uf = "old", nome = "old";
    LocalizarMunicipioIBGE(c.codigo, uf, "", nome, true);
    EXPECT_EQ(uf, c.uf);
    EXPECT_EQ(nome, c.nome);
  }
  EXPECT_EQ(CodigoUFIBGE("PE"), 26);
  // The abbreviation is matched whatever its case; an unknown or empty one gives 0.
  EXPECT_EQ(CodigoUFIBGE("sp"), 35);
  EXPECT_EQ(CodigoUFIBGE("XX"), 0);
  EXPECT_EQ(CodigoUFIBGE(""), 0);
}

// The project's folder: the test environment names it; otherwise this file's
// own path (which a compiler cache may have made relative).
std::string ProjectDir() {
  // A variable that is set but empty is ignored, and the path falls back to __FILE__.
  if (const char* dir = std::getenv("QUENLO_TEST_SOURCE_DIR"); dir != nullptr && *dir != '\0') return dir;
  const std::string self = __FILE__;
  // Cutting at the last "/tests/dfe/ssl/" leaves the project folder. If that marker is missing,
  // rfind gives npos and the whole path is kept.
  return self.substr(0, self.rfind("/tests/dfe/ssl/"));
}

// The table the program carries is the one in data/ibge.
TEST(DfeUtil, EmbeddedTableMatchesShippedData) {
  const std::string csv = testing::ReadFileBytes(ProjectDir() + "/data/ibge/municipios.csv");
  ASSERT_FALSE(csv.empty());
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // header
  std::size_t rows = 0;
  TFiscIBGE ibge;
  while (std::getline(in, line)) {
    // Removing the carriage return lets a file with CRLF line endings compare equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // Each row is read as code, name, then the state code in the last field, so a name may not
    // contain a comma.
    const std::size_t c1 = line.find(',');
    const std::size_t c2 = line.find(',', c1 + 1);
    const int codigo = std::stoi(line.substr(0, c1));
    // ASSERT stops at the first code that does not give exactly one match, because Cidades()[0] is
    // read right after it.
    ASSERT_EQ(ibge.BuscarPorCodigo(codigo), 1) << line;
    EXPECT_EQ(ibge.Cidades()[0].Municipio, line.substr(c1 + 1, c2 - c1 - 1)) << line;
    EXPECT_EQ(std::to_string(ibge.Cidades()[0].CodUF), line.substr(line.rfind(',') + 1)) << line;
    ++rows;
  }
  // The row count must equal the table's size, so the table cannot hold entries the file lacks.
  EXPECT_EQ(rows, kQuantidadeMunicipiosIBGE);
}

}  // namespace
}  // namespace quenlo
