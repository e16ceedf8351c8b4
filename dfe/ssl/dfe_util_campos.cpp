/*
 * Implements the field tests by reducing the text to digits (or trimming and upper-casing it),
 * then checking its length, fixed tables and check digits. Modulus-11 digits come from
 * DigitoModulo11 through DigitoConfere. The last four tests hand the field to the document
 * validator, and an empty message from it means the field passes.
 */
#include "dfe/ssl/dfe_util_campos.h"

#include <algorithm>
#include <array>
#include <string>

#include "dfe/ssl/dfe_util.h"
#include "dfe/xml/validador_rotinas.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

// std::stoi throws on non-digits. Callers only pass ranges of digit-only strings whose length they
// have already checked.
int Valor(const std::string& digitos, std::size_t de, std::size_t quantos) {
  return std::stoi(digitos.substr(de, quantos));
}

bool DigitoConfere(const std::string& corpo, char digito) {
  // DigitoModulo11 answers with text, so the single digit is compared as a one-character string.
  return DigitoModulo11(corpo) == std::string(1, digito);
}

// Municipality codes created before the check-digit rule.
constexpr std::array<std::string_view, 9> kMunicipiosSemDigito = {
    "2201919", "2201988", "2202251", "2611533", "3117836",
    "3152131", "4305871", "5203939", "5203962"};

constexpr std::string_view kCodigoExterior = "9999999";

constexpr std::array<std::string_view, 28> kUFs = {
    "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
    "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};

// Items of the municipal service list: group, then the last item of it.
// Groups not listed (and items above the last) do not exist.
struct GrupoServico {
  int grupo;
  int ultimoItem;
};
// Each group appears once and is found by a linear search.
constexpr std::array<GrupoServico, 40> kListaServicos = {{
    {1, 9},   {2, 1},   {3, 5},   {4, 23},  {5, 9},   {6, 6},   {7, 22},  {8, 2},
    {9, 3},   {10, 10}, {11, 5},  {12, 17}, {13, 5},  {14, 14}, {15, 18}, {16, 2},
    {17, 25}, {18, 1},  {19, 1},  {20, 3},  {21, 1},  {22, 1},  {23, 1},  {24, 1},
    {25, 5},  {26, 1},  {27, 1},  {28, 1},  {29, 1},  {30, 1},  {31, 1},  {32, 1},
    {33, 1},  {34, 1},  {35, 1},  {36, 1},  {37, 1},  {38, 1},  {39, 1},  {40, 1},
}};
// Items vetoed when the list was published.
constexpr std::array<std::string_view, 3> kItensVetados = {"0301", "1301", "0713"};

}  // namespace

bool SomenteNumeros(std::string_view texto) { return !texto.empty() && platform::AllDigits(texto); }

bool ValidarNumeroProtocoloReferencia(std::string_view numero, int anoAtual) {
  const std::string d = platform::OnlyDigits(numero);
  // Empty or all-zero input is accepted before any length check, so "000" passes.
  if (d.empty() || d.find_first_not_of('0') == std::string::npos) return true;
  if (d.size() != 12) return false;
  // With anoAtual 2024, the prefixes 23, 24 and 25 are the only ones accepted.
  const int ano = 2000 + Valor(d, 0, 2);
  if (ano < anoAtual - 1 || ano > anoAtual + 1) return false;
  // A sequence of 000 in the last three digits is rejected.
  return Valor(d, 9, 3) >= 1;
}

bool ValidarNumeroComAnoEDigito(std::string_view numero, int anoAtual) {
  const std::string d = platform::OnlyDigits(numero);
  if (d.size() != 9 && d.size() != 11) return false;
  // The year has only an upper bound: with anoAtual 2024, a number starting with 25 fails, while
  // one starting with 00 passes.
  if (2000 + Valor(d, 0, 2) > anoAtual) return false;
  return DigitoConfere(d.substr(0, d.size() - 1), d.back());
}

bool ValidarNumeroDoisDigitos(std::string_view numero) {
  const std::string d = platform::OnlyDigits(numero);
  if (d.size() != 20) return false;
  // The second check digit covers the first one as well, i.e. all 19 digits before it.
  return DigitoConfere(d.substr(0, 18), d[18]) && DigitoConfere(d.substr(0, 19), d[19]);
}

bool ValidarNumeroNoveDigitos(std::string_view numero) {
  const std::string d = platform::OnlyDigits(numero);
  // Only the first nine digits are checked; any digits after them are ignored.
  if (d.size() <= 8) return false;
  return DigitoConfere(d.substr(0, 8), d[8]);
}

