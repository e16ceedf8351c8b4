/*
 * Single-call helpers over TFiscValidador: each builds a new validator, sets the kind, the
 * document and the complement, and reports the result as text. An empty string means valid;
 * otherwise MsgErro is returned. DigitoModulo11 uses TFiscCalcDigito in the same way: configure,
 * then Calcular, then read DigitoFinal.
 */
#include "dfe/xml/validador_rotinas.h"

#include "dfe/xml/calc_digito.h"
#include "dfe/xml/validador.h"
#include "dfe/xml/validador_texto.h"

namespace quenlo {

std::string VerificarDocumento(TFiscValTipoDocto tipo, std::string_view documento,
                               std::string_view complemento) {
  TFiscValidador validador;
  // Failures are read from MsgErro rather than raised, and PermiteVazio is off for every kind.
  validador.SetRaiseExcept(false);
  validador.SetPermiteVazio(false);
  validador.SetTipoDocto(tipo);
  validador.SetDocumento(std::string(documento));
  validador.SetComplemento(std::string(complemento));
  return validador.Validar() ? std::string() : validador.MsgErro();
}

std::string VerificarCPF(std::string_view documento) {
  return VerificarDocumento(docCPF, documento);
}

std::string VerificarCNPJ(std::string_view documento) {
  return VerificarDocumento(docCNPJ, documento);
}

std::string VerificarCNPJCPF(std::string_view documento) {
  // Letters count too: an alphanumeric CNPJ may hold fewer than 12 digits.
  if (platform::OnlyLettersAndDigits(documento).size() > 11) return VerificarCNPJ(documento);
  return VerificarCPF(documento);
}

std::string VerificarInscricaoEstadual(std::string_view ie, std::string_view uf) {
  return VerificarDocumento(docInscEst, ie, uf);
}

std::string VerificarGTIN(std::string_view codigo) {
  return VerificarDocumento(docGTIN, codigo);
}

std::string VerificarPrefixoGTIN(std::string_view codigo) {
  return VerificarDocumento(docPrefixoGTIN, codigo);
}

std::string DigitoModulo11(std::string_view documento, int multiplicadorInicial,
                           int multiplicadorFinal) {
  TFiscCalcDigito modulo;
  modulo.SetMultiplicadorInicial(multiplicadorInicial);
  modulo.SetMultiplicadorFinal(multiplicadorFinal);
  modulo.SetFormulaDigito(frModulo11);
  modulo.SetDocumento(std::string(documento));
  // DigitoFinal is read only after Calcular has run on the configured multipliers and document.
  modulo.Calcular();
  return std::to_string(modulo.DigitoFinal());
}

}  // namespace quenlo
