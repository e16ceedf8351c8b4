#pragma once
// The parsed endpoint list of a fiscal component: an INI text held in
// memory. Lines are trimmed; empty lines and lines starting with ';' are
// skipped; "[name]" opens a section; other lines are key=value with the
// blanks around key and value ignored. Section and key names compare without
// regard to case. A key given twice keeps its first value; a section given
// twice is one section.
#include <string>
#include <string_view>
#include <vector>

namespace quenlo {

class TEndpointStore {
 public:
  // Replaces the whole content with the parsed text.
  void Carregar(std::string_view texto);
  void Limpar();

  bool SecaoExiste(std::string_view secao) const;
  // The value, or `padrao` when the section or the key is missing.
  std::string LerTexto(std::string_view secao, std::string_view chave,
                       std::string_view padrao = {}) const;
  // The section's keys in file order (empty when the section is missing).
  std::vector<std::string> Chaves(std::string_view secao) const;

 private:
  struct Entrada {
    std::string chave;
    std::string valor;
  };
  struct Secao {
    std::string nome;
    std::vector<Entrada> entradas;
  };
  const Secao* Buscar(std::string_view secao) const;

  std::vector<Secao> secoes_;
};

}  // namespace quenlo
