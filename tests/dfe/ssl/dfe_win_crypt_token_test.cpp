// A3 certificates: the key on a PKCS#11 token (SoftHSM), the PIN set once
// per process from the gateway's password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "dfe/ssl/dfe_win_crypt.h"
#include "platform/certstore/pkcs11_token.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::Pki;

constexpr const char* kModule = "/usr/lib/softhsm/libsofthsm2.so";

// One token for the whole suite: the module reads its configuration once
// per process.
class TokenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(kModule)) return;
    dir_ = new testing::TempDir();
    const std::string conf = *dir_ / "softhsm2.conf";
    std::filesystem::create_directories(*dir_ / "tokens");
    testing::WriteFileBytes(conf, "directories.tokendir = " + (*dir_ / "tokens") +
                                      "\nobjectstore.backend = file\nlog.level = ERROR\n");
    setenv("SOFTHSM2_CONF", conf.c_str(), 1);
    testing::RunCommand(
        "softhsm2-util --init-token --free --label quenlo --pin 1234 --so-pin 5678 >/dev/null");
    testing::RunCommand("softhsm2-util --import '" + Pki().empresa.keyPem +
                        "' --token quenlo --label empresa --id 01 --pin 1234 >/dev/null");
    testing::WriteFileBytes(*dir_ / "store/CurrentUser/My/10-token.p11",
                            std::string("module=") + kModule + "\ntoken=quenlo\nid=01\n" +
                                testing::ReadFileBytes(Pki().empresa.certPem));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (dir_ == nullptr) GTEST_SKIP() << "SoftHSM is not installed";
    setenv("QUENLO_CERTSTORE", (*dir_ / "store").c_str(), 1);
  }
  void TearDown() override { unsetenv("QUENLO_CERTSTORE"); }

  static std::unique_ptr<TDFeSSL> Gateway(const std::string& pin) {
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(cryWinCrypt);
    ssl->SetNumeroSerie("1A2B3C4D5E6F");
    ssl->SetSenha(pin);
    return ssl;
  }
  static platform::certstore::TokenRef Ref() { return {kModule, "quenlo", "01"}; }

  static inline testing::TempDir* dir_ = nullptr;
};

TEST_F(TokenTest, SignsWithTheTokenKeyAfterSettingThePin) {
  auto ssl = Gateway("1234");
  ssl->CarregarCertificado();
  EXPECT_EQ(ssl->CertTipo(), tpcA3);
  EXPECT_EQ(TDFeWinCrypt::SeriesComPin().count("1A2B3C4D5E6F"), 1u);
  EXPECT_TRUE(platform::certstore::TokenLoggedIn(Ref()));
  EXPECT_EQ(ssl->CertContextWinApi().Storage(), platform::certstore::KeyStorage::Hardware);

  testing::TempDir work;
  const std::string data = "<infCTe Id=\"CTe1\"/>";
  testing::WriteFileBytes(work / "data", data);
  const std::string signature = ssl->CalcHash(data, dgstSHA256, outBinary, true);
  EXPECT_EQ(signature, testing::RunCommand("openssl dgst -sha256 -sign '" + Pki().empresa.keyPem +
                                           "' '" + (work / "data") + "'"));
  EXPECT_TRUE(ssl->ValidarHash(data, dgstSHA256, signature, true));
  // A key that lives on a token cannot be exported as PFX.
  EXPECT_THROW(ssl->SSLCryptClass().CertPFXData(), EFiscDFeExceptionNoPrivateKey);

  // Another gateway of the same process finds the PIN already set: its own
  // password is not presented again.
  auto other = Gateway("9999");
  other->CarregarCertificado();
  EXPECT_EQ(other->CalcHash(data, dgstSHA256, outBinary, true), signature);

  // The token's login is shared: the other gateway going away leaves it to
  // the first one, which still signs.
  other.reset();
  EXPECT_TRUE(platform::certstore::TokenLoggedIn(Ref()));
  EXPECT_EQ(TDFeWinCrypt::SeriesComPin().count("1A2B3C4D5E6F"), 1u);
  EXPECT_EQ(ssl->CalcHash(data, dgstSHA256, outBinary, true), signature);

  // The first gateway's own unload is the last use: the PIN is cleared and
  // the serial leaves the list, so a later load sets it again.
  ssl->DescarregarCertificado();
  EXPECT_EQ(TDFeWinCrypt::SeriesComPin().count("1A2B3C4D5E6F"), 0u);
  EXPECT_FALSE(platform::certstore::TokenLoggedIn(Ref()));
  ssl->CarregarCertificado();
  EXPECT_TRUE(platform::certstore::TokenLoggedIn(Ref()));
  EXPECT_EQ(ssl->CalcHash(data, dgstSHA256, outBinary, true), signature);
  ssl.reset();
  EXPECT_FALSE(platform::certstore::TokenLoggedIn(Ref()));
}

TEST_F(TokenTest, WrongPinIsRefusedAndForgotten) {
  auto ssl = Gateway("0000");
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl->CarregarCertificado(); }),
            "O cartão não pode ser acessado porque o PIN errado foi apresentado.");
  EXPECT_EQ(ssl->Senha(), "");  // not presented again by the next load
  EXPECT_TRUE(TDFeWinCrypt::SeriesComPin().empty());
  // Without a password the certificate loads, but cannot sign.
  ssl->CarregarCertificado();
  EXPECT_EQ(ssl->CertTipo(), tpcA3);
  const std::string failure =
      testing::MessageOf<EFiscDFeException>([&] { ssl->CalcHash(std::string("a"), dgstSHA1, outHexa, true); });
  EXPECT_EQ(failure.rfind("Falha em obter Provedor de Criptografia do Certificado. Erro: 8009200B", 0),
            0u)
      << failure;
}

}  // namespace
}  // namespace quenlo
