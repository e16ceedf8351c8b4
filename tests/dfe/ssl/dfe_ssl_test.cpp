// The gateway's own rules: back-end choice, certificate sources, password,
// hashing front end, HMAC, the signing hook, schema and CNPJ checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/clock/clock.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::Pki;

// A gateway on the store back end with the company's PFX file.
std::unique_ptr<TDFeSSL> GatewayWithPfx() {
  auto ssl = std::make_unique<TDFeSSL>();
  ssl->SetSSLCryptLib(cryWinCrypt);
  ssl->SetArquivoPFX(Pki().empresa.pfxModern);
  ssl->SetSenha(testing::kPfxPassword);
  return ssl;
}

// Each refused setter throws and leaves the earlier choice in place, so the crypt back end stays
// OpenSSL and the signer stays the base one.
TEST(DFeSSLBackEndTest, RefusedLibrariesKeepThePreviousBackEnd) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryOpenSSL);
  struct Case {
    std::function<void()> set;
    std::string message;
  };
  const Case cases[] = {
      {[&] { ssl.SetSSLCryptLib(cryCapicom); },
       "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}"},
      {[&] { ssl.SetSSLXmlSignLib(xsXmlSec); },
       "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou "
       "{$DEFINE DFE_SEM_XMLSEC}"},
      {[&] { ssl.SetSSLXmlSignLib(xsMsXml); },
       "Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}"},
      {[&] { ssl.SetSSLXmlSignLib(xsMsXmlCapicom); },
       "Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de "
       "compilação {$DEFINE DFE_SEM_MSXML}"},
  };
  for (const auto& c : cases) EXPECT_EQ(testing::MessageOf<EFiscDFeException>(c.set), c.message);
  // The gateway's chosen crypt back end is still OpenSSL after the refused changes.
  EXPECT_EQ(ssl.SSLCryptLib(), cryOpenSSL);
  EXPECT_EQ(ssl.SSLCryptClass().ClassName(), "TDFeOpenSSL");
  EXPECT_EQ(ssl.SSLXmlSignLib(), xsNone);
  EXPECT_EQ(ssl.SSLXmlSignClass().ClassName(), "TDFeSSLXmlSignClass");
}

TEST(DFeSSLBackEndTest, ChangingTheCryptBackEndDropsTheLoadedCertificate) {
  auto ssl = GatewayWithPfx();
  // CertNumeroSerie loads the certificate on demand, since GatewayWithPfx never calls
  // CarregarCertificado.
  EXPECT_EQ(ssl->CertNumeroSerie(), "1A2B3C4D5E6F");
  // Switching the crypt back end discards the loaded certificate; cryNone then falls back to the
  // base class.
  ssl->SetSSLCryptLib(cryOpenSSL);
  EXPECT_FALSE(ssl->CertificadoLido());
  EXPECT_EQ(ssl->SSLCryptClass().ClassName(), "TDFeOpenSSL");
  ssl->SetSSLCryptLib(cryNone);
  EXPECT_EQ(ssl->SSLCryptClass().ClassName(), "TDFeSSLCryptClass");
}

TEST(DFeSSLBackEndTest, BaseClassesNameWhatTheyDoNotSupport) {
  TDFeSSL ssl;  // every back end is the base one
  std::istringstream stream("x");
  std::string msg;
  auto& crypt = ssl.SSLCryptClass();
  auto& sign = ssl.SSLXmlSignClass();
  // The base crypt class says "não implementado" only for the PFX-data load and "não suportado"
  // for the rest; VerificarAssinatura's message names ValidarAssinatura.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { crypt.CarregarCertificadoDeDadosPFX(); },
       "\"CarregarCertificadoDeDadosPFX\" não implementado em: TDFeSSLCryptClass"},
      {[&] { crypt.CarregarCertificadoDeNumeroSerie(); },
       "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeSSLCryptClass"},
      {[&] { crypt.CalcHash(stream, dgstSHA1, false); },
       "\"CalcHash\" não suportado em: TDFeSSLCryptClass"},
      {[&] { crypt.ValidarHash(stream, dgstSHA1, "h", false); },
       "\"ValidarHash\" não suportado em: TDFeSSLCryptClass"},
      {[&] { crypt.SelecionarCertificado(); },
       "\"SelecionarCertificado\" não suportado em: TDFeSSLCryptClass"},
      {[&] { crypt.LerCertificadosStore(); },
       "\"LerCertificadosStore\" não suportado em: TDFeSSLCryptClass"},
      {[&] { crypt.CarregarCertificadoPublico("AA=="); },
       "\"CarregarCertificadoPublico\" não suportado em: TDFeSSLCryptClass"},
      {[&] { sign.Assinar("<a/>", "a", "a", "", "", "", "", ""); },
       "TDFeSSLXmlSignClass.Assinar, não implementado"},
      {[&] { sign.Validar("<a/>", "x.xsd", msg); },
       "\"Validar\" não suportado em: TDFeSSLXmlSignClass"},
      {[&] { sign.VerificarAssinatura("<a/>", msg, "", "", "", "", ""); },
       "\"ValidarAssinatura\" não suportado em: TDFeSSLXmlSignClass"},
      {[&] { ssl.CarregarCertificado(); },
       "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"},
  };
  for (const auto& [action, message] : cases) EXPECT_EQ(testing::MessageOf<EFiscDFeException>(action), message);
  // The base crypt class reports an empty version text.
  EXPECT_EQ(crypt.Versao(), "");
}

