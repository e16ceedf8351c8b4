/*
 * Provides XML helpers built on plain string scanning, with no parser or tree. AchaInicio finds a
 * start tag by its local name, ignoring any prefix, and Limites finds where that element's content
 * and end tag lie. ConteudoElemento and Elementos are built on these two. Atributo reads one
 * attribute from an element's start tag. EscaparXml and TextoXml convert text into and out of XML
 * form.
 */
#include "tools/demo_services/texto_xml.h"

namespace quenlo::demo {
namespace {

// These characters end a tag name: '>', '/' or whitespace.
bool FimDeNome(char c) { return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Position of the next start tag `<nome` or `<prefix:nome` at or after `de`.
std::size_t AchaInicio(std::string_view xml, std::string_view nome, std::size_t de) {
  for (std::size_t p = xml.find('<', de); p != std::string_view::npos; p = xml.find('<', p + 1)) {
    std::size_t n = p + 1;
    // Skips end tags, declarations, comments and CDATA openings, since none of them start an
    // element.
    if (n < xml.size() && (xml[n] == '/' || xml[n] == '?' || xml[n] == '!')) continue;
    std::size_t fimNome = n;
    while (fimNome < xml.size() && !FimDeNome(xml[fimNome])) ++fimNome;
    std::string_view qualificado = xml.substr(n, fimNome - n);
    const auto doisPontos = qualificado.find(':');
    // The prefix is dropped and the whole remaining name is compared, so "<soap:Body" matches
    // "Body" but "<BodyX" does not.
    if (doisPontos != std::string_view::npos) qualificado.remove_prefix(doisPontos + 1);
    if (qualificado == nome) return p;
  }
  return std::string_view::npos;
}

// Where the element starting at `inicio` ends (one past its end tag), and
// where its content begins and ends; false when it is not closed.
bool Limites(std::string_view xml, std::string_view nome, std::size_t inicio, std::size_t& abre,
             std::size_t& fecha, std::size_t& fim) {
  const auto fimTag = xml.find('>', inicio);
  if (fimTag == std::string_view::npos) return false;
  abre = fimTag + 1;
  // A self-closing tag has empty content, and the element ends right after the tag.
  if (xml[fimTag - 1] == '/') {  // <nome/>
    fecha = abre;
    fim = abre;
    return true;
  }
  // Nested elements of the same name are not expected in these messages.
  for (std::size_t p = xml.find("</", abre); p != std::string_view::npos; p = xml.find("</", p + 2)) {
    std::size_t n = p + 2;
    std::size_t fimNome = n;
    while (fimNome < xml.size() && !FimDeNome(xml[fimNome])) ++fimNome;
    std::string_view qualificado = xml.substr(n, fimNome - n);
    const auto doisPontos = qualificado.find(':');
    if (doisPontos != std::string_view::npos) qualificado.remove_prefix(doisPontos + 1);
    if (qualificado == nome) {
      fecha = p;
      const auto gt = xml.find('>', p);
      if (gt == std::string_view::npos) return false;
      fim = gt + 1;
      return true;
    }
  }
  return false;
}

}  // namespace

// Returns the inner text between the tags. Absent, unclosed and empty elements all give "", so
// callers cannot tell them apart.
std::string ConteudoElemento(std::string_view xml, std::string_view nome, std::size_t inicio) {
  const auto p = AchaInicio(xml, nome, inicio);
  std::size_t abre = 0, fecha = 0, fim = 0;
  if (p == std::string_view::npos || !Limites(xml, nome, p, abre, fecha, fim)) return {};
  return std::string(xml.substr(abre, fecha - abre));
}

// Each entry is the whole element, tags included, and the search resumes after its end tag, so
// sibling elements come back in document order.
std::vector<std::string> Elementos(std::string_view xml, std::string_view nome) {
  std::vector<std::string> lista;
  std::size_t de = 0;
  for (;;) {
    const auto p = AchaInicio(xml, nome, de);
    std::size_t abre = 0, fecha = 0, fim = 0;
    if (p == std::string_view::npos || !Limites(xml, nome, p, abre, fecha, fim)) break;
    lista.emplace_back(xml.substr(p, fim - p));
    de = fim;
  }
  return lista;
}

std::string Atributo(std::string_view elemento, std::string_view nome) {
  const auto fimTag = elemento.find('>');
  const std::string_view tag = elemento.substr(0, fimTag);
  for (std::size_t p = tag.find(nome); p != std::string_view::npos; p = tag.find(nome, p + 1)) {
    // The name must follow a space or tab, so searching for "id" skips "xid=" in the tag.
    if (p == 0 || (tag[p - 1] != ' ' && tag[p - 1] != '\t')) continue;
    std::size_t q = p + nome.size();
    // The '=' must follow the name directly, and a quote must follow the '='; spaces around '='
    // are not accepted.
    if (q >= tag.size() || tag[q] != '=') continue;
    ++q;
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
    const char aspas = tag[q];
    const auto fim = tag.find(aspas, q + 1);
    // A quote that is never closed gives "".
    if (fim == std::string_view::npos) return {};
    return std::string(tag.substr(q + 1, fim - q - 1));
  }
  return {};
}

// Replaces &, <, > and " with entities and copies every other character unchanged.
std::string EscaparXml(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&': saida += "&amp;"; break;
      case '<': saida += "&lt;"; break;
      case '>': saida += "&gt;"; break;
      case '"': saida += "&quot;"; break;
      default: saida += c;
    }
  }
  return saida;
}

std::string TextoXml(std::string_view conteudo) {
  constexpr std::string_view kAbreCdata = "<![CDATA[";
  const auto cdata = conteudo.find(kAbreCdata);
  // Only the first CDATA section's content is returned, and text outside it is dropped; a section
  // that is never closed runs to the end.
  if (cdata != std::string_view::npos) {
    const auto fim = conteudo.find("]]>", cdata);
    return std::string(conteudo.substr(cdata + kAbreCdata.size(),
                                       fim == std::string_view::npos ? std::string_view::npos
                                                                     : fim - cdata - kAbreCdata.size()));
  }
  // Decoding is a single left-to-right pass that jumps past each entity, so "&amp;lt;" becomes
  // "&lt;" and not "<".
  static constexpr std::pair<std::string_view, char> kEntidades[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
  std::string saida;
  for (std::size_t i = 0; i < conteudo.size();) {
    bool trocou = false;
    if (conteudo[i] == '&')
      for (const auto& [entidade, c] : kEntidades)
        if (conteudo.substr(i, entidade.size()) == entidade) {
          saida += c;
          i += entidade.size();
          trocou = true;
          break;
        }
    // An unknown entity or a lone '&' is copied unchanged.
    if (!trocou) saida += conteudo[i++];
  }
  return saida;
}

}  // namespace quenlo::demo
