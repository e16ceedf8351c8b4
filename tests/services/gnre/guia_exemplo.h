/*
 * Fills a TGNRE record with one fixed set of values; the INI tests compare their expected text
 * against it, so changing a value here changes that text.
 */
#pragma once
// A complete guide that the published schemas accept: CNPJ emitter, CPF
// recipient, reference period, one extra field and the FECP amounts.
#include "platform/text/datetime.h"
#include "platform/text/money.h"
#include "services/gnre/gnre.h"

namespace quenlo::testing {

// Wraps Money::FromDouble so the sample amounts read as plain reais.
inline platform::Money Reais(double valor) { return platform::Money::FromDouble(valor); }

inline void PreencherGuiaExemplo(TGNRE& g) {
  g.c01_UfFavorecida = "PE";
  g.c02_receita = 100099;
  g.c27_tipoIdentificacaoEmitente = 1;
  g.c03_idContribuinteEmitente = "11222333000181";
  g.c28_tipoDocOrigem = 10;
  g.c04_docOrigem = "12345";
  g.c06_valorPrincipal = Reais(100);
  g.c10_valorTotal = Reais(150.5);
  g.c14_dataVencimento = platform::DateTime::Encode(2026, 3, 15);
  g.c16_razaoSocialEmitente = "EMPRESA TESTE LTDA";
  g.c17_inscricaoEstadualEmitente = "032141840";
  g.c18_enderecoEmitente = "RUA A, 10";
  g.c19_municipioEmitente = "11606";
  g.c20_ufEnderecoEmitente = "PE";
  g.c21_cepEmitente = "50000000";
  g.c22_telefoneEmitente = "8133334444";
  g.c34_tipoIdentificacaoDestinatario = 2;
  g.c35_idContribuinteDestinatario = "52998224725";
  g.c37_razaoSocialDestinatario = "JOAO DA SILVA";
  g.c38_municipioDestinatario = "04106";
  g.c33_dataPagamento = platform::DateTime::Encode(2026, 3, 10);
  // The fields are period, month, year and parcel, in that order, as the generated INI shows:
  // referenciaPeriodo=0, referenciaMes=03, referenciaAno=2026, referenciaParcela=1.
  g.referencia = {0, "03", 2026, 1};
  // Becomes section [CampoExtra1] with codigo=17, tipo=T and valor=NF 123.
  g.camposExtras.Add()->CampoExtra() = {17, "T", "NF 123"};
  g.c42_identificadorGuia = "123";
  g.ValorFECP = Reais(10);
  // Fractional amounts are written with a comma, so 1.5 appears as MultaICMS=1,5.
  g.MultaICMS = Reais(1.5);
}

}  // namespace quenlo::testing
