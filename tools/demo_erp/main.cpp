// Makes the demo installation (see demo_erp_tree.h).
//
//   quenlo_demo_erp pki FOLDER
//       the certificates only, in FOLDER/pki (the demo services need them first)
//   quenlo_demo_erp tree FOLDER --https-base URL --http-base URL [--seguradora ATM|ELT|PORTO]
//       the whole tree, pointed at the demo services
//   quenlo_demo_erp seguradora FOLDER ATM|ELT|PORTO
//       the company's insurer row only, as the ERP rewrites it
//
// Prints NAME=value lines: company=<argument 1 of quenlo>, and the
// environment the program needs (QUENLO_DRIVE, QUENLO_PROGRAM_DIR, QUENLO_CERTSTORE).
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "tools/demo_erp/demo_erp_tree.h"

namespace {

using namespace quenlo::demo;

int Uso(const char* programa) {
  std::fprintf(stderr,
               "usage: %s pki FOLDER\n"
               "       %s tree FOLDER --https-base URL --http-base URL [--seguradora ATM|ELT|PORTO]\n"
               "       %s seguradora FOLDER ATM|ELT|PORTO\n",
               programa, programa, programa);
  return 2;
}

SeguradoraDemo Seguradora(std::string_view nome) {
  if (nome == "ATM") return SeguradoraDemo::ATM;
  if (nome == "ELT") return SeguradoraDemo::ELT;
  if (nome == "PORTO") return SeguradoraDemo::PortoSeguro;
  throw quenlo::platform::Exception("seguradora desconhecida: " + std::string(nome) + " (ATM, ELT ou PORTO)");
}

void ImprimeArvore(const ArvoreErp& arvore) {
  std::printf("company=%s\n", arvore.empresa.c_str());
  for (const auto& [nome, valor] : VariaveisAmbiente(arvore)) std::printf("%s=%s\n", nome.c_str(), valor.c_str());
  std::printf("pki=%s\n", arvore.pki.pasta.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Uso(argv[0]);
  const std::string_view comando = argv[1];
  const std::string pasta = argv[2];
  try {
    if (comando == "pki" && argc == 3) {
      std::printf("pki=%s\n", CriaPkiArvoreDemo(pasta).pasta.c_str());
      return 0;
    }
    if (comando == "seguradora" && argc == 4) {
      TrocaSeguradoraDemo(LayoutArvoreDemo(pasta), Seguradora(argv[3]));
      return 0;
    }
    if (comando != "tree") return Uso(argv[0]);
    OpcoesArvoreDemo opcoes;
    opcoes.pasta = pasta;
    for (int i = 3; i + 1 < argc; i += 2) {
      const std::string_view opcao = argv[i];
      if (opcao == "--https-base")
        opcoes.baseHttps = argv[i + 1];
      else if (opcao == "--http-base")
        opcoes.baseHttp = argv[i + 1];
      else if (opcao == "--seguradora")
        opcoes.seguradora = Seguradora(argv[i + 1]);
      else if (opcao == "--schemas")
        opcoes.pastaSchemas = argv[i + 1];
      else
        return Uso(argv[0]);
    }
    if ((argc - 3) % 2 != 0 || opcoes.baseHttps.empty() || opcoes.baseHttp.empty()) return Uso(argv[0]);
    ImprimeArvore(CriaArvoreErpDemo(opcoes));
    return 0;
  } catch (const std::exception& falha) {
    std::fprintf(stderr, "%s\n", falha.what());
    return 1;
  }
}
