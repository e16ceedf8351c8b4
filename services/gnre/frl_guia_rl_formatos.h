#pragma once
// How the printed guide shows the returned guide's fields: amounts,
// documents, dates, the reference period, the payment deadline and the
// digitable line.
#include <string>

#include "platform/text/money.h"
#include "services/gnre/gnre_retorno.h"

namespace quenlo {

// "R$ 1.234,56": currency sign, a blank, thousands grouped, two decimals.
std::string FormatarValorGuia(platform::Money valor);

// Places the characters of `texto` into the digit places ('0') of a mask;
// a backslash makes the next mask character literal and anything after ';'
// is the mask's settings. Places left over get a blank.
std::string AplicarMascara(const std::string& mascara, const std::string& texto);

// The emitter's document by its type: 1 CPF mask, 2 CNPJ mask, 3 without
// leading zeros, 0 chosen by the length (11 CPF, 14 CNPJ, else 3); any other
// type prints the document as it is.
std::string FormatarDocumentoEmitente(int tipoDocEmitente, const std::string& documento);

// "Mensal-07/2024": the period's name followed by "-" month "/" year when
// the month and year are known.
std::string FormatarPeriodoReferencia(const std::string& periodoReferencia,
                                      const std::string& mesAnoReferencia);

// "DDMMYYYY" as "DD/MM/YYYY"; a text that already has "/" is kept.
std::string FormatarDataGuia(const std::string& data);

// The last day of payment, or the due date when the guide names none.
std::string FormatarDataLimitePagamento(const TGNRERetorno& guia);

// Four groups of eleven digits and a check digit, separated by blanks.
std::string FormatarLinhaDigitavel(const std::string& representacaoNumerica);

// The installment as three digits ("001").
std::string FormatarParcela(int parcela);

// The texts of the amount boxes; a box whose amount is not due is empty.
struct ValoresGuia {
  std::string principal;
  std::string atualizacaoMonetaria;
  std::string juros;
  std::string multa;
  std::string total;
};
ValoresGuia FormatarValoresGuia(const TGNRERetorno& guia);

}  // namespace quenlo
