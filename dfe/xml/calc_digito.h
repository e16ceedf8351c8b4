#pragma once
// Weighted-sum check-digit arithmetic shared by most document kinds: each
// character, from the last to the first, is multiplied by a cycling weight.
#include <string>

namespace quenlo {

enum TFiscCalcDigFormula { frModulo11, frModulo10PIS, frModulo10 };

class TFiscCalcDigito {
 public:
  TFiscCalcDigito() = default;

  // Multipliers 2 to 9, no current multiplier, modulus 11.
  void CalculoPadrao();
  // Fills SomaDigitos, ModuloFinal and DigitoFinal for Documento.
  void Calcular();

  int MultiplicadorInicial() const { return fsMultIni; }
  void SetMultiplicadorInicial(int value) { fsMultIni = value; }
  int MultiplicadorFinal() const { return fsMultFim; }
  void SetMultiplicadorFinal(int value) { fsMultFim = value; }
  // The weight of the last character when it lies within the multipliers.
  int MultiplicadorAtual() const { return fsMultAtu; }
  void SetMultiplicadorAtual(int value) { fsMultAtu = value; }
  TFiscCalcDigFormula FormulaDigito() const { return fsFormulaDigito; }
  void SetFormulaDigito(TFiscCalcDigFormula value) { fsFormulaDigito = value; }
  const std::string& Documento() const { return fsDocto; }
  void SetDocumento(std::string value) { fsDocto = std::move(value); }

  int DigitoFinal() const { return fsDigitoFinal; }
  int SomaDigitos() const { return fsSomaDigitos; }
  int ModuloFinal() const { return fsModuloFinal; }

 private:
  int fsMultIni = 2;
  int fsMultFim = 9;
  int fsMultAtu = 0;
  TFiscCalcDigFormula fsFormulaDigito = frModulo11;
  std::string fsDocto;
  int fsDigitoFinal = 0;
  int fsSomaDigitos = 0;
  int fsModuloFinal = 0;
};

}  // namespace quenlo
