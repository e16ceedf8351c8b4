/*
 * Covers the class-trib download. The client picks a certificate by serial from the store named by
 * QUENLO_CERTSTORE, presents it on the TLS connection and GETs kCaminhoClassTrib from a base
 * address given directly or read from QuenloREST.ini. Among entries with the same serial, the
 * first one wins. Failures surface as platform::Exception, with a message that starts with an HTTP
 * status or an error code. The body is decoded as UTF-8, and GravaRetornoClassTrib saves it with a
 * byte order mark, keeping the spelling of an existing file.
 */
#include "app/rest/cclasstrib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <openssl/tls1.h>

#include "app/rest/cclasstrib_cert_http_helper.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/fakes/test_tls.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::FakeServer;
using testing::FakeServerOptions;
using testing::Pki;
using testing::ReadFileBytes;
using testing::ReceivedRequest;
using testing::ScriptedReply;
using testing::TempDir;
using testing::WriteFileBytes;

// The PKI's serial text broken up the way people copy serials around.
std::string ComSeparadores(const std::string& serie) {
  std::string texto;
  for (std::size_t i = 0; i < serie.size(); i += 2) {
    // Pairs are joined by ":" and every second pair by a space, then lowered, so "01A3FF0B"
    // becomes "01:a3 ff:0b".
    if (i > 0) texto += i % 4 == 0 ? " " : ":";
    texto += serie.substr(i, 2);
  }
  for (char& c : texto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return texto;
}

// Returns the message of a platform::Exception thrown by the call, or "(no failure)" when none is
// thrown; other exception types pass through.
std::string Mensagem(const std::function<void()>& chamada) {
  try {
    chamada();
  } catch (const platform::Exception& falha) {
    return falha.what();
  }
  return "(no failure)";
}

class ClassTribTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake servers' certificates are issued by the test authority, which must be trusted
    // before any handshake.
    testing::TrustTestAuthority();
    // The test PKI's store becomes the certificate store the client searches.
    setenv("QUENLO_CERTSTORE", Pki().storeRoot.c_str(), 1);
  }
  void TearDown() override { unsetenv("QUENLO_CERTSTORE"); }

  // The service: the table for a client that presents a certificate, 401
  // for one that doesn't.
  static FakeServerOptions ServicoComCertificado() {
    FakeServerOptions opcoes = testing::TrustedServerOptions();
    // Request rather than Require: the handshake also succeeds without a certificate, so the
    // handler, not the TLS layer, answers 401, which the failure cases expect.
    opcoes.clientCertificate = testing::ClientCertificateDemand::Request;
    opcoes.clientCaFile = Pki().caCertPem;
    return opcoes;
  }
  static void Atende(FakeServer& servidor, const std::string& tabela) {
    servidor.Handle(std::string(kCaminhoClassTrib), [tabela](const ReceivedRequest& pedido) {
      if (pedido.clientCertificateSubject.empty()) return ScriptedReply::With(401, "{\"erro\":\"sem certificado\"}");
      return ScriptedReply::With(200, tabela);
    });
  }
};

// Everything but hex digits is dropped and the rest is uppercased, so "0x1F" gives "01F" and a
// text with no hex digits gives "".
TEST(NormalizaSerial, KeepsOnlyHexDigitsInUpperCase) {
  const struct {
    const char* serial;
    const char* normalizado;
  } casos[] = {{"01:a3 ff", "01A3FF"}, {"1A-2B-3C", "1A2B3C"}, {" 00 88 99 aa ", "008899AA"},
               {"ghijxyz", ""},       {"", ""},             {"0x1F", "01F"}};
  for (const auto& caso : casos) EXPECT_EQ(NormalizaSerial(caso.serial), caso.normalizado) << caso.serial;
}