bool ValidarDuasLetrasQuatroDigitos(std::string_view texto) {
  const std::string t = platform::UpperAscii(platform::Trim(texto));
  if (t.size() != 6) return false;
  // The length test guarantees four characters after the letters, so SomenteNumeros never sees an
  // empty text.
  return t[0] >= 'A' && t[0] <= 'Z' && t[1] >= 'A' && t[1] <= 'Z' && SomenteNumeros(t.substr(2));
}

bool ValidarItemListaServico(std::string_view item) {
  const std::string t = platform::Trim(item);
  std::string d;
  // "14.01" becomes "1401"; any other form, such as "1.401", is kept as it is and fails the
  // 4-digit test.
  if (t.size() == 5 && t[2] == '.')
    d = t.substr(0, 2) + t.substr(3);
  else
    d = t;
  if (d.size() != 4 || !SomenteNumeros(d)) return false;
  // Vetoed items fail even inside a group's range, e.g. "0301" although group 3 goes up to item 5.
  if (std::find(kItensVetados.begin(), kItensVetados.end(), d) != kItensVetados.end()) return false;
  const int grupo = Valor(d, 0, 2);
  const int item_ = Valor(d, 2, 2);
  return std::any_of(kListaServicos.begin(), kListaServicos.end(), [&](const GrupoServico& g) {
    // Item 00, group 00 and groups above 40 match no entry and fail.
    return g.grupo == grupo && item_ >= 1 && item_ <= g.ultimoItem;
  });
}

bool ValidarCodigoPais(std::string_view codigo) {
  const std::string d = platform::OnlyDigits(codigo);
  if (d.size() != 4) return false;
  // Example "1058": 1*4 + 0*3 + 5*2 = 14, and 14 % 11 = 3, so the digit is 11 - 3 = 8, which
  // matches.
  const int soma = (d[0] - '0') * 4 + (d[1] - '0') * 3 + (d[2] - '0') * 2;
  const int resto = soma % 11;
  const int digito = resto <= 1 ? 0 : 11 - resto;
  return digito == d[3] - '0';
}

bool ValidarCodigoMunicipio(std::string_view codigo) {
  const std::string d = platform::OnlyDigits(codigo);
  if (d.size() != 7) return false;
  // This is checked before the state test because 99 is not a state code.
  if (d == kCodigoExterior) return true;
  if (!CodigoUFValido(Valor(d, 0, 2))) return false;
  if (std::find(kMunicipiosSemDigito.begin(), kMunicipiosSemDigito.end(), d) !=
      kMunicipiosSemDigito.end())
    return true;
  // The weight string has seven characters, but only the first six are used.
  constexpr std::string_view kPesos = "1212120";
  int soma = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const int produto = (d[i] - '0') * (kPesos[i] - '0');
    // Example 3550308: the products 3, 10, 5, 0, 3, 0 count as 3, 1, 5, 0, 3, 0, giving a sum of
    // 12, so the digit is (10 - 2) % 10 = 8, which matches.
    soma += produto > 9 ? produto / 10 + produto % 10 : produto;
  }
  // The outer % 10 turns a sum ending in 0 into the digit 0 instead of 10.
  const int digito = (10 - soma % 10) % 10;
  return digito == d[6] - '0';
}

bool ValidarUF(std::string_view uf) {
  const std::string t = platform::UpperAscii(platform::Trim(uf));
  return std::find(kUFs.begin(), kUFs.end(), t) != kUFs.end();
}

bool ValidarTipoEmissao(std::string_view tipo, double versaoLayout) {
  const std::string t = platform::Trim(tipo);
  // The layout version is compared as a number, so 3.10 allows only "1".
  if (versaoLayout < 4) return t == "1";
  return t == "1" || t == "2";
}

// Punctuation is dropped before counting: "123.456.789-01" keeps 11 characters and is tested as a
// CPF, and a 14-character number as a CNPJ.
bool ValidarCNPJouCPF(std::string_view documento) {
  // Letters count: a CNPJ may hold them.
  return platform::OnlyLettersAndDigits(documento).size() > 11 ? CNPJValido(documento) : CPFValido(documento);
}

bool ValidarIE(std::string_view ie, std::string_view uf) { return VerificarInscricaoEstadual(ie, uf).empty(); }
bool ValidarGTIN(std::string_view codigo) { return VerificarGTIN(codigo).empty(); }
bool ValidarPrefixoGTIN(std::string_view codigo) { return VerificarPrefixoGTIN(codigo).empty(); }

}  // namespace quenlo
