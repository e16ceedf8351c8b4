#pragma once
// A fake Porto Seguro portal on the FakeServer harness: "/php/conn.php"
// answers the login form (setting the session cookie for the right user
// and password) and the document form (only with that cookie), with the
// document reply a test scripts.
#include <mutex>
#include <string>
#include <vector>

#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"

namespace quenlo::testing {

// The value of a multipart field, or "<absent>".
inline std::string CampoDoFormulario(const std::string& corpo, const std::string& nome) {
  const std::string marca = "name=\"" + nome + "\"";
  const auto posicao = corpo.find(marca);
  if (posicao == std::string::npos) return "<absent>";
  const auto inicio = corpo.find("\r\n\r\n", posicao);
  const auto fim = corpo.find("\r\n--", inicio + 4);
  return corpo.substr(inicio + 4, fim - inicio - 4);
}

class PortalFake {
 public:
  static constexpr const char* kSessao = "portal[ses]=S3SS40";

  PortalFake() : servidor_(Opcoes()) {
    servidor_.Handle("/php/conn.php", [this](const ReceivedRequest& pedido) { return Responde(pedido); });
  }

  std::string Url() const { return servidor_.Url("/php/conn.php"); }
  FakeServer& Servidor() { return servidor_; }

  std::string usuario = "demo.seguro";
  std::string senha = "seg123";
  // Replaces the login reply (the cookie is still set for the right user).
  std::string respostaLogin;
  bool loginSemCookie = false;
  // The reply to the document form sent with the session cookie.
  std::string respostaDocumento = "{\"success\":1,\"P\":1,\"prot\":\"0123456789012345678901234567890123456789\"}";
  std::vector<std::string> respostasDocumento;  // used first, in order, when not empty

 private:
  static FakeServerOptions Opcoes() {
    FakeServerOptions o;
    o.certificateFile = Pki().serverCertPem;
    o.keyFile = Pki().serverKeyPem;
    return o;
  }

  ScriptedReply Responde(const ReceivedRequest& pedido) {
    std::lock_guard<std::mutex> trava(mutex_);
    if (CampoDoFormulario(pedido.body, "mod") == "login") {
      const bool certo =
          CampoDoFormulario(pedido.body, "user") == usuario && CampoDoFormulario(pedido.body, "pass") == senha;
      ScriptedReply r = ScriptedReply::With(
          200, !respostaLogin.empty() ? respostaLogin : certo ? "{\"success\":1}" : "{\"success\":0,\"logout\":1}");
      r.contentType = "application/json";
      if (certo && !loginSemCookie) r.headers.push_back({"Set-Cookie", std::string(kSessao) + "; path=/; HttpOnly"});
      return r;
    }
    std::string corpo = "{\"logout\":1}";
    if (pedido.Header("Cookie").find(kSessao) != std::string::npos) {
      if (!respostasDocumento.empty()) {
        corpo = respostasDocumento.front();
        respostasDocumento.erase(respostasDocumento.begin());
      } else {
        corpo = respostaDocumento;
      }
    }
    ScriptedReply r = ScriptedReply::With(200, corpo);
    r.contentType = "application/json";
    return r;
  }

  std::mutex mutex_;
  FakeServer servidor_;
};

}  // namespace quenlo::testing
