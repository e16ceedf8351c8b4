#include "dfe/xml/calc_digito.h"

#include <algorithm>

namespace quenlo {

void TFiscCalcDigito::CalculoPadrao() {
  fsMultIni = 2;
  fsMultFim = 9;
  fsMultAtu = 0;
  fsFormulaDigito = frModulo11;
}

void TFiscCalcDigito::Calcular() {
  fsSomaDigitos = 0;
  fsDigitoFinal = 0;
  fsModuloFinal = 0;

  const bool crescente = fsMultIni <= fsMultFim;
  const int menor = std::min(fsMultIni, fsMultFim);
  const int maior = std::max(fsMultIni, fsMultFim);
  int multiplicador = (fsMultAtu >= menor && fsMultAtu <= maior) ? fsMultAtu : fsMultIni;

  for (auto it = fsDocto.rbegin(); it != fsDocto.rend(); ++it) {
    // Letters count by their code ("A" is 17), as the alphanumeric CNPJ needs.
    const int valor = static_cast<unsigned char>(*it) - '0';
    int produto = valor * multiplicador;
    if (fsFormulaDigito == frModulo10 && produto > 9) produto = produto / 10 + produto % 10;
    fsSomaDigitos += produto;

    if (crescente) {
      if (++multiplicador > fsMultFim) multiplicador = fsMultIni;
    } else {
      if (--multiplicador < fsMultFim) multiplicador = fsMultIni;
    }
  }

  // A text with characters below "0" can make the sum negative; the
  // remainder is kept in 0..modulus-1 so the digit stays a single digit.
  const int modulo = fsFormulaDigito == frModulo10 ? 10 : 11;
  fsModuloFinal = ((fsSomaDigitos % modulo) + modulo) % modulo;
  switch (fsFormulaDigito) {
    case frModulo11:
      fsDigitoFinal = fsModuloFinal <= 1 ? 0 : 11 - fsModuloFinal;
      break;
    case frModulo10PIS:
      fsDigitoFinal = 11 - fsModuloFinal;
      if (fsDigitoFinal > 9) fsDigitoFinal = 0;
      break;
    case frModulo10:
      fsDigitoFinal = 10 - fsModuloFinal;
      if (fsDigitoFinal > 9) fsDigitoFinal = 0;
      break;
  }
}

}  // namespace quenlo
