/*
 * Exercises the libxml2 XML-signing back end of TDFeSSL end to end: each test signs with Assinar
 * and checks the result with VerificarAssinatura, and often also with the xmlsec1 command-line
 * tool run through the shell and told to trust the test CA. The fixture configures the signer once
 * per test and gives it a TempDir, where signed texts and templates are written for xmlsec1.
 * Failure tests capture stderr to show that errors come back only as messages or as
 * EFiscDFeException prefixes. A derived fixture adds schema validation through Validar against
 * shipped XSD files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::Pki;
using testing::TempDir;

// Default namespace of kDocumento's root; joined with ":infDoc" it gives the qualified element
// name that xmlsec1's --id-attr option needs to find the Id attribute of infDoc.
constexpr const char* kNs = "http://exemplo.quenlo/doc";

// A document with a signed element nested below an element that declares a
// namespace of its own, line breaks and indentation, text with line breaks,
// accented text and an empty element.
const std::string kDocumento =
    "<lote xmlns=\"http://exemplo.quenlo/doc\" xmlns:q=\"urn:q\">\n"
    "  <grupo xmlns:extra=\"urn:extra\" versao=\"1.00\">\r\n"
    "    <infDoc Id=\"DOC123\" q:marca=\"m\">\n"
    "      <nome>Conceição &amp; Cia\nLinha dois</nome>\n"
    "      <vazio/>\n"
    "      <obs><![CDATA[a\nb]]></obs>\n"
    "    </infDoc>\n"
    "  </grupo>\n"
    "</lote>\n";

// Exit status of a shell command (its output discarded).
int Executar(const std::string& comando) {
  // The redirect keeps tool output out of the test log; std::system returns a wait status, not the
  // exit code, so it is decoded below.
  const int status = std::system((comando + " >/dev/null 2>&1").c_str());
  // A command that did not exit normally, for example one killed by a signal, yields -1, so tests
  // comparing against 0 count it as a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts occurrences of trecho, overlapping ones included, because each search restarts one
// character after the previous match; for example "aaa" with "aa" gives 2.
int Contar(const std::string& texto, const std::string& trecho) {
  int n = 0;
  for (auto at = texto.find(trecho); at != std::string::npos; at = texto.find(trecho, at + 1)) ++n;
  return n;
}

// Fixture shared by the signing tests; each test gets a freshly configured signer and an empty
// temporary directory.
class XmlSignLibXml2Test : public ::testing::Test {
 protected:

  // Each test starts with OpenSSL as the crypto library, the company's modern PFX and its
  // password, and libxml2 as the XML-signing back end.
  XmlSignLibXml2Test() {
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetArquivoPFX(Pki().empresa.pfxModern);
    ssl.SetSenha(testing::kPfxPassword);
    ssl.SetSSLXmlSignLib(xsLibXml2);
  }

  // xmlsec1's verdict on a signed text, trusting the test CA.
  int VerificarComXmlsec(const std::string& assinado, const std::string& idAttr) {
    // Every call overwrites the same file, so only the latest signed text is checked.
    const std::string arquivo = dir / "assinado.xml";
    testing::WriteFileBytes(arquivo, assinado);
    std::string comando = "xmlsec1 --verify --trusted-pem " + Pki().caCertPem;
    // An empty idAttr omits --id-attr, which is used when the Reference URI is empty and the whole
    // document is digested, so there is no Id to resolve.
    if (!idAttr.empty()) comando += " --id-attr:Id " + idAttr;
    return Executar(comando + " " + arquivo);
  }

  // Signer under test, configured by the constructor.
  TDFeSSL ssl;
  // Per-test scratch directory; paths are built with operator/ and used as strings.
  TempDir dir;
};

// Pairs a digest setting with a fragment of the SignatureMethod algorithm URI that the signed text
// must contain.
struct CasoDigest {
  TSSLDgst digest;
  const char* metodo;
};

TEST_F(XmlSignLibXml2Test, SignatureVerifiesWithXmlsecAndOurselvesAndCatchesOneChangedCharacter) {
  const std::vector<CasoDigest> casos = {
      {dgstSHA1, "xmldsig#rsa-sha1"},
      {dgstSHA256, "xmldsig-more#rsa-sha256"},
      {dgstSHA512, "xmldsig-more#rsa-sha512"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.metodo);
    ssl.SetSSLDgst(caso.digest);
    // "grupo" is the element that receives the Signature, and "infDoc" is the element whose Id
    // becomes the Reference URI.
    const std::string assinado = ssl.Assinar(kDocumento, "grupo", "infDoc");
    EXPECT_NE(assinado.find(caso.metodo), std::string::npos);
    // The Id DOC123 of infDoc must appear as the fragment reference "#DOC123".
    EXPECT_NE(assinado.find("<Reference URI=\"#DOC123\">"), std::string::npos);

    // An independent verifier must accept the signature, which shows that nested namespace
    // declarations, CRLF, accented text and CDATA are canonicalized the same way on both sides.
    EXPECT_EQ(VerificarComXmlsec(assinado, std::string(kNs) + ":infDoc"), 0) << assinado;
    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infDoc")) << msg;
    // A successful check leaves msg empty.
    EXPECT_EQ(msg, "");

    std::string alterado = assinado;
    // Replaces only the first byte of "Conceição", the C, with K, a one-character change inside
    // the signed element; both verifiers must reject it.
    alterado.replace(alterado.find("Conceição"), 1, "K");
    EXPECT_NE(VerificarComXmlsec(alterado, std::string(kNs) + ":infDoc"), 0);
    EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, "infDoc"));
    // The local check reports this as a digest mismatch, naming the element.
    EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infDoc\" foi alterado");
  }
}

// Signatures produced by xmlsec1 itself must be accepted, including pairings where the signature
// method and the reference digest use different hashes.
TEST_F(XmlSignLibXml2Test, SignaturesMadeByXmlsecAreAccepted) {
  // xmlsec1 wraps its Base64 in lines, and the digest of the reference may
  // differ from the one of the signature method.
  struct Caso {
    const char* assinatura;
    const char* digest;
  };
  const std::vector<Caso> casos = {
      {"http://www.w3.org/2000/09/xmldsig#rsa-sha1", "http://www.w3.org/2000/09/xmldsig#sha1"},
      {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
       "http://www.w3.org/2001/04/xmlenc#sha256"},
      {"http://www.w3.org/2000/09/xmldsig#rsa-sha1", "http://www.w3.org/2001/04/xmlenc#sha512"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.digest);
    // Template whose DigestValue, SignatureValue and X509Certificate are left empty for xmlsec1 to
    // fill; the enveloped-signature transform excludes the Signature from the digest.
    const std::string modelo =
        "<r xmlns=\"urn:r\"><inf Id=\"A1\"><v>Ação</v></inf><Signature "
        "xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
        "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
        "Algorithm=\"" + std::string(caso.assinatura) + "\"/><Reference URI=\"#A1\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"" + caso.digest + "\"/><DigestValue/></Reference></SignedInfo>"
        "<SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature>"
        "</r>";
    testing::WriteFileBytes(dir / "modelo.xml", modelo);
    // Key and certificate are passed as a comma-joined pair, and --id-attr:Id urn:r:inf lets
    // xmlsec1 resolve "#A1" to the inf element.
    ASSERT_EQ(Executar("xmlsec1 --sign --privkey-pem " + Pki().empresa.keyPem + "," +
                       Pki().empresa.certPem + " --id-attr:Id urn:r:inf --output " +
                       (dir / "externo.xml") + " " + (dir / "modelo.xml")),
              0);
    const std::string externo = testing::ReadFileBytes(dir / "externo.xml");
    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(externo, msg, "inf")) << msg << externo;

    std::string alterado = externo;
    // Offset 3 past "<v>" lands on the 'A' of "Ação", which is replaced with 'B'.
    alterado.replace(alterado.find("<v>A") + 3, 1, "B");
    EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, "inf"));
    EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"inf\" foi alterado");
  }
}

// An element without an Id is signed with an empty Reference URI, so the whole document is
// digested.
TEST_F(XmlSignLibXml2Test, DocumentWithoutIdentifierIsDigestedWhole) {
  const std::string doc = "<raiz><infSemId><valor>1</valor></infSemId></raiz>";
  const std::string assinado = ssl.Assinar(doc, "", "infSemId");
  EXPECT_NE(assinado.find("<Reference URI=\"\">"), std::string::npos);
  EXPECT_EQ(VerificarComXmlsec(assinado, ""), 0) << assinado;
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infSemId")) << msg;

  std::string alterado = assinado;
  // Both texts are 8 characters long, so the value 1 becomes 2 without shifting anything else.
  alterado.replace(alterado.find("<valor>1"), 8, "<valor>2");
  EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, "infSemId"));
  EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infSemId\" foi alterado");
}

TEST_F(XmlSignLibXml2Test, SignedTextShape) {
  const std::string assinado = ssl.Assinar(kDocumento, "grupo", "infDoc");
  // No line breaks at all, also where the input had them inside texts.
  EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
  // The line break inside the text is dropped ("Cia\nLinha" becomes "CiaLinha"), while &amp; stays
  // escaped.
  EXPECT_NE(assinado.find("<nome>Conceição &amp; CiaLinha dois</nome>"), std::string::npos);
  // Empty elements written with a start and an end tag.
  EXPECT_NE(assinado.find("<vazio></vazio>"), std::string::npos);
  // No self-closing tag remains anywhere, not even in the Signature.
  EXPECT_EQ(assinado.find("/>"), std::string::npos);
  // The signature is the last child of docElement.
  EXPECT_NE(assinado.find("</Signature></grupo></lote>"), std::string::npos);
  // The certificate written is the company's.
  const std::string der = ssl.DadosCertificado().DERBase64();
  // An empty DER would make the search below look only for an empty certificate element.
  ASSERT_FALSE(der.empty());
  EXPECT_NE(assinado.find("<X509Certificate>" + der + "</X509Certificate>"), std::string::npos);

  // Empty docElement: the last child of the root.
  EXPECT_NE(ssl.Assinar(kDocumento, "", "infDoc").find("</Signature></lote>"),
            std::string::npos);
}

TEST_F(XmlSignLibXml2Test, XmlDeclarationOfTheResult) {
  struct Caso {
    const char* entrada;
    const char* inicio;
  };
  const std::vector<Caso> casos = {
      {"<r><inf Id=\"A1\">x</inf></r>", "<r>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><inf Id=\"A1\">x</inf></r>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r><inf Id=\"A1\">x</inf></r>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><r>"},
      // Another encoding is read as UTF-8 and leaves without a declaration.
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><inf Id=\"A1\">ç</inf></r>", "<r>"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    const std::string assinado = ssl.Assinar(caso.entrada, "r", "inf");
    // rfind with position 0 works as a starts-with test.
    EXPECT_EQ(assinado.rfind(caso.inicio, 0), 0u) << assinado;
    std::string msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "inf")) << msg;
  }
}

TEST_F(XmlSignLibXml2Test, SigningAgainReplacesTheSignature) {
  const std::string primeira = ssl.Assinar(kDocumento, "grupo", "infDoc");
  ssl.SetSSLDgst(dgstSHA256);
  // The already signed text is signed again, now with SHA-256.
  const std::string segunda = ssl.Assinar(primeira, "grupo", "infDoc");
  // The trailing space matches only the Signature start tag, not SignatureValue or
  // SignatureMethod.
  EXPECT_EQ(Contar(segunda, "<Signature "), 1);
  EXPECT_NE(segunda.find("rsa-sha256"), std::string::npos);
  EXPECT_EQ(VerificarComXmlsec(segunda, std::string(kNs) + ":infDoc"), 0);
}

TEST_F(XmlSignLibXml2Test, EachSignatureIsCheckedWithItsOwnSignedInfo) {
  // Two signed parts: the second part's check must not use the first
  // SignedInfo of the document.
  const std::string doc =
      "<raiz><a><infA Id=\"A\">um</infA></a><b><infB Id=\"B\">dois</infB></b></raiz>";
  const std::string umaAssinatura = ssl.Assinar(doc, "a", "infA", "", "", "", "", "");
  const std::string duas = ssl.Assinar(umaAssinatura, "b", "infB");
  ASSERT_EQ(Contar(duas, "<Signature "), 2);
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(duas, msg, "infA")) << msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(duas, msg, "infB")) << msg;

  // A signature carrying another part's SignatureValue fails.
  const auto valor = [](const std::string& t, std::size_t de) {
    // 16 is the length of "<SignatureValue>", so ini points at the first character of the value.
    const auto ini = t.find("<SignatureValue>", de) + 16;
    return std::make_pair(ini, t.find("</SignatureValue>", ini) - ini);
  };
  const auto [iniA, lenA] = valor(duas, 0);
  // Searching from iniA finds the second signature's value.
  const auto [iniB, lenB] = valor(duas, iniA);
  std::string trocado = duas;
  // infB's own digest stays intact, so only the SignatureValue check can reject this text.
  trocado.replace(iniB, lenB, duas.substr(iniA, lenA));
  EXPECT_FALSE(ssl.VerificarAssinatura(trocado, msg, "infB"));
}

TEST_F(XmlSignLibXml2Test, CheckFailuresAreAnsweredNotRaised) {
  const std::string assinado = ssl.Assinar(kDocumento, "grupo", "infDoc");
  std::string semCertificado = assinado;
  // 17 is the length of "<X509Certificate>".
  const auto ini = semCertificado.find("<X509Certificate>") + 17;
  // The certificate body becomes a short Base64 text that cannot be parsed as a certificate.
  semCertificado.replace(ini, semCertificado.find("</X509Certificate>") - ini, "bm8gY2VydA==");
  auto comValorAssinatura = [&](const std::string& valor) {
    std::string xml = assinado;
    const auto inicio = xml.find("<SignatureValue>") + 16;
    xml.replace(inicio, xml.find("</SignatureValue>") - inicio, valor);
    return xml;
  };

  struct Caso {
    std::string xml;
    std::string mensagem;  // prefix
  };
  const std::vector<Caso> casos = {
      {"<raiz><aberto></raiz>", "Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> "},
      {"<raiz><infDoc Id=\"X\"/></raiz>", "Erro: Falha ao localizar o nó de Assinatura"},
      {semCertificado, "Erro: Falha ao carregar o certificado X509 da assinatura"},
      {comValorAssinatura(""), "Erro: SignatureValue vazio ou inválido"},
      {comValorAssinatura("não é base64!"), "Erro: SignatureValue vazio ou inválido"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    // Preset to a non-empty text, so the prefix check proves that the message was overwritten.
    std::string msg = "antes";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ssl.VerificarAssinatura(caso.xml, msg, "infDoc"));
    // Library errors must not be printed; they reach the caller only through msg.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(msg.rfind(caso.mensagem, 0), 0u) << msg;
    // The company certificate is not kept loaded after a check.
    EXPECT_FALSE(ssl.CertificadoLido());
  }

  std::string msg;
  // ASSERT is used because the checks below assume that a valid check has just run.
  ASSERT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infDoc"));
  EXPECT_FALSE(ssl.CertificadoLido());
  // The next signature loads the company certificate again.
  EXPECT_EQ(VerificarComXmlsec(ssl.Assinar(kDocumento, "grupo", "infDoc"),
                               std::string(kNs) + ":infDoc"),
            0);
}

TEST_F(XmlSignLibXml2Test, SigningFailuresRaise) {
  struct Caso {
    const char* xml;
    const char* docElement;
    const char* infElement;
    std::string mensagem;  // prefix
  };
  // Cases in order: truncated XML, missing docElement "s", an Id quote that is never closed,
  // missing infElement "outro", and a document that uses an entity.
  const std::vector<Caso> casos = {
      {"<r><inf Id=\"A\">", "", "inf", "Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> "},
      {"<r><inf Id=\"A\">x</inf></r>", "s", "inf", "Nenhum elemento encontrado"},
      {"<r><inf Id=\"A>x</inf></r>", "r", "inf", "Não encontrei inicio do URI: aspas final"},
      {"<r><inf Id=\"A\">x</inf></r>", "r", "outro",
       "Erro: Falha ao localizar o nó de Assinatura"},
      // Entities are not substituted, and their references cannot be signed.
      {"<!DOCTYPE r [<!ENTITY e \"x\">]><r><inf Id=\"A\">&e;</inf></r>", "r", "inf",
       "Erro ao aplicar transformação C14N"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    try {
      ssl.Assinar(caso.xml, caso.docElement, caso.infElement);
      // Reached only when Assinar returns instead of throwing.
      ADD_FAILURE() << "no exception";
    } catch (const EFiscDFeException& e) {
      // Only the start of the message is compared, so details appended after it may vary.
      EXPECT_EQ(std::string(e.what()).rfind(caso.mensagem, 0), 0u) << e.what();
    }
  }
}

// ---------------------------------------------------------------- schemas

class XmlSchemaLibXml2Test : public XmlSignLibXml2Test {
 protected:
  // Builds the path of a schema file under the shared data directory.
  static std::string Schema(const std::string& nome) {
    return testing::SharedDir() + "/schemas/gnre/xsd/v1/" + nome;
  }
};

TEST_F(XmlSchemaLibXml2Test, ValidationAgainstGnreSchemas) {
  const std::string consulta = Schema("lote_gnre_consulta_v1.00.xsd");
  const std::string lote = Schema("lote_gnre_v1.00.xsd");  // includes the basic types
  struct Caso {
    std::string xml;
    std::string schema;
    bool valido;
    std::vector<std::string> trechos;  // in the message
  };
  // Cases: a valid query, a receipt number with a letter, a lote with an invalid state code, and a
  // document that declares an external entity.
  const std::vector<Caso> casos = {
      {"<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>1</ambiente>"
       "<numeroRecibo>1234567890</numeroRecibo></TConsLote_GNRE>",
       consulta, true, {}},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConsLote_GNRE "
       "xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>1</ambiente>"
       "<numeroRecibo>12345A7890</numeroRecibo></TConsLote_GNRE>",
       consulta, false, {" --> 1839 - ", "numeroRecibo", "12345A7890"}},
      {"<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><guias><TDadosGNRE>"
       "<c01_UfFavorecida>ZZ</c01_UfFavorecida></TDadosGNRE></guias></TLote_GNRE>",
       lote, false, {" --> ", "c01_UfFavorecida"}},
      // An external entity is neither loaded nor expanded.
      {"<!DOCTYPE TConsLote_GNRE [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>&x;</ambiente>"
       "<numeroRecibo>1234567890</numeroRecibo></TConsLote_GNRE>",
       consulta, false, {" --> "}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.xml);
    // Preset to a non-empty text, so a valid case proves that msg is cleared.
    std::string msg = "antes";
    ::testing::internal::CaptureStderr();
    const bool valido = ssl.Validar(caso.xml, caso.schema, msg);
    const std::string impresso = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(valido, caso.valido) << msg;
    EXPECT_EQ(impresso, "");
    if (caso.valido) {
      EXPECT_EQ(msg, "");
    } else {
      // Every validation failure message starts with " --> ".
      EXPECT_EQ(msg.rfind(" --> ", 0), 0u) << msg;
      for (const auto& trecho : caso.trechos) EXPECT_NE(msg.find(trecho), std::string::npos) << msg;
      EXPECT_EQ(msg.find("root:"), std::string::npos);
      // Schema messages must come back on one line, without a "root:" prefix.
      EXPECT_EQ(msg.find('\n'), std::string::npos);
    }
  }
}

TEST_F(XmlSchemaLibXml2Test, DocumentAndSchemaProblemsAreAnswered) {
  // This schema is well-formed but names an undefined type, while malformado below is not even
  // well-formed XML.
  const std::string quebrado = dir / "quebrado.xsd";
  testing::WriteFileBytes(quebrado, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                    "<xs:element name=\"a\" type=\"naoExiste\"/></xs:schema>");
  const std::string malformado = dir / "malformado.xsd";
  testing::WriteFileBytes(malformado, "<xs:schema");
  const std::string consulta = Schema("lote_gnre_consulta_v1.00.xsd");
  struct Caso {
    std::string xml;
    std::string schema;
    std::string inicio;
  };
  const std::vector<Caso> casos = {
      {"<a>", consulta, "Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> "},
      {"<a/>", quebrado, "Erro: Schema inválido --> "},
      {"<a/>", malformado,
       "Error: não foi possivel criar um contexto de validação para o Schema --> "},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.inicio);
    std::string msg;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ssl.Validar(caso.xml, caso.schema, msg));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(msg.rfind(caso.inicio, 0), 0u) << msg;
  }
}

TEST_F(XmlSchemaLibXml2Test, MissingSchemaFileThroughTheBackEnd) {
  // The gateway refuses a missing file before; the back end answers itself.
  std::string msg;
  ::testing::internal::CaptureStderr();
  // SSLXmlSignClass reaches the back end directly, past the check that TDFeSSL::Validar makes for
  // a missing file.
  EXPECT_FALSE(ssl.SSLXmlSignClass().Validar("<a/>", dir / "nao-existe.xsd", msg));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(msg.rfind("Error: não foi possivel criar um contexto de validação para o Schema --> ",
                      0),
            0u)
      << msg;
  // The message names the missing file.
  EXPECT_NE(msg.find("nao-existe.xsd"), std::string::npos) << msg;
}

}  // namespace
}  // namespace quenlo
