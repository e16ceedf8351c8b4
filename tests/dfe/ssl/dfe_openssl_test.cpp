// The OpenSSL back end: its own forms of the record and its messages.
#include <gtest/gtest.h>

#include <cstdlib>

#include <openssl/crypto.h>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_openssl.h"
#include "dfe/ssl/dfe_ssl.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::Pki;

class OpenSSLBackEndTest : public ::testing::Test {
 protected:
  // tzset must follow setenv so the C library rereads TZ; pinning UTC keeps the expiry dates
  // formatted from certificates from moving by a day with the host's zone, and TearDown unsets TZ
  // and calls tzset again.
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    ssl.SetSSLCryptLib(cryOpenSSL);
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
  // Points the gateway at a PFX file and its password; the default is the test PKI's password, so
  // only the failure cases pass another one.
  void Pfx(const std::string& file, const std::string& senha = testing::kPfxPassword) {
    ssl.SetArquivoPFX(file);
    ssl.SetSenha(senha);
  }
  TDFeSSL ssl;
};

// Each client's legacy PFX is loaded through OpenSSL and its record compared field by field; the
// serial is expected without the leading 00 byte, unlike the store back end, which shows the DER
// form with it.
TEST_F(OpenSSLBackEndTest, RecordInOpenSSLForms) {
  struct Case {
    const testing::PkiClient* client;
    std::string serial;  // no leading 00
    std::string venc;
  };
  // The expired client is among the cases because loading does not reject a certificate past its
  // expiry; only the expected expiry text differs.
  const Case cases[] = {{&Pki().altoSerial, "8899AABBCCDD", "31/12/2049"},
                        {&Pki().empresa, "1A2B3C4D5E6F", "31/12/2049"},
                        {&Pki().pessoa, "5A5A01", "31/12/2049"},
                        {&Pki().expirado, "0BAD", "01/01/2001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client->subjectCN);
    Pfx(c.client->pfxLegacy);
    ssl.CarregarCertificado();
    const TDadosCertificado& d = ssl.DadosCertificado();
    EXPECT_EQ(d.NumeroSerie(), c.serial);
    // The subject is rebuilt as key=value pairs joined by comma and space in the certificate's
    // order, with the client's CN last.
    EXPECT_EQ(d.SubjectName(),
              "C=BR, O=ICP-Brasil, ST=SP, L=SAO PAULO, OU=Secretaria da Receita Federal do "
              "Brasil - RFB, OU=Certificado PJ A1, CN=" + c.client->subjectCN);
    EXPECT_EQ(d.CNPJ(), c.client->cnpj);
    EXPECT_EQ(d.Certificadora(), "AC TESTE QUENLO");
    // Formatted as day/month/year; because SetUp fixed the zone to UTC, the expiry instant always
    // falls on the same calendar day here.
    EXPECT_EQ(d.DataVenc().Format("dd/mm/yyyy"), c.venc);
    EXPECT_EQ(d.Tipo(), tpcA1);
  }
}

// A wrong password on a modern PFX and a file that is not a PFX at all fail with the same leading
// text; only the OpenSSL code and text after the prefix differ, so only the prefix is matched.
TEST_F(OpenSSLBackEndTest, LoadingFailuresCarryTheOpenSSLError) {
  const std::string prefix =
      "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada\r\nError: ";
  for (const auto& [file, senha] : {std::pair{Pki().empresa.pfxModern, std::string("errada")},
                                    std::pair{Pki().naoPfx, std::string("1234")}}) {
    Pfx(file, senha);
    const std::string message = testing::MessageOf<EFiscDFeException>([&] { ssl.CarregarCertificado(); });
    // rfind starting at position 0 can only match at 0, so this is a starts-with check.
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_GT(message.size(), prefix.size() + 4) << message;  // code and text follow
  }
}

// With a serial number as the only source, CarregarCertificado goes to the serial-number load,
// which the OpenSSL back end refuses; the message therefore names that inner operation, not
// CarregarCertificado.
TEST_F(OpenSSLBackEndTest, UnsupportedOperationsNameTheClass) {
  ssl.SetNumeroSerie("01");
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { ssl.CarregarCertificado(); },
       "\"CarregarCertificadoDeNumeroSerie\" não suportado em: TDFeOpenSSL"},
      {[&] { ssl.SelecionarCertificado(); },
       "\"SelecionarCertificado\" não suportado em: TDFeOpenSSL"},
      {[&] { ssl.LerCertificadosStore(); },
       "\"LerCertificadosStore\" não suportado em: TDFeOpenSSL"},
  };
  for (const auto& [action, message] : cases) EXPECT_EQ(testing::MessageOf<EFiscDFeException>(action), message);
}

