/*
 * Turns the fields of a returned guide into the texts the printed guide shows: amounts as
 * Brazilian currency, the emitter's document, dates, the reference period, the installment, the
 * digitable line and the amount boxes. AplicarMascara is the one masking routine behind the CPF,
 * CNPJ and digitable-line formats. FormatarValoresGuia builds every amount box through
 * FormatarValorGuia and works out a total when the guide carries none. All functions keep no state
 * between calls.
 */
#include "services/gnre/frl_guia_rl_formatos.h"

#include <cstdio>

#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo {
namespace {

// In every mask a '0' takes the next input character and a backslash makes the following character
// literal, so "12345678901" becomes "123.456.789-01".
constexpr const char* kMascaraCPF = "000\\.000\\.000\\-00;0";
// Fourteen digit places, so "12345678000190" becomes "12.345.678/0001-90".
constexpr const char* kMascaraCNPJ = "00\\.000\\.000\\/0000\\-00;0";
// Forty-eight digit places: four groups of eleven digits, each followed by one digit, with blanks
// as literal separators.
constexpr const char* kMascaraLinhaDigitavel =
    "00000000000 0 00000000000 0 00000000000 0 00000000000 0;0";

// Strips one leading zero at a time and re-trims after each, so zeros split by blanks also go: "
// 00 123 " becomes "0 123", then "123". A document made only of zeros ends empty.
std::string SemZerosAEsquerda(const std::string& documento) {
  std::string texto = platform::Trim(documento);
  while (!texto.empty() && texto.front() == '0') texto = platform::Trim(texto.substr(1));
  return texto;
}

}  // namespace

std::string FormatarValorGuia(platform::Money valor) {
  const double reais = valor.ToDouble();
  // The minus sign goes before the currency sign ("-R$ 5,00"), and the digits are formatted from
  // the absolute value.
  if (reais < 0) return "-R$ " + platform::FormatBrazilian(-reais, 2);
  return "R$ " + platform::FormatBrazilian(reais, 2);
}

std::string AplicarMascara(const std::string& mascara, const std::string& texto) {
  // Without a ';', find returns npos and the whole mask is the format.
  const std::string formato = mascara.substr(0, mascara.find(';'));
  std::string resultado;
  std::size_t proximo = 0;
  for (std::size_t i = 0; i < formato.size(); ++i) {
    const char c = formato[i];
    if (c == '\\' && i + 1 < formato.size()) {
      resultado += formato[++i];
    } else if (c == '0') {
      // Input characters are taken in order without checking that they are digits. Extra input is
      // dropped, and missing input leaves blanks: "123" under the CPF mask gives "123.   .   -  ".
      resultado += proximo < texto.size() ? texto[proximo++] : ' ';
    } else {
      // This branch also covers a backslash in the last position, which is copied as is.
      resultado += c;
    }
  }
  return resultado;
}

std::string FormatarDocumentoEmitente(int tipoDocEmitente, const std::string& documento) {
  int tipo = tipoDocEmitente;
  // The length is counted in characters of the text as given.
  if (tipo == 0) tipo = documento.size() == 11 ? 1 : documento.size() == 14 ? 2 : 3;
  switch (tipo) {
    case 1: return AplicarMascara(kMascaraCPF, documento);
    case 2: return AplicarMascara(kMascaraCNPJ, documento);
    case 3: return SemZerosAEsquerda(documento);
    default: return documento;
  }
}

std::string FormatarPeriodoReferencia(const std::string& periodoReferencia,
                                      const std::string& mesAnoReferencia) {
  static const char* const kNomes[] = {"Mensal",      "1a Quinzena", "2a Quinzena",
                                       "1o Decêndio", "2o Decêndio", "3o Decêndio"};
  std::string texto;
  // One rule for blank and non-numeric periods: both read as 0, "Mensal".
  const std::int64_t periodo = platform::ParseIntDef(platform::Trim(periodoReferencia), 0);
  // A period outside 0–5 leaves the name empty, but the month and year are still appended.
  if (periodo >= 0 && periodo <= 5) texto = kNomes[periodo];
  if (!mesAnoReferencia.empty()) {
    const std::size_t n = mesAnoReferencia.size();
    // The last four characters are the year and the rest is the month: "072024" gives "-07/2024".
    // A text of four characters or fewer gives "-/" followed by the whole text.
    const std::size_t corte = n > 4 ? n - 4 : 0;
    texto += "-" + mesAnoReferencia.substr(0, corte) + "/" + mesAnoReferencia.substr(corte);
  }
  return texto;
}

std::string FormatarDataGuia(const std::string& data) {
  if (data.empty() || data.find('/') != std::string::npos) return data;
  auto parte = [&](std::size_t de, std::size_t tamanho) {
    // A date shorter than eight characters yields short or empty parts: "2512" gives "25/12/".
    return de < data.size() ? data.substr(de, tamanho) : std::string();
  };
  return parte(0, 2) + "/" + parte(2, 2) + "/" + parte(4, 4);
}

std::string FormatarDataLimitePagamento(const TGNRERetorno& guia) {
  const std::string& limite = guia.DataLimitePagamento;
  // Both an all-zero deadline and a blank one count as no deadline, so the due date goes through
  // the same date format instead.
  const bool semLimite = limite == "00000000" || platform::Trim(limite).empty();
  return FormatarDataGuia(semLimite ? guia.DataVencimento : limite);
}

std::string FormatarLinhaDigitavel(const std::string& representacaoNumerica) {
  return AplicarMascara(kMascaraLinhaDigitavel, representacaoNumerica);
}

std::string FormatarParcela(int parcela) {
  char texto[16];
  // Zero-pads to three places: 7 gives "007", 1234 gives "1234" and -5 gives "-05". Sixteen bytes
  // hold any int.
  std::snprintf(texto, sizeof texto, "%03d", parcela);
  return texto;
}

ValoresGuia FormatarValoresGuia(const TGNRERetorno& guia) {
  ValoresGuia valores;
  // The principal box is always filled, even for a zero amount.
  valores.principal = FormatarValorGuia(guia.ValorPrincipal);
  // The atualização box shows only the tax's own share; AtualizacaoMonetariaFCP reaches only the
  // fallback total.
  if (guia.AtualizacaoMonetaria.units != 0)
    valores.atualizacaoMonetaria = FormatarValorGuia(guia.AtualizacaoMonetaria);
  // Each box shows the tax's share plus its FCP share, and stays empty when
  // the tax's own share is zero (an FCP share alone prints nothing).
  const platform::Money juros = guia.Juros + guia.JurosFCP;
  if (guia.Juros.units != 0) valores.juros = FormatarValorGuia(juros);
  const platform::Money multa = guia.Multa + guia.MultaFCP;
  if (guia.Multa.units != 0) valores.multa = FormatarValorGuia(multa);
  // A text guide (layout 1) carries no total; its parts make it up.
  platform::Money total = guia.valorGNRE;
  // The fallback total adds the juros and multa sums with their FCP shares, even when those boxes
  // stay empty. For example, Juros 0 and JurosFCP 2 print no juros box but still add 2 to the
  // total.
  if (total.units == 0)
    total = guia.ValorPrincipal + guia.AtualizacaoMonetaria + guia.AtualizacaoMonetariaFCP +
            juros + multa;
  valores.total = FormatarValorGuia(total);
  return valores;
}

}  // namespace quenlo
