#pragma once
// TFiscANeConfigParams: an insurer's extra settings, given as one text of
// "name:value" pieces joined by "|" (the "Params" key of its endpoint section).
#include <string>
#include <utility>
#include <vector>

namespace quenlo {

class TFiscANeConfigParams {
 public:
  // The text the list was last set from.
  const std::string& AsString() const { return FAsString; }
  // A text different from the stored one is stored trimmed, its ":" become
  // "=" and its "|"-separated pieces are appended to the list (the list is
  // not cleared first).
  void SetAsString(const std::string& valor);

  // Whether an entry is named `nome` (trimmed).
  bool TemParametro(const std::string& nome) const;
  // The value of that entry; empty when absent.
  std::string ValorParametro(const std::string& nome) const;
  // Whether the entry's value contains `valor`, both lower-cased.
  bool ParamTemValor(const std::string& nome, const std::string& valor) const;

  // The "name=value" lines in order.
  const std::vector<std::string>& Linhas() const { return FLinhas; }

 private:
  // Index of the first line named `nome`, or -1.
  long Indice(const std::string& nome) const;

  std::vector<std::string> FLinhas;
  std::string FAsString;
};

}  // namespace quenlo
