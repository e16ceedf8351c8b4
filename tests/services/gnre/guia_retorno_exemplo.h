/*
 * Returns by value a TGNRERetorno whose printed fields all hold fixed data; each call gives a new
 * object that a test may change freely. Dates are ddmmyyyy strings and the reference month is
 * mmyyyy. The total of 1239.56 is the 1234.56 principal plus 5 of JurosFCP plus 0 of Juros. The
 * numeric representation and barcode are fixed strings that nothing here computes.
 */
#pragma once
// A returned guide with every printed field filled, for the print tests.
#include "services/gnre/gnre_retorno.h"

namespace quenlo::testing {

inline TGNRERetorno GuiaRetornoExemplo() {
  TGNRERetorno g;
  g.UFFavorecida = "BA";
  g.CodReceita = 100102;
  g.TipoDocEmitente = 2;
  g.DocEmitente = "11222333000181";
  g.RazaoSocialEmitente = "TRANSPORTES EXEMPLO LTDA";
  g.EnderecoEmitente = "RUA DAS FLORES 100";
  g.MunicipioEmitenteNome = "Recife";
  g.UFEmitente = "PE";
  g.CEPEmitente = "50000000";
  g.TelefoneEmitente = "8133334444";
  g.DocDestinatario = "12345678909";
  g.MunicipioDestinatarioNome = "Olinda";
  g.Produto = "Outros";
  g.NumDocOrigem = "4711";
  g.Convenio = "ICMS 110/07";
  // The CRLF inside gives two lines of complementary information.
  g.InfoComplementares = "Primeira observação\r\nSegunda observação";
  g.DataVencimento = "20082024";
  g.DataLimitePagamento = "31082024";
  g.PeriodoReferencia = "0";
  g.MesAnoReferencia = "072024";
  g.Parcela = 1;
  g.ValorPrincipal = platform::Money::FromDouble(1234.56);
  g.Juros = platform::Money::FromDouble(0);
  g.JurosFCP = platform::Money::FromDouble(5);
  g.valorGNRE = platform::Money::FromDouble(1239.56);
  g.RepresentacaoNumerica = "858900000015038034920240711000000000000000123456";
  g.CodigoBarras = "85890000001503803492024071100000000000000012";
  g.NumeroControle = "1234567890123456";
  g.IdentificadorGuia = "0012345";
  return g;
}

}  // namespace quenlo::testing
