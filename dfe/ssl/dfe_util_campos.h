#pragma once
// Field tests of fiscal documents that the writers' callers may use: each
// takes the field as text, ignores everything but digits unless said
// otherwise, and answers true or false without raising.
#include <string_view>

namespace quenlo {

// 12 digits "YYNNNNNNNSSS": the year within one of `anoAtual` and the last
// three digits 001 to 999. Empty or all zeros is accepted (not informed).
bool ValidarNumeroProtocoloReferencia(std::string_view numero, int anoAtual);

// 9 or 11 digits "YY...D": the year not after `anoAtual` and the last digit
// the modulus-11 check digit of the others.
bool ValidarNumeroComAnoEDigito(std::string_view numero, int anoAtual);

// 20 digits whose last two are modulus-11 check digits: the 19th over the
// first 18, the 20th over the first 19.
bool ValidarNumeroDoisDigitos(std::string_view numero);

// More than 8 digits whose 9th is the modulus-11 check digit of the first 8.
bool ValidarNumeroNoveDigitos(std::string_view numero);

// Two letters followed by four digits (the text itself, upper-cased).
bool ValidarDuasLetrasQuatroDigitos(std::string_view texto);

// An item of the municipal service list, "NN.NN" or "NNNN".
bool ValidarItemListaServico(std::string_view item);

// A 4-digit country code whose last digit is the modulus-11 check digit of
// the first three with weights 4, 3, 2.
bool ValidarCodigoPais(std::string_view codigo);

// A 7-digit IBGE municipality code: a valid state, then the check digit with
// weights 1, 2, 1, 2, 1, 2 (products above 9 add their digits), or one of the
// codes created before the rule, or 9999999 (abroad).
bool ValidarCodigoMunicipio(std::string_view codigo);

// One of the 27 states or "EX" (the text itself, upper-cased and trimmed).
bool ValidarUF(std::string_view uf);

// Emission types allowed by a layout version: "1" below version 4, "1" or
// "2" from version 4.
bool ValidarTipoEmissao(std::string_view tipo, double versaoLayout);

// True when the text holds one digit or more and nothing else.
bool SomenteNumeros(std::string_view texto);

// One-call wrappers of the document validator: CNPJ when more than 11
// letters and digits, else CPF; state registration for a state; GTIN; GTIN prefix.
bool ValidarCNPJouCPF(std::string_view documento);
bool ValidarIE(std::string_view ie, std::string_view uf);
bool ValidarGTIN(std::string_view codigo);
bool ValidarPrefixoGTIN(std::string_view codigo);

}  // namespace quenlo
