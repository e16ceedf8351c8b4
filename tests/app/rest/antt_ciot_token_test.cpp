// The ANTT client with a store certificate whose key lives on a PKCS#11
// token (SoftHSM): the handshake is signed on the token once it is logged in.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/rest/antt_ciot_api.h"
#include "app/rest/envio_rest.h"
#include "platform/certstore/cert_store.h"
#include "platform/certstore/pkcs11_token.h"
#include "platform/db/connection.h"
#include "platform/path/path.h"
#include "tests/app/rest/ciot_tabelas_teste.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/fakes/test_tls.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::Pki;

constexpr const char* kModulo = "/usr/lib/softhsm/libsofthsm2.so";

// One token for the whole program: the module reads its configuration once
// per process. The store holds only the token's entry, so no key on disk
// can stand in for the token's.
class AnttCiotToken : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(kModulo)) return;
    testing::TrustTestAuthority();
    pasta_ = new testing::TempDir();
    const std::string conf = *pasta_ / "softhsm2.conf";
    std::filesystem::create_directories(*pasta_ / "tokens");
    testing::WriteFileBytes(conf, "directories.tokendir = " + (*pasta_ / "tokens") +
                                      "\nobjectstore.backend = file\nlog.level = ERROR\n");
    setenv("SOFTHSM2_CONF", conf.c_str(), 1);
    testing::RunCommand("softhsm2-util --init-token --free --label quenlo --pin 1234 --so-pin 5678 >/dev/null");
    testing::RunCommand("softhsm2-util --import '" + Pki().empresa.keyPem +
                        "' --token quenlo --label empresa --id 01 --pin 1234 >/dev/null");
    testing::WriteFileBytes(*pasta_ / "store/CurrentUser/My/10-token.p11",
                            std::string("module=") + kModulo + "\ntoken=quenlo\nid=01\n" +
                                testing::ReadFileBytes(Pki().empresa.certPem));
  }
  static void TearDownTestSuite() {
    delete pasta_;
    pasta_ = nullptr;
  }

  void SetUp() override {
    if (pasta_ == nullptr) GTEST_SKIP() << "SoftHSM is not installed";
    setenv("QUENLO_CERTSTORE", (*pasta_ / "store").c_str(), 1);
    testing::WriteFileBytes(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"),
                            "[REST]\nAnttProducao=" + servidor_.Url("/prod") + "\n");
    testing::CriaTabelasCiot(tabelas_.Path(), {.operacao = {{"COD_CIOT", "123456789012"}}});
    conexao_.SetPath(tabelas_.Path());
    conexao_.Connect();
    ASSERT_EQ(TAnttCiotApi::ExecutaSQLEmitirCIOTANTT(operacao_, "1001"), "");
    AnttArquivoEnvioJson = tabelas_ / "envio.json";
    AnttArquivoRetornoJson = tabelas_ / "retorno.json";
    servidor_.Script("/prod/ConsultarCIOTGerado", testing::ScriptedReply::With(200, "{}"));
  }
  void TearDown() override {
    platform::certstore::LogoutToken(Token());
    unsetenv("QUENLO_CERTSTORE");
    std::filesystem::remove(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"));
  }

  static platform::certstore::TokenRef Token() { return {kModulo, "quenlo", "01"}; }
  static testing::FakeServerOptions ExigeCertificado() {
    testing::FakeServerOptions opcoes = testing::TrustedServerOptions();
    opcoes.clientCertificate = testing::ClientCertificateDemand::Require;
    opcoes.clientCaFile = Pki().caCertPem;
    return opcoes;
  }
  std::string Consulta() {
    return TAnttCiotApi::ConsultarCIOTGerado(TAnttAmbiente::aaProducao, operacao_, "", "", "", Pki().empresa.serialHex);
  }

  static inline testing::TempDir* pasta_ = nullptr;
  testing::FakeServer servidor_{ExigeCertificado()};
  testing::TempDir tabelas_;
  platform::db::Connection conexao_;
  platform::db::Query operacao_{conexao_};
};

TEST_F(AnttCiotToken, LoggedInTokenSignsTheHandshake) {
  // The PIN was set earlier in the process (by the signing gateway, say).
  namespace cs = platform::certstore;
  const cs::CertStore loja = cs::CertStore::Open(cs::StoreScope::CurrentUser, "My");
  ASSERT_EQ(loja.Entries().size(), 1u);
  ASSERT_EQ(loja.Entries()[0].context.PrivateKey(), nullptr);
  cs::OpenTokenKey(Token(), loja.Entries()[0].context, "1234");
  ASSERT_TRUE(platform::certstore::TokenLoggedIn(Token()));

  EXPECT_EQ(Consulta(), "{}");
  ASSERT_EQ(servidor_.ReceivedCount(), 1u);
  EXPECT_NE(servidor_.Last().clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos)
      << servidor_.Last().clientCertificateSubject;
}

// Without a PIN the key can't be reached: the certificate goes alone and the
// service, which demands a client certificate, refuses the connection.
TEST_F(AnttCiotToken, TokenNotLoggedInIsRefusedByTheServer) {
  ASSERT_FALSE(platform::certstore::TokenLoggedIn(Token()));
  EXPECT_THROW(Consulta(), ERestTransporte);
  EXPECT_EQ(servidor_.ReceivedCount(), 0u);
}

}  // namespace
}  // namespace quenlo
