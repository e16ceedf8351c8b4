#pragma once
// How a GNRE service's reply becomes the text its reader reads: the content
// of one element of the SOAP reply (whatever namespace prefix it carries),
// its character references decoded, taken as UTF-8 or, when it is not valid
// UTF-8, as Windows-1252.
#include <string>
#include <string_view>

#include "dfe/nome_arquivo_seguro.h"  // names from a reply become file names

namespace quenlo {

// The content of the first element `nome` (with or without a namespace
// prefix) of `texto`; empty when there is none.
std::string ExtrairConteudoElemento(std::string_view texto, std::string_view nome);

// Windows-1252 text when it isn't valid UTF-8, converted; else unchanged.
std::string TextoUtf8(std::string_view texto);

// ExtrairConteudoElemento, then entities decoded and TextoUtf8.
std::string TextoRespostaGNRE(std::string_view retorno, std::string_view elemento);

}  // namespace quenlo
