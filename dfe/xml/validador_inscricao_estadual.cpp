/*
 * Validates a state registration (Inscrição Estadual). EscolherLeiaute picks a per-state layout:
 * one token per character plus one or two digit rules. The number may then be padded and must
 * match the layout's length, after which AjustarPelosDigitos fixes the rules that depend on its
 * digits. Verificar right-aligns the number in a 14-column frame, checks each character against
 * its token and recomputes each check digit as a weighted sum, with weights from kPesos. "ISENTO"
 * is accepted without checks, and every failure message is prefixed with the UF.
 */
#include "dfe/xml/validador_inscricao_estadual.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include "dfe/xml/validador_texto.h"
#include "dfe/xml/validador_uf.h"
#include "platform/text/ascii.h"

namespace quenlo::validador {

namespace {

// Width of the frame; no layout has more than 14 tokens, so a number that passed the length check
// always fits.
constexpr int kColunas = 14;

// PesosInscricaoEstadual: weights by column, listed from column 14 down to
// column 1, so the last number weighs the rightmost character.
constexpr int kPesos[14][kColunas] = {
    {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 0},    // 1
    {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2, 0, 0},    // 2
    {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 0, 2},    // 3
    {0, 0, 0, 0, 0, 0, 0, 0, 6, 5, 4, 3, 2, 0},    // 4
    {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0},    // 5
    {0, 0, 0, 9, 8, 0, 0, 7, 6, 5, 4, 3, 2, 0},    // 6
    {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2, 0},    // 7
    {8, 7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2, 0},    // 8
    {7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2, 0, 0},    // 9
    {0, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 2, 0, 0},    // 10
    {0, 3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 0},  // 11
    {0, 0, 1, 3, 4, 5, 6, 7, 8, 10, 0, 0, 0, 0},   // 12
    {0, 0, 3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2, 0},   // 13
    {7, 6, 5, 4, 3, 8, 7, 6, 5, 4, 3, 2, 0, 0},    // 14
};

// Column 1 is the rightmost character. Example: Peso(1, 1) reads kPesos[0][13] = 0 and Peso(1, 2)
// reads kPesos[0][12] = 2.
int Peso(int linha, int coluna) { return kPesos[linha - 1][kColunas - coluna]; }

// How one check digit is computed. The rule letters: A adds the tens digit of
// every product, B multiplies the sum by 10, C adds 5 + 4 x (value for 11);
// then D takes the remainder as the digit, otherwise (E) modulus - remainder.
struct RegraDigito {
  // Row of kPesos, 1 to 14.
  int linha = 1;
  int modulo = 11;
  // CalcularDigito applies at most one of A, B and C, testing them in that order.
  bool regraA = false;
  bool regraB = false;
  bool regraC = false;
  bool regraD = false;
  // Replaces a computed digit of 10; with the default 0, a result of 10 becomes digit 0.
  int valorPara10 = 0;
  // Replaces a computed digit of 11; rule C also reads it, adding 9 instead of 5 when it is 1.
  int valorPara11 = 0;
};

// Novo always sets tamanho to the token count, so a number is checked one character per token.
struct Leiaute {
  std::size_t tamanho = 0;
  std::vector<std::string> tokens;  // from the left of the registration
  RegraDigito dvx;
  std::optional<RegraDigito> dvy;
};

// "0 1 0-9*6 DVX": tokens separated by blanks, "*n" repeats one n times.
std::vector<std::string> Tokens(std::string_view texto) {
  std::vector<std::string> tokens;
  std::istringstream entrada{std::string(texto)};
  std::string token;
  while (entrada >> token) {
    int repeticoes = 1;
    if (auto estrela = token.find('*'); estrela != std::string::npos) {
      repeticoes = std::stoi(token.substr(estrela + 1));
      token.resize(estrela);
    }
    for (int i = 0; i < repeticoes; ++i) tokens.push_back(token);
  }
  return tokens;
}

Leiaute Novo(std::string_view tokens, RegraDigito dvx, std::optional<RegraDigito> dvy = {}) {
  Leiaute leiaute;
  leiaute.tokens = Tokens(tokens);
  leiaute.tamanho = leiaute.tokens.size();
  leiaute.dvx = dvx;
  leiaute.dvy = dvy;
  return leiaute;
}

// Weights of row `linha` with modulus 11 and rule E; results of 10 and 11 become 0.
RegraDigito Linha(int linha) { return RegraDigito{.linha = linha}; }

// The state's layout, chosen by the length or first character of the
// registration as it was typed; BA and MT widen short numbers first.
Leiaute EscolherLeiaute(std::string_view uf, std::string& d) {
  const std::size_t n = d.size();
  // Rule B then D: the sum times 10, mod 11, is itself the digit.
  const RegraDigito bd{.linha = 1, .regraB = true, .regraD = true};
  if (uf == "AC") {
    if (n == 9) return Novo("0 1 0-9*6 DVX", Linha(1));
    return Novo("0 1 0-9*9 DVX DVY", Linha(2), Linha(1));
  }
  if (uf == "AL") return Novo("2 4 0-9*6 DVX", bd);
  if (uf == "AP") return Novo("0 3 0-9*6 DVX", Linha(1));  // rules set on the digits
  if (uf == "AM" || uf == "ES" || uf == "SC" || uf == "SE") return Novo("0-9*8 DVX", Linha(1));
  if (uf == "BA") {
    // BA has DVY before DVX. DVX uses row 2, which gives column 2 (DVY) weight 0. DVY uses row 3,
    // which weighs DVX at column 1 with 2, so DVY depends on DVX.
    d = Completar(d, 9);
    return Novo("0-9*7 DVY DVX", Linha(2), Linha(3));  // modulus set on the digits
  }
  if (uf == "CE") return Novo("0 0-9*7 DVX", Linha(1));
  if (uf == "DF") return Novo("0 7,8 0-9*9 DVX DVY", Linha(2), Linha(1));
  if (uf == "GO") return Novo("1,2 0-9*7 DVX", Linha(1));
  if (uf == "MA") return Novo("1 2 0-9*6 DVX", Linha(1));
  if (uf == "MT") {
    if (n == 9) d = Completar(d, 11);
    return Novo("0-9*10 DVX", Linha(1));
  }
  if (uf == "MS") return Novo("2,5 0,8 0-9*6 DVX", Linha(1));
  if (uf == "MG")
    return Novo("0-9*11 DVX DVY", RegraDigito{.linha = 10, .modulo = 10, .regraA = true},
                Linha(11));
  if (uf == "PA") return Novo("1,7 5,6,7,8,9 0-9*6 DVX", Linha(1));
  if (uf == "PB") return Novo("1 6 0-9*6 DVX", Linha(1));
  if (uf == "PR") return Novo("0-9*8 DVX DVY", Linha(9), Linha(8));
  if (uf == "PE") {
    if (n == 14) return Novo("1 8 1-9 0-9*10 DVX", RegraDigito{.linha = 7, .valorPara11 = 1});
    return Novo("0-9*7 DVX DVY", Linha(14), Linha(7));
  }
  if (uf == "PI") return Novo("1 9 0-9*6 DVX", Linha(1));
  if (uf == "RJ") return Novo("1,7,8,9 0-9*6 DVX", Linha(8));
  if (uf == "RN") {
    if (n == 9) return Novo("2 0 0-9*6 DVX", bd);
    return Novo("2 0 0-9*7 DVX", RegraDigito{.linha = 11, .regraB = true, .regraD = true});
  }
  if (uf == "RS") return Novo("0-9*9 DVX", Linha(1));
  if (uf == "RO") {
    if (n == 9) return Novo("1-9 0-9*7 DVX", RegraDigito{.linha = 4, .valorPara11 = 1});
    return Novo("0-9*13 DVX", RegraDigito{.linha = 1, .valorPara11 = 1});
  }
  if (uf == "RR") return Novo("2 4 0-9*6 DVX", RegraDigito{.linha = 5, .modulo = 9, .regraD = true});
  if (uf == "SP") {
    const RegraDigito d12{.linha = 12, .regraD = true};
    // The leading 'P' form has a single digit, in the ninth position, followed by three free
    // digits.
    if (!d.empty() && d.front() == 'P') return Novo("P 0-9*8 DVX 0-9*3", d12);
    return Novo("0-9*8 DVX 0-9*2 DVY", d12, RegraDigito{.linha = 13, .regraD = true});
  }
  if (uf == "TO") {
    if (n == 11) return Novo("2 9 0,9 1,2,3,9 0-9*6 DVX", Linha(6));
    return Novo("0-9*8 DVX", Linha(1));
  }
  // No tokens and size 0: only an empty number passes the length check, and it then fails because
  // ColunaDo finds no DVX.
  return Leiaute{};  // a state without rules ("EX") accepts no registration
}

// Rules that depend on the registration's digits, once it has its length.
void AjustarPelosDigitos(std::string_view uf, const std::string& d, Leiaute& leiaute) {
  if (uf == "AP") {
    // Below 030190230 rule C adds 5, or 9 inside 030170010-030190229, where a digit of 11 also
    // becomes 1.
    if (d < "030190230") {
      leiaute.dvx.regraC = true;
      leiaute.dvx.valorPara11 = (d >= "030170010" && d <= "030190229") ? 1 : 0;
    }
  } else if (uf == "GO") {
    leiaute.dvx.valorPara10 = (d >= "101031050" && d <= "101199979") ? 1 : 0;
  } else if (uf == "BA") {
    // A second digit in 0, 1, 2, 3, 4, 5 or 8 switches both BA digits to modulus 10.
    const bool moduloDez =
        d.size() > 1 && std::string_view("0123458").find(d[1]) != std::string_view::npos;
    const int modulo = moduloDez ? 10 : 11;
    leiaute.dvx.modulo = modulo;
    // Always present for BA, whose layout sets both digits.
    leiaute.dvy->modulo = modulo;
  }
}

bool PrefixoGOValido(const std::string& d) {
  const std::string prefixo = d.substr(0, 2);
  return prefixo == "10" || prefixo == "11" || (prefixo >= "20" && prefixo <= "29");
}

// Token kinds: DVX or DVY accept any digit, one character must match exactly, a comma list names
// the accepted characters, and "a-b" is a digit range such as "1-9".
bool CaractereAtende(char c, const std::string& token) {
  if (token == "DVX" || token == "DVY") return platform::IsDigit(c);
  if (token.size() == 1) return c == token[0];
  if (token.find(',') != std::string::npos) {
    // The comma is a separator inside the list, so it is never itself accepted.
    if (c == ',') return false;
    return token.find(c) != std::string::npos;
  }
  if (token.size() == 3 && token[1] == '-') return platform::IsDigit(c) && c >= token[0] && c <= token[2];
  return false;
}

// Each column's character, column 1 being the rightmost; blanks on the left.
std::string Quadro(const std::string& d) {
  return std::string(kColunas - d.size(), ' ') + d;
}
char NaColuna(const std::string& quadro, int coluna) { return quadro[kColunas - coluna]; }

// Blanks and the SP 'P' are skipped, so only digits weigh.
int CalcularDigito(const std::string& quadro, const RegraDigito& regra) {
  int soma = 0;
  int dezenas = 0;
  for (int coluna = 1; coluna <= kColunas; ++coluna) {
    const char c = NaColuna(quadro, coluna);
    if (!platform::IsDigit(c)) continue;
    const int produto = Valor(c) * Peso(regra.linha, coluna);
    soma += produto;
    // Rule A's tens: for product 14 this adds 1.
    dezenas += (produto / 10) % 10;
  }
  if (regra.regraA)
    soma += dezenas;
  else if (regra.regraB)
    soma *= 10;
  else if (regra.regraC)
    soma += 5 + 4 * regra.valorPara11;

  const int resto = soma % regra.modulo;
  // Under rule E a remainder of 0 gives the modulus itself, 11 or 10, which the next two lines
  // map. Example with AM row 1: "01234567" weighs 9 down to 2 for a sum of 112, and 112 % 11 = 2
  // gives digit 9, so "012345679" is valid.
  int digito = regra.regraD ? resto : regra.modulo - resto;
  if (digito == 10) digito = regra.valorPara10;
  if (digito == 11) digito = regra.valorPara11;
  return digito;
}

// Output longer than the buffer is truncated by snprintf.
std::string Formatar(const char* formato, int a, int b) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, formato, a, b);
  return buffer;
}

