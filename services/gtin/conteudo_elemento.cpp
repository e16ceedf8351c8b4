/*
 * Finds an element's content by scanning tags as plain text instead of parsing the document. Every
 * '<' starts a candidate tag whose local name NomeLocal cuts out. ConteudoDoElemento counts the
 * nesting depth of tags with that name, so the first opening tag is paired with its own closing
 * tag and not with an inner one.
 */
#include "services/gtin/conteudo_elemento.h"

#include "platform/text/ascii.h"

namespace quenlo {
namespace {

bool FimDeNome(char c) {
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The local name of the tag whose name starts at `inicio` ("ns:Nome" gives
// "Nome") and the position just past the name.
std::string_view NomeLocal(std::string_view xml, std::size_t inicio, std::size_t& fim) {
  fim = inicio;
  while (fim < xml.size() && !FimDeNome(xml[fim])) ++fim;
  std::string_view nome = xml.substr(inicio, fim - inicio);
  const std::size_t doisPontos = nome.rfind(':');
  // Only the text after the last colon counts, so "a:b:Nome" gives "Nome".
  return doisPontos == std::string_view::npos ? nome : nome.substr(doisPontos + 1);
}

}  // namespace

std::string ConteudoDoElemento(std::string_view xml, std::string_view nomeLocal) {
  std::size_t conteudoInicio = std::string_view::npos;
  int profundidade = 0;
  // Example: in "<a:X><X>1</X></a:X>" the depth goes 1, 2, 1, 0, and the result is "<X>1</X>".
  for (std::size_t p = xml.find('<'); p != std::string_view::npos; p = xml.find('<', p + 1)) {
    const bool fechamento = p + 1 < xml.size() && xml[p + 1] == '/';
    std::size_t fimNome = 0;
    const std::string_view nome = NomeLocal(xml, p + (fechamento ? 2 : 1), fimNome);
    if (!platform::EqualsIgnoreCase(nome, nomeLocal)) continue;
    const std::size_t fimTag = xml.find('>', fimNome);
    // A matching tag with no '>' after it ends the search with an empty result.
    if (fimTag == std::string_view::npos) return {};
    if (fechamento) {
      // A closing tag seen before any opening one is skipped.
      if (conteudoInicio == std::string_view::npos) continue;
      if (--profundidade == 0) return std::string(xml.substr(conteudoInicio, p - conteudoInicio));
    } else if (xml[fimTag - 1] == '/') {
      // A self-closing tag ends the search only as the first match; inside an open element it
      // leaves the depth unchanged.
      if (conteudoInicio == std::string_view::npos) return {};  // <Nome/>
    } else {
      if (conteudoInicio == std::string_view::npos) conteudoInicio = fimTag + 1;
      ++profundidade;
    }
  }
  return {};
}

}  // namespace quenlo
