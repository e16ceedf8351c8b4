#include "app/rest/http_get.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/rest/certificado_cliente.h"
#include "tests/app/rest/program_folder_override.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/test_tls.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::FakeServer;
using testing::Pki;
using testing::ScriptedReply;

testing::FakeServerOptions PedeCertificado() {
  testing::FakeServerOptions opcoes = testing::TrustedServerOptions();
  opcoes.clientCertificate = testing::ClientCertificateDemand::Request;
  opcoes.clientCaFile = Pki().caCertPem;
  return opcoes;
}

// The company certificate goes only to the server it was meant for: a
// redirection to another server (another port counts) goes without it, and
// a redirection back to the first one presents it again.
TEST(HttpGet, ClientCertificateStaysWithTheServerItWasMeantFor) {
  testing::TempDir programa;
  std::filesystem::create_directories(programa / "ca");
  std::filesystem::copy_file(Pki().caCertPem, programa / "ca/root.pem");
  testing::ProgramFolderOverride pasta(programa.Path());
  FakeServer origem(PedeCertificado());
  FakeServer outro(PedeCertificado());
  origem.Script("/inicio", ScriptedReply::Redirect(302, outro.Url("/fora")));
  outro.Script("/fora", ScriptedReply::Redirect(302, origem.Url("/volta")));
  origem.Script("/volta", ScriptedReply::With(200, "ok"));

  platform::http::ExchangeRequest pedido;
  pedido.url = origem.Url("/inicio");
  pedido.certificate = CertificadoDoPfx(Pki().empresa.pfxModern, testing::kPfxPassword);
  std::string corpo;
  ASSERT_TRUE(HttpGet(pedido, corpo).Ok());
  EXPECT_EQ(corpo, "ok");
  EXPECT_NE(origem.Received().front().clientCertificateSubject, "");
  EXPECT_EQ(outro.Last().clientCertificateSubject, "");
  EXPECT_NE(origem.Last().clientCertificateSubject, "");
}

}  // namespace
}  // namespace quenlo
