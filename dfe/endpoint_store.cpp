/*
 * Parses the endpoint text line by line into an ordered list of sections, each holding its entries
 * in file order, and answers every lookup by a linear, case-insensitive search.
 */
#include "dfe/endpoint_store.h"

#include "platform/text/ascii.h"

namespace quenlo {
using platform::EqualsIgnoreCase;
using platform::Trim;

void TEndpointStore::Limpar() { secoes_.clear(); }

void TEndpointStore::Carregar(std::string_view texto) {
  secoes_.clear();
  Secao* atual = nullptr;
  std::size_t pos = 0;
  // The <= bound lets a last line without a newline be read; a trailing newline only adds one
  // empty pass, which is skipped.
  while (pos <= texto.size()) {
    std::size_t fim = texto.find('\n', pos);
    if (fim == std::string_view::npos) fim = texto.size();
    const std::string linha = Trim(texto.substr(pos, fim - pos));
    pos = fim + 1;
    // Trim runs before the ';' test, so an indented comment line is also skipped.
    if (linha.empty() || linha[0] == ';') continue;
    if (linha.front() == '[' && linha.back() == ']') {
      const std::string nome = Trim(std::string_view(linha).substr(1, linha.size() - 2));
      // Reopening a known section makes the entries that follow append to it.
      atual = nullptr;
      for (Secao& s : secoes_)
        if (EqualsIgnoreCase(s.nome, nome)) atual = &s;
      if (!atual) atual = &secoes_.emplace_back(Secao{nome, {}});
      continue;
    }
    const std::size_t igual = linha.find('=');
    // Lines before any section header, or without '=', are dropped.
    if (!atual || igual == std::string::npos) continue;
    // The split is at the first '=', so "url = a=b" gives key "url" and value "a=b".
    std::string chave = Trim(std::string_view(linha).substr(0, igual));
    if (chave.empty()) continue;
    bool repetida = false;
    for (const Entrada& e : atual->entradas)
      if (EqualsIgnoreCase(e.chave, chave)) repetida = true;
    if (!repetida)
      atual->entradas.push_back({std::move(chave), Trim(std::string_view(linha).substr(igual + 1))});
  }
}

const TEndpointStore::Secao* TEndpointStore::Buscar(std::string_view secao) const {
  for (const Secao& s : secoes_)
    if (EqualsIgnoreCase(s.nome, secao)) return &s;
  return nullptr;
}

bool TEndpointStore::SecaoExiste(std::string_view secao) const { return Buscar(secao) != nullptr; }

std::string TEndpointStore::LerTexto(std::string_view secao, std::string_view chave,
                                     std::string_view padrao) const {
  if (const Secao* s = Buscar(secao))
    for (const Entrada& e : s->entradas)
      if (EqualsIgnoreCase(e.chave, chave)) return e.valor;
  return std::string(padrao);
}

std::vector<std::string> TEndpointStore::Chaves(std::string_view secao) const {
  std::vector<std::string> chaves;
  if (const Secao* s = Buscar(secao))
    for (const Entrada& e : s->entradas) chaves.push_back(e.chave);
  return chaves;
}

}  // namespace quenlo
