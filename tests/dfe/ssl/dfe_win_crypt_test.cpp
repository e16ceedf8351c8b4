// The store back end over the generated PKI: records, failures, store
// lookup, selection, signatures and PFX export.
#include <gtest/gtest.h>

#include <cstdlib>

#include <openssl/x509.h>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "dfe/ssl/dfe_win_crypt.h"
#include "platform/certstore/base64.h"
#include "platform/certstore/pfx.h"
#include "platform/ui/ui.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::Pki;
using testing::PkiClient;

// The reference DER comes from the openssl command-line tool, base64-encoded, for comparison with
// the record's DERBase64.
std::string Der64(const PkiClient& client) {
  return platform::certstore::EncodeBase64(
      testing::RunCommand("openssl x509 -in '" + client.certPem + "' -outform DER"));
}

// openssl prints "...Fingerprint=AB:CD:..."; keeping only the hex digits after '=' drops the
// colons and the newline, leaving the letters in the case openssl printed them.
std::string Thumbprint(const PkiClient& client) {
  const std::string out = testing::RunCommand("openssl x509 -in '" + client.certPem +
                                              "' -noout -fingerprint -sha1");
  std::string hex;
  for (char c : out.substr(out.find('=') + 1))
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
  return hex;
}

class WinCryptTest : public ::testing::Test {
 protected:
  // TZ is fixed to UTC so the formatted validity dates match fixed strings. QUENLO_CERTSTORE
  // points the store back end at the generated PKI's store, and cryWinCrypt selects that back end.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("QUENLO_CERTSTORE", Pki().storeRoot.c_str(), 1);
    ssl.SetSSLCryptLib(cryWinCrypt);
  }
  // The environment changes are undone so later suites do not inherit them.
  void TearDown() override {
    unsetenv("TZ");
    tzset();
    unsetenv("QUENLO_CERTSTORE");
  }
  // googletest builds a new fixture for each test, so each test starts with an unloaded gateway.
  TDFeSSL ssl;
};

TEST_F(WinCryptTest, RecordOfEachPfxFile) {
  struct Case {
    const PkiClient* client;
    bool legacy;
    std::string razaoSocial;
    std::string venc;
    std::string inicio;
  };
  const Case cases[] = {
      {&Pki().empresa, true, "EMPRESA TESTE LTDA", "31/12/2049 23:59:59", "01/01/2024 00:00:00"},
      {&Pki().empresa, false, "EMPRESA TESTE LTDA", "31/12/2049 23:59:59", "01/01/2024 00:00:00"},
      {&Pki().altoSerial, true, "OUTRA EMPRESA SA", "31/12/2049 23:59:59", "01/01/2024 00:00:00"},
      {&Pki().pessoa, false, "JOAO DA SILVA", "31/12/2049 23:59:59", "01/01/2024 00:00:00"},
      {&Pki().grande, false, "EMPRESA GRANDE SA", "31/12/2049 23:59:59", "01/01/2024 00:00:00"},
      // UTCTime "990101..." and "010101...": 1999 and 2001.
      {&Pki().expirado, true, "EMPRESA VENCIDA LTDA", "01/01/2001 00:00:00",
       "01/01/1999 00:00:00"},
  };
  // Every field of the record must match the generated client, and the empresa client is checked
  // in both its legacy and its modern PFX encodings.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client->subjectCN + (c.legacy ? " legacy" : " aes"));
    // The PFX is handed over as bytes rather than as a file path.
    ssl.SetDadosPFX(testing::ReadFileBytes(c.legacy ? c.client->pfxLegacy : c.client->pfxModern));
    ssl.SetSenha(testing::kPfxPassword);
    ssl.CarregarCertificado();
    const TDadosCertificado& d = ssl.DadosCertificado();
    EXPECT_EQ(d.NumeroSerie(), c.client->serialHex);
    EXPECT_EQ(d.ThumbPrint(), Thumbprint(*c.client));
    EXPECT_EQ(d.SubjectName(), "CN=" + c.client->subjectCN +
                                   ", OU=Certificado PJ A1, OU=Secretaria da Receita Federal do "
                                   "Brasil - RFB, L=SAO PAULO, S=SP, O=ICP-Brasil, C=BR");
    EXPECT_EQ(d.RazaoSocial(), c.razaoSocial);
    EXPECT_EQ(d.CNPJ(), c.client->cnpj);
    EXPECT_EQ(d.IssuerName(),
              "CN=AC TESTE QUENLO RFB v5, OU=Secretaria da Receita Federal do Brasil - RFB, "
              "O=ICP-Brasil, C=BR");
    EXPECT_EQ(d.Certificadora(), "AC TESTE QUENLO");
    // In the format pattern, "nn" stands for minutes.
    EXPECT_EQ(d.DataVenc().Format("dd/mm/yyyy hh:nn:ss"), c.venc);
    EXPECT_EQ(d.DataInicioValidade().Format("dd/mm/yyyy hh:nn:ss"), c.inicio);
    EXPECT_EQ(d.DERBase64(), Der64(*c.client));
    // A certificate loaded from a PFX together with its key is typed tpcA1.
    EXPECT_EQ(d.Tipo(), tpcA1);
    EXPECT_TRUE(ssl.CertificadoLido());
  }
}

