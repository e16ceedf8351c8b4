// quenlo_demo_services: every remote service the operations call, served on
// 127.0.0.1 for the demo and the end-to-end tests. See --help.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tools/demo_services/ajuda.h"
#include "tools/demo_services/servidor_demo.h"

namespace {

using quenlo::demo::OpcoesServidor;

int Porta(const std::string& texto) {
  std::size_t fim = 0;
  int porta = -1;
  try {
    porta = std::stoi(texto, &fim);
  } catch (const std::exception&) {
    fim = 0;
  }
  // The whole text must be a number from 0 to 65535; 0 is accepted and means a free port. "80x"
  // stops with fim 2 ≠ 3 and is rejected, and a stoi exception forces fim to 0, so it is rejected
  // as well.
  if (fim != texto.size() || porta < 0 || porta > 65535)
    throw std::invalid_argument("porta invalida: " + texto);
  return porta;
}

// Written beside and renamed, so a reader never sees half a file.
void EscreverPronto(const std::string& arquivo, const std::string& texto) {
  // The temporary sits in the same directory, so the rename stays within one filesystem.
  const std::string temporario = arquivo + ".tmp";
  {
    std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
    saida << texto;
    // The inner scope closes the stream before the rename; a failed write throws and leaves the
    // target untouched.
    if (!saida.flush()) throw std::runtime_error("nao foi possivel escrever " + temporario);
  }
  std::filesystem::rename(temporario, arquivo);
}

}  // namespace

int main(int argc, char** argv) {
  OpcoesServidor opcoes;
  std::string arquivoPronto;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string argumento = argv[i];
      if (argumento == "--help" || argumento == "-h") {
        std::cout << quenlo::demo::TextoAjuda();
        return 0;
      }
      // Apart from --help, every option takes the following argument as its value, which is why i
      // advances twice.
      if (i + 1 >= argc) throw std::invalid_argument("falta o valor de " + argumento);
      const std::string valor = argv[++i];
      if (argumento == "--pki") opcoes.pastaPki = valor;
      else if (argumento == "--https-port") opcoes.portaHttps = Porta(valor);
      else if (argumento == "--http-port") opcoes.portaHttp = Porta(valor);
      else if (argumento == "--ready-file") arquivoPronto = valor;
      else throw std::invalid_argument("opcao desconhecida: " + argumento);
    }
    if (opcoes.pastaPki.empty()) throw std::invalid_argument("--pki DIR e obrigatorio");
  } catch (const std::exception& e) {
    std::cerr << "quenlo_demo_services: " << e.what() << "\n(--help descreve as opcoes)\n";
    // Exit code 2 marks bad arguments; 1 marks failures while starting or running the servers.
    return 2;
  }

  // Signals are taken by this thread alone, through sigwait below; the
  // servers' threads inherit the mask.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  // The mask must be set before ServidorDemo starts its threads, or they would not inherit it and
  // could receive SIGINT/SIGTERM themselves.
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  // Ignored so that a client closing its connection mid-write does not end the process.
  signal(SIGPIPE, SIG_IGN);

  try {
    quenlo::demo::ServidorDemo servidor(opcoes);
    // Reports the ports actually bound, which differ from the requested ones when 0 was given.
    const std::string pronto = "https=https://127.0.0.1:" + std::to_string(servidor.PortaHttps()) +
                               "\nhttp=http://127.0.0.1:" + std::to_string(servidor.PortaHttp()) + "\n";
    // The ready file is written only after the constructor returns, when both servers are already
    // accepting connections.
    if (!arquivoPronto.empty()) EscreverPronto(arquivoPronto, pronto);
    std::cout << pronto << std::flush;
    int sinal = 0;
    sigwait(&sinais, &sinal);
    // Runs after SIGINT or SIGTERM. The destructor calls Parar again, which is harmless because
    // the threads are no longer joinable.
    servidor.Parar();
  } catch (const std::exception& e) {
    std::cerr << "quenlo_demo_services: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
