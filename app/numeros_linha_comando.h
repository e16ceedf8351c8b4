#pragma once
// Numbers that arrive as text on the command line.
#include <optional>
#include <string>
#include <string_view>

namespace quenlo {

// The operation code as an integer: optional blanks, an optional sign and
// decimal digits. Raises platform::Exception ("'abc' não é um valor inteiro
// válido") for anything else or a number out of range.
int CodigoOperacao(std::string_view texto);

// A document number (CT-e, MDF-e): a whole number from 0 up, digits only
// after trimming. Empty for anything else, so a negative or fractional
// number never reaches a padded number or a file name.
std::optional<int> NumeroDocumento(std::string_view texto);

// The message shown when NumeroDocumento refuses a text.
std::string MensagemNumeroDocumentoInvalido(std::string_view documento, std::string_view texto);

}  // namespace quenlo