TEST_F(WinCryptTest, LoadingFailuresWithTheirMessages) {
  struct Case {
    const char* name;
    std::function<void()> source;
    std::string message;
  };
  const Case cases[] = {
      {"wrong password",
       [&] {
         ssl.SetArquivoPFX(Pki().empresa.pfxLegacy);
         ssl.SetSenha("4321");
       },
       "PFXDataToCertContextWinApi: Senha informada está errada"},
      {"not a PFX", [&] { ssl.SetArquivoPFX(Pki().naoPfx); },
       "PFXDataToCertContextWinApi: DadosPFX informado não são válidos"},
      {"no private key",
       [&] {
         ssl.SetArquivoPFX(Pki().pfxSemChave);
         ssl.SetSenha(testing::kPfxPassword);
       },
       "PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada."},
      {"missing file", [&] { ssl.SetArquivoPFX("/nao/existe.pfx"); },
       "Arquivo: /nao/existe.pfx não encontrado"},
      {"unknown serial", [&] { ssl.SetNumeroSerie("0102"); },
       "Certificado Série: \"0102\", não encontrado!"},
      {"a serial that only shares the digits", [&] { ssl.SetNumeroSerie("8899AABBCCDD00"); },
       "Certificado Série: \"8899AABBCCDD00\", não encontrado!"},
      {"missing store",
       [&] {
         ssl.SetStoreName("Nada");
         ssl.SetNumeroSerie("1A2B3C4D5E6F");
       },
       "TDFeWinCrypt. Erro ao abrir StoreName: Nada Location: 2"},
  };
  // All cases run in order on the one fixture gateway and nothing resets it between them, so
  // settings from an earlier case, such as the wrong password, remain unless a later case
  // overwrites them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.source();
    // MessageOf runs the action and returns the message of the EFiscDFeException it throws.
    EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl.CarregarCertificado(); }), c.message);
    // Each failed load must leave no certificate loaded.
    EXPECT_FALSE(ssl.CertificadoLido());
  }
}

TEST_F(WinCryptTest, StoreLookupBySerialAndLocation) {
  struct Case {
    TSSLStoreLocation location;
    std::string serial;
    std::string razaoSocial;
  };
  const Case cases[] = {
      // The first file with the serial wins over the later duplicate.
      {slCurrentUser, "1A2B3C4D5E6F", "EMPRESA TESTE LTDA"},
      {slMemory, "1a2b 3c4d\t5e6f\r\n", "EMPRESA TESTE LTDA"},  // normalised by the gateway
      {slSmartCard, "008899AABBCCDD", "OUTRA EMPRESA SA"},
      {slCurrentUser, "8899AABBCCDD", "OUTRA EMPRESA SA"},  // as "openssl x509 -serial" shows it
      {slActiveDirectory, "5A5A01", "JOAO DA SILVA"},
      {slLocalMachine, "4096", "EMPRESA GRANDE SA"},
  };
  // Each case sets a location and serial and lets the first read load the certificate.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    ssl.SetStoreLocation(c.location);
    ssl.SetNumeroSerie(c.serial);
    EXPECT_EQ(ssl.CertRazaoSocial(), c.razaoSocial);  // loads on first read
    EXPECT_EQ(ssl.CertTipo(), tpcA1);
    // Unloading between cases makes the next serial load afresh instead of the current certificate
    // being kept.
    ssl.DescarregarCertificado();
  }
  // LocalMachine finds the 4096 serial but not 1A2B3C4D5E6F, so what a lookup finds depends on the
  // location.
  ssl.SetStoreLocation(slLocalMachine);
  ssl.SetNumeroSerie("1A2B3C4D5E6F");
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl.CarregarCertificado(); }),
            "Certificado Série: \"1A2B3C4D5E6F\", não encontrado!");
}

