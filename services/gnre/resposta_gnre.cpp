/*
 * Finds an element by plain text search, not XML parsing. It takes the first occurrence of the
 * name that TagEm confirms as an opening tag, then the next one it confirms as a closing tag, and
 * returns the text between them. TextoRespostaGNRE then entity-decodes that text and converts it
 * to UTF-8.
 */
#include "services/gnre/resposta_gnre.h"

#include "dfe/xml/leitor.h"
#include "platform/text/utf8.h"

namespace quenlo {

namespace {

bool CaractereDeNome(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

bool FimDeNome(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Position just after "<" (or "</") + optional prefix + `nome` at `pos`, where
// `pos` points at `nome`; npos when `nome` there is not a tag name.
bool TagEm(std::string_view texto, std::size_t pos, std::size_t tamanho, bool fechamento) {
  // The name must be followed by a character that ends a tag name, so a search for "guia" skips
  // "<guias>".
  if (pos + tamanho >= texto.size() || !FimDeNome(texto[pos + tamanho])) return false;
  if (pos == 0) return false;
  std::size_t i = pos;
  if (texto[i - 1] == ':') {
    --i;
    while (i > 0 && CaractereDeNome(texto[i - 1])) --i;
    if (i + 1 == pos) return false;  // ":" with no prefix
  }
  if (fechamento) return i >= 2 && texto[i - 1] == '/' && texto[i - 2] == '<';
  return i >= 1 && texto[i - 1] == '<';
}

}  // namespace

std::string ExtrairConteudoElemento(std::string_view texto, std::string_view nome) {
  if (nome.empty()) return {};
  std::size_t p = texto.find(nome);
  while (p != std::string_view::npos && !TagEm(texto, p, nome.size(), false))
    p = texto.find(nome, p + 1);
  if (p == std::string_view::npos) return {};
  const std::size_t gt = texto.find('>', p);
  // A self-closing tag such as "<nome/>" has no content and gives empty.
  if (gt == std::string_view::npos || texto[gt - 1] == '/') return {};
  std::size_t q = texto.find(nome, gt + 1);
  while (q != std::string_view::npos && !TagEm(texto, q, nome.size(), true))
    q = texto.find(nome, q + 1);
  if (q == std::string_view::npos) return {};
  // Steps back from the closing name to its "</", past any prefix: in "<ns1:a>x</ns1:a>" with name
  // "a" this finds 8, and the content is "x".
  std::size_t inicioFecho = texto.rfind("</", q);
  return std::string(texto.substr(gt + 1, inicioFecho - gt - 1));
}

std::string TextoUtf8(std::string_view texto) { return platform::Utf8OrCp1252ToUtf8(texto); }

std::string TextoRespostaGNRE(std::string_view retorno, std::string_view elemento) {
  return TextoUtf8(DecodificarEntidades(ExtrairConteudoElemento(retorno, elemento)));
}

}  // namespace quenlo