TEST(DFeSSLSourcesTest, ANewSourceClearsTheOthers) {
  struct State {
    std::string arquivo, dados, url, serie;
  };
  struct Case {
    const char* name;
    std::function<void(TDFeSSL&)> set;
    State after;
  };
  // A file keeps the URL; PFX data clears every other source; a URL keeps the file; a serial
  // clears the rest and is normalised, so " 1a\r\n2b\t" loses its spaces, CR, LF and tab and
  // becomes "1A2B".
  const Case cases[] = {
      {"ArquivoPFX", [](TDFeSSL& s) { s.SetArquivoPFX("novo.pfx"); }, {"novo.pfx", "", "u", ""}},
      {"DadosPFX", [](TDFeSSL& s) { s.SetDadosPFX("bytes"); }, {"", "bytes", "", ""}},
      {"URLPFX", [](TDFeSSL& s) { s.SetURLPFX("https://x/c.pfx"); },
       {"a.pfx", "", "https://x/c.pfx", ""}},
      {"NumeroSerie", [](TDFeSSL& s) { s.SetNumeroSerie(" 1a\r\n2b\t"); }, {"", "", "", "1A2B"}},
      // Empty values clear nothing.
      {"empty DadosPFX", [](TDFeSSL& s) { s.SetDadosPFX(""); }, {"a.pfx", "", "u", ""}},
      {"empty NumeroSerie", [](TDFeSSL& s) { s.SetNumeroSerie("   "); }, {"a.pfx", "", "u", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDFeSSL ssl;
    ssl.SetURLPFX("u");
    // Each case starts with both a URL and a file set.
    ssl.SetArquivoPFX("a.pfx");  // the URL stays: the file is its cache
    c.set(ssl);
    EXPECT_EQ(ssl.ArquivoPFX(), c.after.arquivo);
    EXPECT_EQ(ssl.DadosPFX(), c.after.dados);
    EXPECT_EQ(ssl.URLPFX(), c.after.url);
    EXPECT_EQ(ssl.NumeroSerie(), c.after.serie);
  }
  TDFeSSL ssl;
  // The serial is stored normalised as "ABCD", then setting a file clears it.
  ssl.SetNumeroSerie("ab cd");
  ssl.SetArquivoPFX("x.pfx");
  EXPECT_EQ(ssl.NumeroSerie(), "");
}

TEST(DFeSSLSourcesTest, SourcesAndPasswordUnloadTheCertificate) {
  const std::pair<const char*, std::function<void(TDFeSSL&)>> changes[] = {
      {"ArquivoPFX", [](TDFeSSL& s) { s.SetArquivoPFX(Pki().empresa.pfxLegacy); }},
      {"NumeroSerie", [](TDFeSSL& s) { s.SetNumeroSerie("01"); }},
      {"Senha", [](TDFeSSL& s) { s.SetSenha("outra"); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    auto ssl = GatewayWithPfx();
    ssl->CarregarCertificado();
    ASSERT_TRUE(ssl->CertificadoLido());
    ssl->SetSenha(testing::kPfxPassword);  // the same password changes nothing
    EXPECT_TRUE(ssl->CertificadoLido());
    change(*ssl);
    EXPECT_FALSE(ssl->CertificadoLido());
    // Unloading also empties the certificate record, not only the loaded flag.
    EXPECT_EQ(ssl->DadosCertificado().NumeroSerie(), "");
  }
}

TEST(DFeSSLSourcesTest, TheSameSerialNumberInAnotherFormChangesNothing) {
  // The store back end needs QUENLO_CERTSTORE to find the certificate with this serial.
  setenv("QUENLO_CERTSTORE", Pki().storeRoot.c_str(), 1);
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryWinCrypt);
  ssl.SetNumeroSerie("008899AABBCCDD");
  ssl.CarregarCertificado();
  // Without the leading 00, with spaces and lower case, or with one more leading 0, each form
  // names the loaded certificate, so the gateway keeps it and keeps the serial as first given.
  for (const char* same : {"8899AABBCCDD", "00 88 99 aa bb cc dd", "0008899AABBCCDD"}) {
    SCOPED_TRACE(same);
    ssl.SetNumeroSerie(same);
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.NumeroSerie(), "008899AABBCCDD");
    EXPECT_EQ(ssl.DadosCertificado().NumeroSerie(), "008899AABBCCDD");  // the DER form shows
  }
  // A serial that truly differs unloads the certificate and is stored as given.
  ssl.SetNumeroSerie("8899AABBCCDE");
  EXPECT_FALSE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.NumeroSerie(), "8899AABBCCDE");
  unsetenv("QUENLO_CERTSTORE");
}

TEST(DFeSSLSourcesTest, PasswordIsKeptScrambledWithATimeOfDayKey) {
  // The scrambling key comes from the clock's time of day, so a fixed manual clock makes it
  // repeatable.
  platform::ManualClock clock(platform::DateTime::Encode(2026, 3, 4, 9, 8, 7, 65));
  TDFeSSL ssl;
  ssl.SetClock(&clock);
  ssl.SetSenha("1234");
  // Senha returns the unscrambled value.
  EXPECT_EQ(ssl.Senha(), "1234");
  clock.Advance(1000);
  ssl.SetSenha("1234");  // the same value keeps its key
  ssl.SetSenha("");
  EXPECT_EQ(ssl.Senha(), "");
  // The scramble itself: key "090807065"; a byte equal to its key byte stays.
  EXPECT_EQ(EmbaralharSenhaXor("0a", "09"), std::string("0") + static_cast<char>('a' ^ '9'));
  // Scrambling twice with the same key restores the text, even though the 11-character text is
  // longer than the 9-character key.
  EXPECT_EQ(EmbaralharSenhaXor(EmbaralharSenhaXor("senha longa", "090807065"), "090807065"),
            "senha longa");
  // An empty key leaves the text as it is.
  EXPECT_EQ(EmbaralharSenhaXor("abc", ""), "abc");
}

TEST(DFeSSLHashTest, OutputModesAndInputErrors) {
  auto ssl = GatewayWithPfx();
  const std::string data = "abc";
  // The hexadecimal output is in upper case.
  EXPECT_EQ(ssl->CalcHash(data, dgstSHA256, outHexa),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  EXPECT_EQ(ssl->CalcHash(data, dgstSHA1, outBase64), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
  // Binary output is the raw digest, 16 bytes for MD5.
  EXPECT_EQ(ssl->CalcHash(data, dgstMD5, outBinary).size(), 16u);
  // Lines are joined with line breaks; a file is read as it stands.
  EXPECT_EQ(ssl->CalcHash(std::vector<std::string>{"a", "b"}, dgstSHA1),
            ssl->CalcHash(std::string("a\r\nb\r\n"), dgstSHA1));
  testing::TempDir dir;
  testing::WriteFileBytes(dir / "f.txt", "abc");
  EXPECT_EQ(ssl->CalcHashArquivo(dir / "f.txt", dgstSHA256),
            ssl->CalcHash(data, dgstSHA256));

  std::istringstream empty("");
  // A null stream is invalid, an empty stream or empty string is empty, and an empty expected hash
  // is refused before any comparison.
  const std::pair<std::function<void()>, std::string> errors[] = {
      {[&] { ssl->CalcHash(static_cast<std::istream*>(nullptr), dgstSHA1); }, "Stream inválido"},
      {[&] { ssl->CalcHash(&empty, dgstSHA1); }, "Stream vazio"},
      {[&] { ssl->ValidarHash(std::string(), dgstSHA1, "x"); }, "Stream vazio"},
      {[&] { ssl->ValidarHash(data, dgstSHA1, ""); }, "Hash vazio"},
      {[&] { ssl->ValidarHash(static_cast<std::istream*>(nullptr), dgstSHA1, "x"); },
       "Stream inválido"},
  };
  for (const auto& [action, message] : errors) EXPECT_EQ(testing::MessageOf<EFiscDFeException>(action), message);
}

TEST(DFeSSLHashTest, HmacEqualsTheOpensslToolForEveryDigestAndKeyLength) {
  auto ssl = GatewayWithPfx();
  testing::TempDir dir;
  const std::string message = "mensagem de teste";
  testing::WriteFileBytes(dir / "m", message);
  // The key lengths fall below, at and above the 64-byte block of SHA-1, SHA-256 and MD5, and 200
  // is above SHA-512's 128-byte block, so both the short-key padding and the long-key hashing of
  // HMAC are covered.
  for (const std::size_t keyLength : {5u, 64u, 100u, 200u}) {
    const std::string key(keyLength, 'k');
    const std::pair<TSSLDgst, const char*> digests[] = {
        {dgstSHA1, "sha1"}, {dgstSHA256, "sha256"}, {dgstSHA512, "sha512"}, {dgstMD5, "md5"}};
    for (const auto& [digest, name] : digests) {
      SCOPED_TRACE(std::string(name) + " key " + std::to_string(keyLength));
      // -binary makes the tool print the raw MAC, comparable byte for byte with CalcHMAC; a key
      // made only of 'k' needs no escaping inside the single quotes.
      const std::string expected = testing::RunCommand(
          std::string("openssl dgst -") + name + " -binary -hmac '" + key + "' '" + (dir / "m") +
          "'");
      EXPECT_EQ(ssl->CalcHMAC(message, key, digest), expected);
    }
  }
}

// A signer that counts calls to Assinar, appends an empty Signature element unless a fixed result
// is set, and fails every schema check with a fixed message; Digest exposes the protected
// LerDigestAssinatura.
class EchoSigner : public TDFeSSLXmlSignClass {
 public:
  using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;
  std::string ClassName() const override { return "EchoSigner"; }
  std::string Assinar(const std::string& xml, const std::string&, const std::string&,
                      const std::string&, const std::string&, const std::string&,
                      const std::string&, const std::string&) override {
    ++calls;
    return result.empty() ? xml + "<Signature/>" : result;
  }
  bool Validar(const std::string&, const std::string&, std::string& msgErro) override {
    msgErro = "campo invalido";
    return false;
  }
  TSSLDgst Digest(const std::string& xml) const { return LerDigestAssinatura(xml); }
  // The counter and result are static, so the tests reach them without a handle to the instance
  // the gateway builds; SetUp resets both.
  static inline int calls = 0;
  static inline std::string result;
};

class DFeSSLSignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory is registered before SetSSLXmlSignLib, so selecting xsLibXml2 builds an
    // EchoSigner; the earlier factory is kept for TearDown.
    previous = TDFeSSL::RegistrarXmlSignClass(
        xsLibXml2, [](TDFeSSL& s) { return std::make_unique<EchoSigner>(s); });
    ssl.SetSSLXmlSignLib(xsLibXml2);
    EchoSigner::calls = 0;
    EchoSigner::result.clear();
  }
  // The registry is process-wide: later tests get the real signer back.
  void TearDown() override { TDFeSSL::RegistrarXmlSignClass(xsLibXml2, std::move(previous)); }
  TDFeSSL::XmlSignClassFactory previous;
  TDFeSSL ssl;
};

TEST_F(DFeSSLSignTest, HookThatChangesTheTextReplacesTheSigner) {
  ssl.SetAntesDeAssinar([](std::string& xml, const std::string&, const std::string& inf,
                           const std::string&, const std::string&, const std::string&) {
    // The hook edits the text only when the third argument is "trocar"; a changed text is returned
    // as the result and the signer is never called.
    if (inf == "trocar") xml = "<trocado/>";
  });
  EXPECT_EQ(ssl.Assinar("<a/>", "a", "trocar"), "<trocado/>");
  EXPECT_EQ(EchoSigner::calls, 0);
  // An unchanged text goes on to the signer, which is called once.
  EXPECT_EQ(ssl.Assinar("<a/>", "a", "manter"), "<a/><Signature/>");
  EXPECT_EQ(EchoSigner::calls, 1);
}

TEST_F(DFeSSLSignTest, Utf8DeclarationSurvivesTheSigner) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  struct Case {
    std::string input;
    std::string signerResult;
    std::string expected;
  };
  // A UTF-8 declaration dropped or replaced by the signer is put back as given; an ISO-8859-1 one
  // is not restored.
  const Case cases[] = {
      {decl + "<a/>", "<a><S/></a>", decl + "<a><S/></a>"},  // dropped: put back
      {decl + "<a/>", "<?xml version=\"1.0\"?><a><S/></a>", decl + "<a><S/></a>"},  // replaced
      {decl + "<a/>", decl + "<a><S/></a>", decl + "<a><S/></a>"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "<a><S/></a>", "<a><S/></a>"},
  };
  for (const auto& c : cases) {
    EchoSigner::result = c.signerResult;
    EXPECT_EQ(ssl.Assinar(c.input, "a", "a"), c.expected);
  }
}