TEST_F(WinCryptTest, StoreListingHasNoKeyTypes) {
  // The listing holds four entries, both files with serial 1A2B3C4D5E6F among them, in the order
  // shown.
  ssl.LerCertificadosStore();
  const TListaCertificados& lista = ssl.ListaCertificados();
  ASSERT_EQ(lista.Count(), 4u);
  const char* serials[] = {"1A2B3C4D5E6F", "1A2B3C4D5E6F", "008899AABBCCDD", "5A5A01"};
  const char* names[] = {"EMPRESA TESTE LTDA", "EMPRESA DUPLICADA", "OUTRA EMPRESA SA",
                         "JOAO DA SILVA"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lista[i].NumeroSerie(), serials[i]);
    EXPECT_EQ(lista[i].RazaoSocial(), names[i]);
    // Every listed entry has an unknown key type, and listing loads no certificate.
    EXPECT_EQ(lista[i].Tipo(), tpcDesconhecido);
  }
  EXPECT_FALSE(ssl.CertificadoLido());
}

// Answers every choice with a fixed row and keeps what it was shown.
class ChoosingUi : public platform::Ui {
 public:
  explicit ChoosingUi(int answer) : answer_(answer) {}
  void Message(const std::string&, platform::MessageKind, const std::string&) override {}
  // Each question is answered with the default answer it was given.
  platform::Answer Question(const std::string&, platform::Answer a, const std::string&) override {
    return a;
  }
  std::string OpenFile(const platform::FileDialogOptions&) override { return {}; }
  // The list shown is kept for later checks, and the fixed row index is returned; the second use
  // in the selection test passes -1.
  int Choose(const platform::ChoiceList& list) override {
    shown = list;
    return answer_;
  }
  void ShowWait(const std::string&) override {}
  void SetWaitMessage(const std::string&) override {}
  void SetWaitCancelAllowed(bool) override {}
  void CloseWait() override {}
  bool WaitShown() const override { return false; }
  void ProcessEvents() override {}
  void EndRun() override {}
  bool Ending() const override { return false; }
  platform::ChoiceList shown;

 private:
  int answer_;
};

TEST_F(WinCryptTest, SelectionDialogLoadsTheChosenCertificate) {
  ChoosingUi ui(2);
  platform::SetCurrentUi(&ui);
  // Row 2 counts from zero, so it is the third entry, OUTRA EMPRESA SA. Its serial is returned,
  // set as NumeroSerie and loaded.
  EXPECT_EQ(ssl.SelecionarCertificado(), "008899AABBCCDD");
  // The current UI is cleared before ui goes out of scope.
  platform::SetCurrentUi(nullptr);
  EXPECT_EQ(ui.shown.title, "Selecione um Certificado");
  EXPECT_EQ(ui.shown.prompt, "Selecione o Certificado que deseja utilizar:");
  ASSERT_EQ(ui.shown.rows.size(), 4u);
  // Each row shows the name, the serial and only the date part of the expiry.
  EXPECT_EQ(ui.shown.rows[2], (std::vector<std::string>{"OUTRA EMPRESA SA", "008899AABBCCDD",
                                                         "31/12/2049"}));
  EXPECT_EQ(ssl.NumeroSerie(), "008899AABBCCDD");
  EXPECT_TRUE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.CertCNPJ(), "33000167000101");  // from the alternative name

  ChoosingUi cancel(-1);
  platform::SetCurrentUi(&cancel);
  // A cancelled choice returns "" and leaves no certificate loaded.
  EXPECT_EQ(ssl.SelecionarCertificado(), "");
  platform::SetCurrentUi(nullptr);
  EXPECT_FALSE(ssl.CertificadoLido());
}

