#pragma once
// One-call document checks and display masks. Each check creates a validator,
// runs it once and gives the empty text when the document is valid, else the
// validator's message. The masks work on the text alone.
#include <string>
#include <string_view>

#include "dfe/xml/validador_tipo.h"

namespace quenlo {

std::string VerificarDocumento(TFiscValTipoDocto tipo, std::string_view documento,
                               std::string_view complemento = {});
std::string VerificarCPF(std::string_view documento);
std::string VerificarCNPJ(std::string_view documento);
// CNPJ when the document holds more than 11 digits, else CPF.
std::string VerificarCNPJCPF(std::string_view documento);
std::string VerificarInscricaoEstadual(std::string_view ie, std::string_view uf);
std::string VerificarGTIN(std::string_view codigo);
std::string VerificarPrefixoGTIN(std::string_view codigo);

// The modulus-11 check digit of a digit text with the given multipliers.
std::string DigitoModulo11(std::string_view documento, int multiplicadorInicial = 2,
                           int multiplicadorFinal = 9);

std::string MascararCPF(std::string_view texto);
std::string MascararCNPJ(std::string_view texto);
std::string MascararCAEPF(std::string_view texto);
std::string MascararCNPJCPF(std::string_view texto);
std::string MascararPlaca(std::string_view texto);
std::string MascararCheque(std::string_view texto);
std::string MascararPIS(std::string_view texto);
std::string MascararCEP(std::string_view texto);
std::string MascararSUFRAMA(std::string_view texto);
std::string MascaraInscricaoEstadual(std::string_view ie, std::string_view uf);
std::string MascararInscricaoEstadual(std::string_view ie, std::string_view uf);
// Fills the "*" of the mask with the trimmed text's characters from the right;
// missing characters become "0" and surplus ones on the left are dropped.
std::string AplicarMascara(std::string_view texto, std::string_view mascara);
// The GTIN check digit of a code given without it.
std::string DigitoGTIN(std::string_view corpo);

}  // namespace quenlo