TEST_F(DFeSSLSignTest, SchemaValidationChecksTheFileFirst) {
  std::string msg = "antes";
  // An empty schema path fails first, then a path that does not exist, both before the signer is
  // asked.
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl.Validar("<a/>", "", msg); }), "Arquivo de Schema não especificado");
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl.Validar("<a/>", "/nao/existe.xsd", msg); }),
            "Arquivo \r\n/nao/existe.xsd\r\nNão encontrado");
  testing::TempDir dir;
  testing::WriteFileBytes(dir / "s.xsd", "<schema/>");
  // Once the schema file exists, the signer's Validar runs and its message reaches msg.
  EXPECT_FALSE(ssl.Validar("<a/>", dir / "s.xsd", msg));
  EXPECT_EQ(msg, "campo invalido");
}

TEST_F(DFeSSLSignTest, DigestOfTheSignatureMethod) {
  const std::string dsig = "http://www.w3.org/2000/09/xmldsig#";
  const std::string more = "http://www.w3.org/2001/04/xmldsig-more#";
  auto signed_ = [&](const std::string& algorithm) {
    return "<Signature><SignedInfo><SignatureMethod Algorithm=\"" + algorithm +
           "\"/><DigestMethod Algorithm=\"" + dsig + "sha1\"/></SignedInfo></Signature>";
  };
  // The downcast is valid because SetUp selected xsLibXml2 with the EchoSigner factory.
  auto& signer = static_cast<EchoSigner&>(ssl.SSLXmlSignClass());
  EXPECT_EQ(signer.Digest(signed_(dsig + "rsa-sha1")), dgstSHA1);
  // The algorithm is matched ignoring case, so RSA-SHA256 gives SHA-256.
  EXPECT_EQ(signer.Digest(signed_(more + "RSA-SHA256")), dgstSHA256);
  EXPECT_EQ(signer.Digest(signed_(more + "rsa-sha512")), dgstSHA512);
  // Any other algorithm is refused, and the message quotes only the part after the '#'.
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { signer.Digest(signed_(more + "rsa-sha384")); }),
            "Digest Algorithm, \"rsa-sha384\" não suportado");
  // XML without a SignatureMethod cannot give a digest.
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { signer.Digest("<a/>"); }),
            "Não foi possivel recuperar o \"Digest Algorithm\" do XML");
}

