#pragma once
// The two listening servers of the demo services: HTTPS on 127.0.0.1, asking
// every client for a certificate of the demo authority at handshake (services
// decide whether they demand one), and plain HTTP for the product pictures.
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace quenlo::demo {

struct OpcoesServidor {
  std::string pastaPki;  // ca.pem, server.pem, server-key.pem
  int portaHttps = 0;    // 0: a free port
  int portaHttp = 0;
};

class ServidorDemo {
 public:
  // Loads the identity, registers every service and starts listening; throws
  // std::runtime_error with a clear message when a file or a port fails.
  explicit ServidorDemo(const OpcoesServidor& opcoes);
  ~ServidorDemo();
  ServidorDemo(const ServidorDemo&) = delete;
  ServidorDemo& operator=(const ServidorDemo&) = delete;

  int PortaHttps() const { return portaHttps_; }
  int PortaHttp() const { return portaHttp_; }
  // Stops both servers and waits for their threads.
  void Parar();

 private:
  std::unique_ptr<httplib::SSLServer> https_;
  std::unique_ptr<httplib::Server> http_;
  std::thread threadHttps_;
  std::thread threadHttp_;
  int portaHttps_ = 0;
  int portaHttp_ = 0;
};

// True when the request came with a client certificate (already verified
// against the demo authority at handshake). Otherwise answers 403 as the real
// services do and returns false.
bool ExigeCertificadoCliente(const httplib::Request& pedido, httplib::Response& resposta);

}  // namespace quenlo::demo