TEST_F(OpenSSLBackEndTest, SignsLikeTheOpensslToolAndChecksExactDigests) {
  testing::TempDir dir;
  const std::string data = "<evento/>";
  testing::WriteFileBytes(dir / "data", data);
  Pfx(Pki().grande.pfxModern);
  // The true flag makes CalcHash sign the SHA-256 digest with the PFX's private key instead of
  // returning the bare digest; the data is also written to a file so the openssl tool can sign the
  // very same bytes with the PEM form of that key.
  const std::string signature = ssl.CalcHash(data, dgstSHA256, outBinary, true);
  // Byte equality with the tool holds only because this key's signature is deterministic; the same
  // bytes then pass ValidarHash in signature mode.
  EXPECT_EQ(signature, testing::RunCommand("openssl dgst -sha256 -sign '" + Pki().grande.keyPem +
                                           "' '" + (dir / "data") + "'"));
  EXPECT_TRUE(ssl.ValidarHash(data, dgstSHA256, signature, true));
  // Without the sign flag the result is a plain SHA-1 digest, and ValidarHash compares it; one
  // appended byte is enough to make it fail.
  const std::string digest = ssl.CalcHash(data, dgstSHA1, outBinary);
  EXPECT_TRUE(ssl.ValidarHash(data, dgstSHA1, digest));
  EXPECT_FALSE(ssl.ValidarHash(data, dgstSHA1, digest + "x"));
}

TEST_F(OpenSSLBackEndTest, DigestAndKeyFailures) {
  // A PFX without a key gives no certificate either; signing tries to load it.
  Pfx(Pki().pfxSemChave);
  // The keyless PFX makes the implicit load fail, so signing reports the load message rather than
  // a signing error; only its start is compared.
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl.CalcHash(std::string("a"), dgstSHA1, outHexa, true); }).rfind(
                "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada",
                0),
            0u);
  // MD2 cannot be loaded from the linked OpenSSL, and the message carries the digest's name
  // followed by OpenSSL's own error.
  const std::string md2 = testing::MessageOf<EFiscDFeException>([&] { ssl.CalcHash(std::string("a"), dgstMD2); });
  EXPECT_EQ(md2.rfind("Erro ao carregar Digest: md2\r\nError: ", 0), 0u) << md2;
}

TEST_F(OpenSSLBackEndTest, VersionTexts) {
  // The downcast is valid only because SetUp selected cryOpenSSL; with any other back end the
  // object would not be a TDFeOpenSSL.
  auto& back = static_cast<TDFeOpenSSL&>(ssl.SSLCryptClass());
  // Versao reports the running library's version text, so it must equal what OpenSSL_version gives
  // for OPENSSL_VERSION.
  EXPECT_EQ(back.Versao(), OpenSSL_version(OPENSSL_VERSION));
  EXPECT_FALSE(back.OpenSSLOldVersion());
}

TEST_F(OpenSSLBackEndTest, PublicCertificateAndClientIdentity) {
  // The PEM body is the Base64 DER (with line breaks, which are skipped).
  const std::string pem = testing::ReadFileBytes(Pki().empresa.certPem);
  // The Base64 body starts after the first newline, which ends the BEGIN line, and stops before
  // the END marker; the line breaks left inside are skipped by the loader.
  const auto start = pem.find('\n') + 1;
  const std::string der64 = pem.substr(start, pem.find("-----END") - start);
  EXPECT_TRUE(ssl.CarregarCertificadoPublico(der64));
  EXPECT_EQ(ssl.DadosCertificado().NumeroSerie(), "1A2B3C4D5E6F");
  // Base64 that does not decode to a certificate makes CarregarCertificadoPublico return false
  // instead of throwing.
  EXPECT_FALSE(ssl.CarregarCertificadoPublico("AAAA"));

  Pfx(Pki().empresa.pfxLegacy);
  // With the company's PFX as the source, the identity carries the private key and a chain of only
  // the client certificate.
  const auto identity = ssl.CertContextWinApi();
  EXPECT_NE(identity.PrivateKey(), nullptr);
  EXPECT_EQ(identity.Chain().size(), 1u);
  // CertPFXData hands back the PFX file's bytes unchanged.
  EXPECT_EQ(ssl.SSLCryptClass().CertPFXData(), testing::ReadFileBytes(Pki().empresa.pfxLegacy));
}

TEST_F(OpenSSLBackEndTest, AccentedNamesReachTheRecordAsUtf8) {
  testing::TempDir dir;
  // A throwaway self-signed certificate is made with -utf8 so the accented CN is stored as UTF-8;
  // the tool's progress output on stderr is discarded.
  testing::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -utf8 -keyout '" +
                      (dir / "k.pem") + "' -out '" + (dir / "c.pem") +
                      "' -subj '/C=BR/O=ICP-Brasil/CN=JOSÉ AÇÚCAR LTDA:11222333000181' "
                      "2>/dev/null");
  const std::string pem = testing::ReadFileBytes(dir / "c.pem");
  ASSERT_FALSE(pem.empty());
  const auto start = pem.find('\n') + 1;
  // ASSERT stops the test here, so the record checks never run on a certificate that failed to
  // load.
  ASSERT_TRUE(ssl.CarregarCertificadoPublico(pem.substr(start, pem.find("-----END") - start)));
  EXPECT_EQ(ssl.DadosCertificado().SubjectName(),
            "C=BR, O=ICP-Brasil, CN=JOSÉ AÇÚCAR LTDA:11222333000181");
  // The CN is split at the colon: the text before it becomes RazaoSocial and the digits after it
  // the CNPJ.
  EXPECT_EQ(ssl.DadosCertificado().RazaoSocial(), "JOSÉ AÇÚCAR LTDA");
  EXPECT_EQ(ssl.DadosCertificado().CNPJ(), "11222333000181");
}

}  // namespace
}  // namespace quenlo
