// fuzz-link: dfe
// Any text, of any kind and state, is checked and formatted without reading
// past its end or failing; only an unknown kind may raise.
#include <cstdint>
#include <string>

#include "dfe/xml/validador.h"
#include "dfe/xml/validador_rotinas.h"

namespace {
const char* const kUFs[] = {"SP", "BA", "MT", "AP", "GO", "MG", "PE", "RN", "RO",
                            "TO", "AC", "EX", "",   "sp", "XX", "SE", "RR", "PR"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  using namespace quenlo;
  const auto tipo = static_cast<TFiscValTipoDocto>(data[0] % 17);
  const std::string uf = kUFs[data[1] % std::size(kUFs)];
  const std::string texto(reinterpret_cast<const char*>(data + 2), size - 2);

  TFiscValidador v;
  v.SetTipoDocto(tipo);
  v.SetComplemento(uf);
  v.SetAjustarTamanho((data[1] & 0x80) != 0);
  v.SetExibeDigitoCorreto((data[1] & 0x40) != 0);
  v.SetDocumento(texto);
  v.Validar();
  v.Formatar();

  VerificarCNPJCPF(texto);
  DigitoModulo11(texto, data[1] % 12, data[0] % 12);
  for (auto* mascara : {MascararCPF, MascararCNPJ, MascararCAEPF, MascararCNPJCPF, MascararPlaca,
                        MascararCheque, MascararPIS, MascararCEP, MascararSUFRAMA, DigitoGTIN})
    mascara(texto);
  MascararInscricaoEstadual(texto, uf);
  AplicarMascara(texto, texto);
  return 0;
}
