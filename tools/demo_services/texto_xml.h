#pragma once
// Small text helpers for reading the requests the program sends: they are
// built by our own writers, so a search for the element's tags is enough and
// a damaged request simply yields empty texts.
#include <string>
#include <string_view>
#include <vector>

namespace quenlo::demo {

// Content of the first element named `nome` (any namespace prefix, any
// attributes) at or after `inicio`; empty when absent.
std::string ConteudoElemento(std::string_view xml, std::string_view nome, std::size_t inicio = 0);

// Every element named `nome` (start tag to end tag, whole), in order.
std::vector<std::string> Elementos(std::string_view xml, std::string_view nome);

// The value of attribute `nome` in the first start tag of `elemento`; empty when absent.
std::string Atributo(std::string_view elemento, std::string_view nome);

// The text with &, <, >, " escaped for an XML element or attribute.
std::string EscaparXml(std::string_view texto);

// A CDATA section's content when the text is one, else the text with the five
// predefined entities decoded.
std::string TextoXml(std::string_view conteudo);

}  // namespace quenlo::demo
