#include "tools/demo_services/servidor_demo.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "tools/demo_services/servicos.h"

namespace quenlo::demo {
namespace {

// Used for both the read and the write timeout.
constexpr int kTempoLeituraSegundos = 5;

std::string Arquivo(const std::string& pasta, const char* nome) {
  const std::string caminho = (std::filesystem::path(pasta) / nome).string();
  // Checked up front so a missing file is reported with its path rather than as a generic TLS
  // failure.
  if (!std::filesystem::is_regular_file(caminho))
    throw std::runtime_error("arquivo nao encontrado: " + caminho);
  return caminho;
}

void Escutar(httplib::Server& servidor, int porta, int& portaEfetiva, const char* nome) {
  servidor.set_read_timeout(kTempoLeituraSegundos, 0);
  servidor.set_write_timeout(kTempoLeituraSegundos, 0);
  servidor.set_keep_alive_timeout(1);
  // Port 0 lets the system choose, and bind_to_any_port returns the chosen port.
  if (porta == 0) {
    portaEfetiva = servidor.bind_to_any_port("127.0.0.1");
  } else {
    // A failed bind becomes -1 so the check below throws.
    portaEfetiva = servidor.bind_to_port("127.0.0.1", porta) ? porta : -1;
  }
  if (portaEfetiva <= 0)
    throw std::runtime_error(std::string("nao foi possivel abrir a porta ") + nome + " " +
                             std::to_string(porta) + " em 127.0.0.1");
}

}  // namespace

bool ExigeCertificadoCliente(const httplib::Request& pedido, httplib::Response& resposta) {
  // The verify mode asks for a certificate but does not require one, so a certificate that is
  // present has already passed the CA check during the handshake. A plain HTTP request has no ssl
  // and gets the 403.
  if (pedido.ssl && SSL_get0_peer_certificate(pedido.ssl)) return true;
  resposta.status = 403;
  resposta.set_content(
      "<html><head><title>403 - Forbidden</title></head><body><h1>403 - Forbidden</h1>"
      "<p>A client certificate is required to access this resource.</p></body></html>",
      "text/html");
  return false;
}

ServidorDemo::ServidorDemo(const OpcoesServidor& opcoes) {
  const std::string ca = Arquivo(opcoes.pastaPki, "ca.pem");
  const std::string certificado = Arquivo(opcoes.pastaPki, "server.pem");
  const std::string chave = Arquivo(opcoes.pastaPki, "server-key.pem");
  std::string falha;
  // The callback runs inside the SSLServer constructor and fills falha by reference, which is why
  // falha is declared first and checked right after.
  https_ = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) {
    if (SSL_CTX_use_certificate_chain_file(&ctx, certificado.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(&ctx, chave.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(&ctx) != 1) {
      falha = "identidade do servidor invalida: " + certificado + " / " + chave;
      return false;
    }
    if (SSL_CTX_load_verify_locations(&ctx, ca.c_str(), nullptr) != 1) {
      falha = "autoridade invalida: " + ca;
      return false;
    }
    // Sends the demo CA's name to clients in the certificate request, so they know which
    // certificate to present.
    SSL_CTX_set_client_CA_list(&ctx, SSL_load_client_CA_file(ca.c_str()));
    // Asked, not required: the insurers' services take no certificate.
    SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER, nullptr);
    return true;
  });
  if (!https_->is_valid()) throw std::runtime_error(falha.empty() ? "TLS indisponivel" : falha);
  http_ = std::make_unique<httplib::Server>();

  // Handlers are registered before the servers start listening.
  RegistrarServicosHttps(*https_);
  RegistrarServicosHttp(*http_);

  Escutar(*https_, opcoes.portaHttps, portaHttps_, "HTTPS");
  Escutar(*http_, opcoes.portaHttp, portaHttp_, "HTTP");
  // listen_after_bind blocks until stop(), so each server gets its own thread.
  threadHttps_ = std::thread([this] { https_->listen_after_bind(); });
  threadHttp_ = std::thread([this] { http_->listen_after_bind(); });
  // Polls until both servers accept connections, so a caller can announce the ports as soon as the
  // constructor returns.
  while (!https_->is_running() || !http_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServidorDemo::~ServidorDemo() { Parar(); }

// stop() must come before join(), otherwise the join would wait forever on a blocked listen.
void ServidorDemo::Parar() {
  if (https_) https_->stop();
  if (http_) http_->stop();
  if (threadHttps_.joinable()) threadHttps_.join();
  if (threadHttp_.joinable()) threadHttp_.join();
}

}  // namespace quenlo::demo