// Column of the token `nome` ("DVX"/"DVY"), or 0 when the layout lacks it.
int ColunaDo(const Leiaute& leiaute, std::string_view nome) {
  for (std::size_t i = 0; i < leiaute.tokens.size(); ++i)
    if (leiaute.tokens[i] == nome) return static_cast<int>(leiaute.tokens.size() - i);
  return 0;
}

std::string Verificar(std::string d, std::string_view uf, bool ajustarTamanho,
                      bool exibeDigitoCorreto, std::string& digitoCalculado) {
  // Check order: UF present, UF known, characters allowed, length, layout tokens, then check
  // digits.
  if (uf.empty()) return "Informe a UF no campo Complemento";
  if (std::string msg = VerificarUF(uf); !msg.empty()) return msg;

  for (std::size_t i = 0; i < d.size(); ++i) {
    // A 'P' is allowed only as the first character; the SP layout decides whether it fits.
    const bool aceito = platform::IsDigit(d[i]) || (i == 0 && d[i] == 'P');
    if (!aceito) return "Caracteres inválidos na Inscrição Estadual";
  }

  Leiaute leiaute = EscolherLeiaute(uf, d);
  // The layout was chosen from the number as typed, and padding then targets that layout's length.
  if (ajustarTamanho) d = Completar(d, leiaute.tamanho);
  if (d.size() != leiaute.tamanho)
    return Formatar(
        "Tamanho inválido: Esperado %d caracteres, mas foram digitados somente %d caracteres.",
        static_cast<int>(leiaute.tamanho), static_cast<int>(d.size()));
  AjustarPelosDigitos(uf, d, leiaute);

  // GO's prefix rule is a message that any later finding replaces.
  std::string mensagem;
  if (uf == "GO" && !PrefixoGOValido(d)) mensagem = "Prefixo IE Inválido 10 ou 11 / 20 a 29";

  const std::string quadro = Quadro(d);
  const int ntokens = static_cast<int>(leiaute.tokens.size());
  // Scans from column 14 leftwards. The message position d.size() - coluna + 1 counts from the
  // left, so column 9 of a 9-character number is position 1.
  for (int coluna = kColunas; coluna >= 1; --coluna) {
    const char c = NaColuna(quadro, coluna);
    const std::string token = coluna <= ntokens ? leiaute.tokens[ntokens - coluna] : " ";
    const bool aceito = coluna <= ntokens ? CaractereAtende(c, token) : c == ' ';
    if (!aceito) {
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "Dígito %d deveria ser %s ",
                    static_cast<int>(d.size()) - coluna + 1, token.c_str());
      return buffer;
    }
  }

  const auto conferir = [&](const RegraDigito& regra, std::string_view nome) -> std::string {
    const int coluna = ColunaDo(leiaute, nome);
    const int digito = CalcularDigito(quadro, regra);
    // Overwritten by each digit checked, so after a two-digit layout passes it holds DVY's value.
    digitoCalculado = std::to_string(digito);
    // A layout without the token always fails here, even when the digit would match.
    if (coluna == 0 || NaColuna(quadro, coluna) != digitoCalculado[0]) {
      std::string msg = "Dígito verificador inválido.";
      if (exibeDigitoCorreto) msg += ".. Calculado: " + digitoCalculado;
      return msg;
    }
    return {};
  };
  // DVX is checked first; its failure ends the check before DVY is computed.
  if (std::string msg = conferir(leiaute.dvx, "DVX"); !msg.empty()) return msg;
  if (leiaute.dvy)
    if (std::string msg = conferir(*leiaute.dvy, "DVY"); !msg.empty()) return msg;
  // Empty when valid, or GO's prefix message when only that rule failed.
  return mensagem;
}

}  // namespace

ResultadoInscricaoEstadual ValidarInscricaoEstadual(std::string_view documento,
                                                    std::string_view uf, bool ajustarTamanho,
                                                    bool exibeDigitoCorreto) {
  ResultadoInscricaoEstadual resultado;
  // "ISENTO" in any case and with surrounding blanks is valid and leaves digitoCalculado empty.
  if (platform::Trim(platform::UpperAscii(documento)) == "ISENTO") return resultado;
  std::string mensagem = Verificar(std::string(documento), uf, ajustarTamanho,
                                   exibeDigitoCorreto, resultado.digitoCalculado);
  if (!mensagem.empty())
    resultado.mensagem = "Insc.Estadual inválida para " + std::string(uf) + " " + mensagem;
  return resultado;
}

}  // namespace quenlo::validador
