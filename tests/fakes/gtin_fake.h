#pragma once
// A fake of the national GTIN consult service: answers each consult with the
// registered product of the GTIN in the request, or "not found".
#include <map>
#include <string>

#include "tests/fakes/fake_server.h"

namespace quenlo::testing {

inline constexpr const char* kGtinCaminho = "/ws/ccgConsGTIN/ccgConsGTIN.asmx";

struct GtinRegistrado {
  std::string xProd;
  std::string NCM;
  std::string CEST;
  int tpGTIN = 13;
};

// The SOAP 1.2 reply the service gives around a retConsGTIN element (or any
// other result content).
std::string RespostaSoapGtin(const std::string& conteudoResultado);

// A retConsGTIN element: cStat 9490 with the product's fields, or 9494 when
// `produto` is null.
std::string RetConsGtin(const std::string& gtin, const GtinRegistrado* produto);

// Answers every request on kGtinCaminho from the catalogue.
void ScriptGtinConsulta(FakeServer& servidor, std::map<std::string, GtinRegistrado> catalogo);

}  // namespace quenlo::testing