TEST(DFeSSLCnpjTest, DocumentAgainstTheCertificate) {
  struct Case {
    std::string documento;
    std::string message;  // empty: passes
  };
  // Punctuation is removed first; a CNPJ of the same company's other branch passes, 11 digits and
  // empty text are not checked, a wrong check digit is invalid, and a valid CNPJ of another
  // company differs from the certificate's.
  const Case cases[] = {
      {"11.222.333/0002-62", ""},  // another branch of the same company
      {"11222333000181", ""},
      {"52998224725", ""},         // 11 digits: no check
      {"", ""},
      {"11222333000182", "Erro CNPJ Documento: CNPJ inválido."},
      {"33000167000101", "O CNPJ do Documento é diferente do CNPJ do Certificado Digital"},
  };
  auto ssl = GatewayWithPfx();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.documento);
    if (c.message.empty())
      EXPECT_NO_THROW(ssl->ValidarCNPJCertificado(c.documento));
    else
      EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl->ValidarCNPJCertificado(c.documento); }), c.message);
  }
  // A certificate of a person (CPF) checks nothing.
  ssl->SetArquivoPFX(Pki().pessoa.pfxModern);
  EXPECT_NO_THROW(ssl->ValidarCNPJCertificado("33000167000101"));
}

}  // namespace
}  // namespace quenlo