TEST_F(WinCryptTest, SignaturesEqualTheOpensslTool) {
  testing::TempDir dir;
  const std::string data = "<infNFe Id=\"NFe1\"><det/></infNFe>";
  testing::WriteFileBytes(dir / "data", data);
  const std::pair<TSSLDgst, const char*> digests[] = {
      {dgstSHA1, "sha1"}, {dgstSHA256, "sha256"}, {dgstSHA512, "sha512"}};
  // Two clients with different key sizes are each signed with SHA-1, SHA-256 and SHA-512.
  for (const auto* client : {&Pki().empresa, &Pki().grande}) {
    ssl.SetArquivoPFX(client->pfxLegacy);
    ssl.SetSenha(testing::kPfxPassword);
    for (const auto& [digest, name] : digests) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(client->keyBits));
      const std::string signature = ssl.CalcHash(data, digest, outBinary, true);
      // Comparing byte for byte against openssl dgst -sign works because RSA PKCS#1 v1.5 signing
      // is deterministic.
      EXPECT_EQ(signature, testing::RunCommand(std::string("openssl dgst -") + name + " -sign '" +
                                               client->keyPem + "' '" + (dir / "data") + "'"));
      // An RSA signature is as long as the modulus: a 2048-bit key gives 256 bytes.
      EXPECT_EQ(signature.size(), static_cast<std::size_t>(client->keyBits / 8));
      EXPECT_TRUE(ssl.ValidarHash(data, digest, signature, true));
      // Changing the data by one trailing space must make the signature fail.
      EXPECT_FALSE(ssl.ValidarHash(data + " ", digest, signature, true));
    }
  }
}

TEST_F(WinCryptTest, DigestCheckNeedsTheExactDigest) {
  ssl.SetArquivoPFX(Pki().empresa.pfxModern);
  ssl.SetSenha(testing::kPfxPassword);
  const std::string data = "abc";
  // Without the signing flag, CalcHash returns a plain digest.
  const std::string digest = ssl.CalcHash(data, dgstSHA256, outBinary);
  EXPECT_TRUE(ssl.ValidarHash(data, dgstSHA256, digest));
  // A digest with extra leading bytes, or one cut to 31 of SHA-256's 32 bytes, is refused: the
  // match must be exact.
  EXPECT_FALSE(ssl.ValidarHash(data, dgstSHA256, "xx" + digest));  // contains it: not equal
  EXPECT_FALSE(ssl.ValidarHash(data, dgstSHA256, digest.substr(0, 31)));
  EXPECT_FALSE(ssl.CertificadoLido());  // plain digests need no certificate
}

TEST_F(WinCryptTest, DigestAndKeyFailures) {
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { ssl.CalcHash(std::string("a"), dgstRMD160); },
       "Digest dgstRMD160 não suportado em TDFeWinCrypt"},
      {[&] { ssl.ValidarHash(std::string("a"), dgstRMD160, "h"); },
       "Digest dgstRMD160 não suportado em TDFeWinCrypt"},
      {[&] { ssl.CalcHash(std::string("a"), dgstMD2); },
       "O Provedor de Criptografia não suporta o algoritmo: dgstMD2 , erro: $80090008"},
      // Signing loads the certificate; its failure passes as it is.
      {[&] { ssl.CalcHash(std::string("a"), dgstSHA1, outHexa, true); },
       "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"},
  };
  for (const auto& [action, message] : cases) EXPECT_EQ(testing::MessageOf<EFiscDFeException>(action), message);
}

TEST_F(WinCryptTest, ASigningFailureShowsOpenSSLsErrorCode) {
  // A 512-bit key cannot hold a SHA-512 signature block.
  testing::TempDir dir;
  // This builds a throwaway 512-bit key and self-signed certificate and packs them into a PFX with
  // password "curta". A 64-byte modulus has no room for a SHA-512 DigestInfo plus its padding.
  testing::RunCommand("openssl req -x509 -newkey rsa:512 -nodes -days 2 -keyout '" +
                      (dir / "k.pem") + "' -out '" + (dir / "c.pem") +
                      "' -subj '/CN=CHAVE CURTA' 2>/dev/null && openssl pkcs12 -export -in '" +
                      (dir / "c.pem") + "' -inkey '" + (dir / "k.pem") + "' -out '" +
                      (dir / "curta.pfx") + "' -passout pass:curta");
  ssl.SetArquivoPFX(dir / "curta.pfx");
  ssl.SetSenha("curta");
  const std::string message = testing::MessageOf<EFiscDFeException>(
      [&] { ssl.CalcHash(std::string("a"), dgstSHA512, outBinary, true); });
  // "EVP_DigestSignFinal: error:XXXXXXXX:... , erro: $XXXXXXXX", the same code twice.
  ASSERT_EQ(message.rfind("EVP_DigestSignFinal: error:", 0), 0u) << message;
  // 27 is the length of "EVP_DigestSignFinal: error:", so the eight characters after it are
  // OpenSSL's hex error code.
  const std::string code = message.substr(27, 8);
  EXPECT_NE(code, "00000000");
  // 18 is the ten characters of " , erro: $" plus the eight-character code; the check guards the
  // substr that follows.
  ASSERT_GT(message.size(), 18u);
  EXPECT_EQ(message.substr(message.size() - 18), " , erro: $" + code);
}