// The store offers four entries; the result is the index of the first one whose serial matches, or
// -1.
TEST_F(ClassTribTest, SelectsTheFirstOfferedCertificateWithTheSerial) {
  const std::vector<platform::certstore::StoreEntry> oferecidos = CertificadosOferecidos();
  ASSERT_EQ(oferecidos.size(), 4u);
  const std::string& alto = Pki().altoSerial.serialHex;
  const struct {
    std::string serial;
    int indice;
  } casos[] = {
      // 10-empresa.pfx and 20-empresa-dup.pem share the serial: the first wins.
      {ComSeparadores(Pki().empresa.serialHex), 0},
      {ComSeparadores(alto), 2},
      // The serial is compared as the store shows it, leading 00 included.
      {alto.substr(2), -1},
      {Pki().pessoa.serialHex, 3},
      {"", -1},
      {"não é um serial", -1},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(TCertHTTPHelper(caso.serial).SelecionaCertificado(oferecidos), caso.indice) << caso.serial;
}

// The subject the server saw shows that the company certificate was the one chosen.
TEST_F(ClassTribTest, DownloadsWithTheChosenCertificate) {
  FakeServer servidor(ServicoComCertificado());
  const std::string tabela = "[{\"cClassTrib\":\"000001\",\"descricao\":\"Tributação integral – São Paulo\"}]";
  Atende(servidor, tabela);

  EXPECT_EQ(BaixaClassTrib(ComSeparadores(Pki().empresa.serialHex), servidor.Url()), tabela);
  const ReceivedRequest pedido = servidor.Last();
  EXPECT_EQ(pedido.requestLine, "GET /api/v1/consultas/classTrib HTTP/1.1");
  EXPECT_EQ(pedido.body, "");
  EXPECT_NE(pedido.clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos)
      << pedido.clientCertificateSubject;
}

TEST_F(ClassTribTest, BaseAddressFromTheProgramsRestFile) {
  FakeServer servidor(ServicoComCertificado());
  Atende(servidor, "[]");
  // The base address ends in "/", yet the request path is exactly kCaminhoClassTrib.
  WriteFileBytes(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"),
                 "[REST]\r\nClassTrib=" + servidor.Url() + "/\r\n");
  EXPECT_EQ(BaixaClassTrib(Pki().empresa.serialHex), "[]");
  // Removed right after the call so the file does not reach other tests.
  std::filesystem::remove(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"));
  EXPECT_EQ(servidor.Last().path, kCaminhoClassTrib);
}

// Each failure is checked only by the start of its message. With no matching serial, or no serial
// at all, the client goes without a certificate and the service answers 401.
TEST_F(ClassTribTest, Failures) {
  std::string semServidor;
  {
    // The server is gone once the block ends, so its URL refuses connections.
    FakeServer servidor(testing::TrustedServerOptions());
    semServidor = servidor.Url();
  }
  FakeServer servico(ServicoComCertificado());
  Atende(servico, "[]");
  FakeServer naoEncontrado(testing::TrustedServerOptions());
  FakeServerOptions soTls13 = ServicoComCertificado();
  // A server that refuses anything below TLS 1.3 gives the 12157 prefix below.
  soTls13.minTlsVersion = TLS1_3_VERSION;
  FakeServer tls13(soTls13);
  FakeServer estranho(testing::UntrustedServerOptions());

  const std::string empresa = Pki().empresa.serialHex;
  const struct {
    const char* nome;
    std::string serial;
    std::string base;
    std::string mensagem;  // the start of the failure's message
  } casos[] = {
      {"nenhum certificado com o serial", "ABCDEF", servico.Url(), "Erro HTTP 401: Unauthorized"},
      {"serial vazio", "", servico.Url(), "Erro HTTP 401: Unauthorized"},
      {"caminho desconhecido", empresa, naoEncontrado.Url(), "Erro HTTP 404: Not Found"},
      {"servidor so com TLS 1.3", empresa, tls13.Url(), "Erro: 12157 - "},
      {"certificado do servidor nao confiavel", empresa, estranho.Url(), "Erro: 12175 - "},
      {"sem servidor", empresa, semServidor, "Erro: 12029 - Conexão com o Servidor falhou"},
  };
  for (const auto& caso : casos) {
    const std::string mensagem = Mensagem([&] { BaixaClassTrib(caso.serial, caso.base); });
    EXPECT_EQ(mensagem.substr(0, caso.mensagem.size()), caso.mensagem) << caso.nome << ": " << mensagem;
  }
}

TEST_F(ClassTribTest, BodyIsDecodedAsUtf8AndSavedWithAByteOrderMark) {
  FakeServer servidor(ServicoComCertificado());
  Atende(servidor, "{\"a\":\"Ação\",\"b\":\"\xFF\"}");
  const std::string texto = BaixaClassTrib(Pki().empresa.serialHex, servidor.Url());
  // Accented text passes unchanged; a byte that is no UTF-8 becomes U+FFFD.
  EXPECT_EQ(texto, "{\"a\":\"Ação\",\"b\":\"\xEF\xBF\xBD\"}");

  TempDir empresa;
  // An existing file under the upper-case name is replaced whole, even though it is longer, and
  // its name is kept; a fresh folder gets "retCClastrib.json".
  WriteFileBytes(empresa / "RETCCLASTRIB.JSON", "um arquivo anterior, mais longo que o novo");
  const std::string arquivo = GravaRetornoClassTrib(empresa.Path(), texto);
  EXPECT_EQ(arquivo, empresa / "RETCCLASTRIB.JSON");
  // The file holds the UTF-8 byte order mark EF BB BF followed by the text.
  EXPECT_EQ(ReadFileBytes(arquivo), "\xEF\xBB\xBF" + texto);

  TempDir nova;
  EXPECT_EQ(GravaRetornoClassTrib(nova.Path(), "[]"), nova / "retCClastrib.json");
  // A folder that does not exist makes saving throw.
  EXPECT_THROW(GravaRetornoClassTrib(nova / "nao-existe", "[]"), platform::Exception);
}

// With no ini file the serial is empty. The value is returned as written, separators and lower
// case included, without normalization.
TEST(SerieCertificadoClassTrib, ReadsTheCompanyIniWhateverItsSpelling) {
  TempDir empresa;
  EXPECT_EQ(SerieCertificadoClassTrib(empresa.Path()), "");
  WriteFileBytes(empresa / "configkp.ini", "[CERTIFICADO]\r\nSerieCertificado=01:a3 ff\r\n");
  EXPECT_EQ(SerieCertificadoClassTrib(empresa.Path()), "01:a3 ff");
}

}  // namespace
}  // namespace quenlo
