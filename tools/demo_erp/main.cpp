// Creates the demo ERP tree in the folder given as the only argument and
// prints the company folder to pass to quenlo.
#include <cstdio>
#include <exception>

#include "tools/demo_erp/demo_erp_tree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder for the ERP root>\n", argv[0]);
    return 2;
  }
  try {
    const quenlo::demo::ArvoreErp arvore = quenlo::demo::CriaArvoreErpDemo(argv[1]);
    std::printf("%s\n", arvore.empresa.c_str());
    return 0;
  } catch (const std::exception& falha) {
    std::fprintf(stderr, "%s\n", falha.what());
    return 1;
  }
}