// A store whose only certificate came without its private key.
class KeylessStoreTest : public WinCryptTest {
 protected:
  // After the base setup, the store root moves to a temporary folder whose only certificate is the
  // empresa PEM under CurrentUser/My, with no key. The base TearDown still unsets the variable.
  void SetUp() override {
    WinCryptTest::SetUp();
    testing::WriteFileBytes(dir / "CurrentUser/My/so-certificado.crt",
                            testing::ReadFileBytes(Pki().empresa.certPem));
    setenv("QUENLO_CERTSTORE", dir.Path().c_str(), 1);
    ssl.SetNumeroSerie("1A2B3C4D5E6F");
  }
  testing::TempDir dir;
};

TEST_F(KeylessStoreTest, NeitherSignsNorExports) {
  ssl.CarregarCertificado();
  // The certificate loads but, without a key, its type is tpcDesconhecido.
  EXPECT_EQ(ssl.CertTipo(), tpcDesconhecido);
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl.CalcHash(std::string("a"), dgstSHA1, outHexa, true); }),
            "Falha em obter Provedor de Criptografia do Certificado. Erro: 8009200B , erro: "
            "$8009200B");
  // Exporting a PFX throws EFiscDFeExceptionNoPrivateKey, a type of its own apart from the
  // provider error above.
  EXPECT_THROW(ssl.SSLCryptClass().CertPFXData(), EFiscDFeExceptionNoPrivateKey);
  // Checking a signature needs only the public key.
  EXPECT_FALSE(ssl.ValidarHash(std::string("a"), dgstSHA1, std::string(256, 'x'), true));
}

TEST_F(WinCryptTest, PfxFormOfTheLoadedCertificate) {
  // From the store: exported with the gateway's password, key and chain included.
  ssl.SetNumeroSerie("008899AABBCCDD");
  // The password set here is the one the exported PFX is encrypted with, and LoadPfx reads the key
  // back with it.
  ssl.SetSenha("nova");
  // Asking for the PFX data loads the store certificate first.
  const std::string pfx = ssl.SSLCryptClass().CertPFXData();
  const auto ctx = platform::certstore::LoadPfx(pfx, "nova");
  EXPECT_NE(ctx.PrivateKey(), nullptr);
  // From PFX data: the bytes as they came.
  const std::string bytes = testing::ReadFileBytes(Pki().empresa.pfxLegacy);
  ssl.SetDadosPFX(bytes);
  ssl.SetSenha(testing::kPfxPassword);
  // When the certificate came from PFX data, the export returns those same bytes.
  EXPECT_EQ(ssl.SSLCryptClass().CertPFXData(), bytes);
}

TEST_F(WinCryptTest, PublicCertificateFromBase64) {
  // The argument is base64 DER, here produced by Der64.
  EXPECT_TRUE(ssl.CarregarCertificadoPublico(Der64(Pki().altoSerial)));
  EXPECT_EQ(ssl.DadosCertificado().NumeroSerie(), "008899AABBCCDD");
  EXPECT_EQ(ssl.DadosCertificado().Tipo(), tpcDesconhecido);
  EXPECT_EQ(ssl.CertRazaoSocial(), "OUTRA EMPRESA SA");  // served without loading
  // Empty text, base64 of data that is not a certificate, and text that is not base64 all return
  // false rather than throwing.
  EXPECT_FALSE(ssl.CarregarCertificadoPublico(""));
  EXPECT_FALSE(ssl.CarregarCertificadoPublico("bm90IGEgY2VydGlmaWNhdGU="));
  EXPECT_FALSE(ssl.CarregarCertificadoPublico("***"));
}

TEST_F(WinCryptTest, ClientIdentityForTheTransports) {
  ssl.SetArquivoPFX(Pki().empresa.pfxLegacy);
  ssl.SetSenha(testing::kPfxPassword);
  // The identity is returned by value and carries the certificate, the private key and the chain.
  const auto identity = ssl.CertContextWinApi();  // loads on demand
  ASSERT_FALSE(identity.Empty());
  EXPECT_NE(identity.PrivateKey(), nullptr);
  EXPECT_EQ(identity.Chain().size(), 1u);
  ssl.DescarregarCertificado();
  // The copy outlives the unload.
  EXPECT_EQ(X509_check_private_key(identity.Certificate(), identity.PrivateKey()), 1);
}

}  // namespace
}  // namespace quenlo
