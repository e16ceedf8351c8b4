/*
 * Checks and formats identification numbers and codes of seventeen kinds. A caller sets the kind
 * and the text through SetDocumento, then calls Validar, which normalizes the text into fsDocto,
 * reports an empty value itself and otherwise dispatches through VerificarTipo to one checker per
 * kind. Each checker leaves fsMsgErro empty on success or sets it, and most store the digit they
 * computed in fsDigitoCalculado so messages can quote it. The digit checkers share fsModulo and
 * configure it before each use. Formatar uses the same normalization but only applies a mask.
 */
#include "dfe/xml/validador.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "dfe/xml/validador_cep.h"
#include "dfe/xml/validador_gtin.h"
#include "dfe/xml/validador_inscricao_estadual.h"
#include "dfe/xml/validador_rotinas.h"
#include "dfe/xml/validador_texto.h"
#include "dfe/xml/validador_uf.h"
#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"

namespace quenlo {

using namespace validador;

namespace {

// The name of each kind, in kind order, for the empty-document message.
constexpr std::array<std::string_view, 17> kNomes = {
    "CPF",
    "CNPJ",
    "UF",
    "Inscrição Estadual",
    "Número de Cheque",
    "PIS",
    "CEP",
    "Número de Cartão",
    "SUFRAMA",
    "GTIN",
    "Renavam",
    "E-Mail",
    "Carteira Nacional de Habilitação",
    "Prefixo do Código GTIN",
    "CAEPF",
    "Placa",
    "Número Cartão Nacional do SUS",
};

// kNomes holds one name per kind, so its size bounds the valid ordinals; a value cast from outside
// the enum is caught before it indexes kNomes.
bool TipoConhecido(TFiscValTipoDocto tipo) {
  const int ordinal = static_cast<int>(tipo);
  return ordinal >= 0 && ordinal < static_cast<int>(kNomes.size());
}

// True when every character equals the first, e.g. "77777777777"; an empty string gives false.
bool DigitosRepetidos(const std::string& d) {
  return !d.empty() && d.find_first_not_of(d[0]) == std::string::npos;
}

// Splits UTF-8 into code points so a multi-byte character compares as one unit, both for the
// ignore list and for the e-mail checks.
std::vector<char32_t> CodePoints(std::string_view texto) {
  std::vector<char32_t> pontos;
  for (std::size_t pos = 0; pos < texto.size();) pontos.push_back(platform::Utf8Next(texto, pos));
  return pontos;
}

// Characters an e-mail address may not hold.
constexpr std::u32string_view kProibidosEmail =
    U" àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*,;:\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³";

}  // namespace

// Setting the same text again keeps the previous result. A new text sets the message to the
// not-validated one, so an empty message is never read before Validar runs, and clears the
// computed digit.
void TFiscValidador::SetDocumento(const std::string& value) {
  if (value == fsDocumento) return;
  fsDocumento = value;
  fsMsgErro = "Função Validar não foi chamada";
  fsDigitoCalculado.clear();
  fsDocto = Normalizar();
}

// Drops each code point listed in fsIgnorarChar, upper-cases only ASCII a-z and trims; e.g.
// "123.456.789-09" with "." and "-" ignored becomes "12345678909". E-mails are only trimmed.
std::string TFiscValidador::Normalizar() const {
  if (fsTipoDocto == docEmail) return platform::Trim(fsDocumento);
  const std::vector<char32_t> ignorar = CodePoints(fsIgnorarChar);
  std::string saida;
  for (std::size_t pos = 0; pos < fsDocumento.size();) {
    const char32_t cp = platform::Utf8Next(fsDocumento, pos);
    if (std::find(ignorar.begin(), ignorar.end(), cp) != ignorar.end()) continue;
    if (cp >= U'a' && cp <= U'z') {
      saida += static_cast<char>(cp - U'a' + U'A');
    } else {
      platform::AppendUtf8(saida, cp);
    }
  }
  return platform::Trim(saida);
}

// Normalization is redone here, so a kind or ignore list changed after SetDocumento takes effect.
// An unknown kind throws whatever fsRaiseExcept says. An empty value is valid only with
// fsPermiteVazio; otherwise it gives e.g. "CPF não pode ser vazio.". On failure the callback sees
// the message before any exception.
bool TFiscValidador::Validar() {
  if (!TipoConhecido(fsTipoDocto))
    throw platform::Exception("Tipo de documento informado inválido!");

  fsMsgErro.clear();
  fsDocto = Normalizar();
  fsDigitoCalculado.clear();

  if (fsDocto.empty()) {
    if (fsPermiteVazio) return true;
    fsMsgErro = std::string(kNomes[fsTipoDocto]) + " não pode ser vazio.";
  } else {
    VerificarTipo();
  }

  if (fsMsgErro.empty()) return true;
  if (fsOnMsgErro) fsOnMsgErro(fsMsgErro);
  if (fsRaiseExcept) throw platform::Exception(fsMsgErro);
  return false;
}

// Called only with a non-empty fsDocto, which checkers that take the last character as check digit
// rely on.
void TFiscValidador::VerificarTipo() {
  switch (fsTipoDocto) {
    case docCPF: return ValidarCPF();
    case docCNPJ: return ValidarCNPJ();
    case docUF: return ValidarUF();
    case docInscEst: return ValidarInscricaoEstadual();
    case docNumCheque: return ValidarCheque();
    case docPIS: return ValidarPIS();
    case docCEP: return ValidarCEP();
    case docCartaoCredito: return ValidarCartaoCredito();
    case docSuframa: return ValidarSuframa();
    case docGTIN: return ValidarGTIN();
    case docRenavam: return ValidarRenavam();
    case docEmail: return ValidarEmail();
    case docCNH: return ValidarCNH();
    case docPrefixoGTIN: return ValidarPrefixoGTIN();
    case docCAEPF: return ValidarCAEPF();
    case docPlacaMercosul: return ValidarPlacaMercosul();
    case docCNS: return ValidarCNS();
  }
  throw platform::Exception("Tipo de documento informado inválido!");
}

// With fsExibeDigitoCorreto, e.g. "CPF inválido." + ".. Dígito calculado: " + "35"; it must run
// after fsDigitoCalculado is set.
std::string TFiscValidador::ComDigito(const std::string& mensagem,
                                      const std::string& sufixo) const {
  if (!fsExibeDigitoCorreto) return mensagem;
  return mensagem + sufixo + fsDigitoCalculado;
}

// Callers still check the length of the result, adjusted or not.
std::string TFiscValidador::Ajustado(std::size_t tamanho) const {
  return fsAjustarTamanho ? Completar(fsDocto, tamanho) : fsDocto;
}

// Mod 11 with weights 2 to 11: the first digit comes from nine digits and the second from those
// nine plus the first, so the two Calcular calls must run in this order.
void TFiscValidador::ValidarCPF() {
  const std::string d = Ajustado(11);
  if (d.size() != 11 || !platform::AllDigits(d)) {
    fsMsgErro = "CPF deve ter 11 dígitos. (Apenas números)";
    return;
  }
  if (DigitosRepetidos(d)) {
    fsMsgErro = "CPF inválido !";
    return;
  }
  fsModulo.SetMultiplicadorInicial(2);
  fsModulo.SetMultiplicadorFinal(11);
  fsModulo.SetMultiplicadorAtual(0);
  fsModulo.SetFormulaDigito(frModulo11);
  fsModulo.SetDocumento(d.substr(0, 9));
  fsModulo.Calcular();
  const std::string primeiro = std::to_string(fsModulo.DigitoFinal());
  fsModulo.SetDocumento(d.substr(0, 9) + primeiro);
  fsModulo.Calcular();
  fsDigitoCalculado = primeiro + std::to_string(fsModulo.DigitoFinal());
  if (fsDigitoCalculado != d.substr(9, 2))
    fsMsgErro = ComDigito("CPF inválido.", ".. Dígito calculado: ");
}

// Letters pass the format check here, unlike CPF; the two digits are computed in sequence from
// twelve characters, then thirteen, with the standard settings.
void TFiscValidador::ValidarCNPJ() {
  const std::string d = Ajustado(14);
  if (d.size() != 14 || !platform::AllLettersAndDigits(d)) {
    fsMsgErro = "CNPJ deve ter 14 dígitos. (Apenas números)";
    return;
  }
  if (d == std::string(14, '0')) {
    fsMsgErro = "CNPJ inválido.";
    return;
  }
  fsModulo.CalculoPadrao();
  fsModulo.SetDocumento(d.substr(0, 12));
  fsModulo.Calcular();
  const std::string primeiro = std::to_string(fsModulo.DigitoFinal());
  fsModulo.SetDocumento(d.substr(0, 12) + primeiro);
  fsModulo.Calcular();
  fsDigitoCalculado = primeiro + std::to_string(fsModulo.DigitoFinal());
  if (fsDigitoCalculado != d.substr(12, 2))
    fsMsgErro = ComDigito("CNPJ inválido.", ".. Digito calculado: ");
}

// VerificarUF returns an empty string for a known state code, so its result is the verdict as it
// stands.
void TFiscValidador::ValidarUF() { fsMsgErro = VerificarUF(fsDocto); }

// Message and digit are copied back from the shared routine unchanged.
void TFiscValidador::ValidarInscricaoEstadual() {
  const auto resultado = validador::ValidarInscricaoEstadual(fsDocto, fsComplemento,
                                                             fsAjustarTamanho,
                                                             fsExibeDigitoCorreto);
  fsMsgErro = resultado.mensagem;
  fsDigitoCalculado = resultado.digitoCalculado;
}

// The last digit checks all the digits before it; Validar ensures at least one digit, so substr
// and back() stay in range.
void TFiscValidador::ValidarCheque() {
  if (!platform::AllDigits(fsDocto)) {
    fsMsgErro = "Digite apenas os números do Cheque";
    return;
  }
  fsModulo.CalculoPadrao();
  fsModulo.SetDocumento(fsDocto.substr(0, fsDocto.size() - 1));
  fsModulo.Calcular();
  fsDigitoCalculado = std::to_string(fsModulo.DigitoFinal());
  if (fsDigitoCalculado[0] != fsDocto.back())
    fsMsgErro = ComDigito("Número de Cheque inválido.", ".. Dígito correto: ");
}

void TFiscValidador::ValidarPIS() {
  const std::string d = Ajustado(11);
  if (d.size() != 11 || !platform::AllDigits(d)) {
    fsMsgErro = "PIS deve ter 11 dígitos. (Apenas números)";
    return;
  }
  fsModulo.CalculoPadrao();
  fsModulo.SetFormulaDigito(frModulo10PIS);
  fsModulo.SetDocumento(d.substr(0, 10));
  fsModulo.Calcular();
  fsDigitoCalculado = std::to_string(fsModulo.DigitoFinal());
  if (fsDigitoCalculado[0] != d[10])
    fsMsgErro = ComDigito("PIS inválido.", ".. Dígito calculado: ");
}

// A state given in fsComplemento is checked first, and its message wins; CEPNaFaixa then decides
// with that state or an empty one.
void TFiscValidador::ValidarCEP() {
  const std::string d = Ajustado(8);
  if (d.size() != 8 || !platform::AllDigits(d)) {
    fsMsgErro = "CEP deve ter 8 dígitos. (Apenas números)";
    return;
  }
  const std::string uf = platform::Trim(fsComplemento);
  if (!uf.empty()) {
    fsMsgErro = VerificarUF(uf);
    if (!fsMsgErro.empty()) return;
  }
  if (!CEPNaFaixa(d, uf))
    fsMsgErro = uf.empty() ? "CEP inválido !" : "CEP inválido para " + uf + " !";
}

// E.g. "79927398713": the body read from the right with weights 2, 1, 2… gives digit sums
// totalling 67, so the digit is (10 − 7) % 10 = 3, which matches. A one-digit number has an empty
// body and expects 0.
void TFiscValidador::ValidarCartaoCredito() {
  if (!platform::AllDigits(fsDocto)) {
    fsMsgErro = "Cartão deve ter apenas Números";
    return;
  }
  // Luhn: weights 2, 1, 2, ... from the digit next to the check digit
  // leftwards, so cards of odd and even length both check correctly.
  const std::string corpo = fsDocto.substr(0, fsDocto.size() - 1);
  int soma = 0;
  int peso = 2;
  for (auto it = corpo.rbegin(); it != corpo.rend(); ++it) {
    const int produto = Valor(*it) * peso;
    soma += produto / 10 + produto % 10;
    peso = peso == 2 ? 1 : 2;
  }
  fsDigitoCalculado = std::to_string((10 - soma % 10) % 10);
  if (fsDigitoCalculado[0] != fsDocto.back())
    fsMsgErro = ComDigito("Numero do Cartão Inválido.", ".. Dígito calculado: ");
}

// The ninth digit checks the first eight; any digits after it are not checked.
void TFiscValidador::ValidarSuframa() {
  if (fsDocto.size() <= 8 || !platform::AllDigits(fsDocto)) {
    fsMsgErro = "Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)";
    return;
  }
  fsModulo.CalculoPadrao();
  fsModulo.SetDocumento(fsDocto.substr(0, 8));
  fsModulo.Calcular();
  fsDigitoCalculado = std::to_string(fsModulo.DigitoFinal());
  if (fsDigitoCalculado[0] != fsDocto[8])
    fsMsgErro = ComDigito("Número SUFRAMA inválido.", " Dígito calculado: ");
}

void TFiscValidador::ValidarGTIN() {
  if (!platform::AllDigits(fsDocto)) {
    fsMsgErro = "Código GTIN inválido, o código GTIN deve conter somente números.";
    return;
  }
  const std::size_t n = fsDocto.size();
  if (n != 8 && n != 12 && n != 13 && n != 14) {
    fsMsgErro = "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.";
    return;
  }
  fsDigitoCalculado = DigitoGTIN(fsDocto.substr(0, n - 1));
  if (fsDigitoCalculado[0] != fsDocto.back())
    fsMsgErro = ComDigito("Código GTIN inválido.", " Dígito calculado: ");
}

// E.g. for the ten digits "0000000001" the sum is 2 and 20 mod 11 = 9, so "00000000019" is valid;
// a result of 10 becomes 0.
void TFiscValidador::ValidarRenavam() {
  const std::string d = Ajustado(11);
  if (d.size() != 11 || !platform::AllDigits(d)) {
    fsMsgErro = "RENAVAM deve ter 11 dígitos. (Apenas números)";
    return;
  }
  constexpr int kPesos[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int soma = 0;
  for (int i = 0; i < 10; ++i) soma += Valor(d[i]) * kPesos[i];
  int digito = (soma * 10) % 11;
  if (digito == 10) digito = 0;
  fsDigitoCalculado = std::to_string(digito);
  if (fsDigitoCalculado[0] != d[10])
    fsMsgErro = ComDigito("RENAVAM inválido.", ".. Dígito calculado: ");
}

// Works on the raw text's code points, so a surrounding blank is kept and, being forbidden, fails.
// Rules: at least 8 characters, none forbidden, no "..", exactly one "@" with a dot after it, no
// dot or "@" at either end, and no dot next to the "@".
void TFiscValidador::ValidarEmail() {
  const std::vector<char32_t> email = CodePoints(fsDocumento);
  if (email.size() < 8) {
    fsMsgErro = "e-mail não pode conter menos do que 8 caracteres!";
    return;
  }
  const auto invalido = [&] { fsMsgErro = "e-mail inválido!"; };
  std::size_t arrobas = 0;
  std::size_t posArroba = 0;
  for (std::size_t i = 0; i < email.size(); ++i) {
    if (email[i] == U'@') {
      ++arrobas;
      posArroba = i;
    }
    if (kProibidosEmail.find(email[i]) != std::u32string_view::npos) return invalido();
    if (email[i] == U'.' && i + 1 < email.size() && email[i + 1] == U'.') return invalido();
  }
  if (arrobas != 1) return invalido();
  bool pontoDepoisArroba = false;
  for (std::size_t i = posArroba + 1; i < email.size(); ++i)
    if (email[i] == U'.') pontoDepoisArroba = true;
  if (!pontoDepoisArroba) return invalido();
  for (char32_t borda : {email.front(), email.back()})
    if (borda == U'.' || borda == U'@') return invalido();
  // The end test above keeps "@" from being first or last, so both neighbours exist.
  if (email[posArroba - 1] == U'.' || email[posArroba + 1] == U'.') return invalido();
}

// First digit from weights 9 down to 1, with 10 becoming 0. Second from weights 1 to 9, lowered by
// 2 (mod 11) when the first remainder was 10, then 10 becomes 0. The message never shows the
// computed digits.
void TFiscValidador::ValidarCNH() {
  if (fsDocto.size() != 11 || !platform::AllDigits(fsDocto)) {
    fsMsgErro = "C.N.H. deve ter 11 dígitos. (Apenas números)";
    return;
  }
  if (DigitosRepetidos(fsDocto)) {
    fsMsgErro = "C.N.H. não deve conter números repetidos !";
    return;
  }
  int soma = 0;
  for (int i = 0; i < 9; ++i) soma += Valor(fsDocto[i]) * (9 - i);
  const int resto = soma % 11;
  const int primeiro = resto > 9 ? 0 : resto;
  const int correcao = resto == 10 ? -2 : 0;
  soma = 0;
  for (int i = 0; i < 9; ++i) soma += Valor(fsDocto[i]) * (i + 1);
  int segundo = soma % 11 + correcao;
  if (segundo < 0) segundo += 11;
  if (segundo > 9) segundo = 0;
  fsDigitoCalculado = std::to_string(primeiro) + std::to_string(segundo);
  if (fsDigitoCalculado != fsDocto.substr(9, 2)) fsMsgErro = "C.N.H. Inválida !!";
}

// The prefix is taken only from a GTIN that passed, and the message quotes the input as typed.
void TFiscValidador::ValidarPrefixoGTIN() {
  ValidarGTIN();
  if (!fsMsgErro.empty()) return;
  const int prefixo = PrefixoGTIN(fsDocto);
  if (PrefixoGTINValido(prefixo)) return;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "Prefixo \"%d\" do GTIN \"", prefixo);
  fsMsgErro = buffer + fsDocumento + "\" informado inválido";
}

// The two CNPJ-style digits, read as a number, get 12 added modulo 100: digits 3 and 9 give 51,
// and 9 and 5 give 107, so "07".
void TFiscValidador::ValidarCAEPF() {
  const std::string d = Ajustado(14);
  if (d.size() != 14 || !platform::AllDigits(d)) {
    fsMsgErro = "CAEPF deve ter 14 dígitos. (Apenas números)";
    return;
  }
  if (d == std::string(14, '0')) {
    fsMsgErro = "CAEPF inválido.";
    return;
  }
  fsModulo.CalculoPadrao();
  fsModulo.SetDocumento(d.substr(0, 12));
  fsModulo.Calcular();
  const int primeiro = fsModulo.DigitoFinal();
  fsModulo.SetDocumento(d.substr(0, 12) + std::to_string(primeiro));
  fsModulo.Calcular();
  int par = primeiro * 10 + fsModulo.DigitoFinal() + 12;
  if (par >= 100) par -= 100;
  fsDigitoCalculado = std::string(1, static_cast<char>('0' + par / 10)) +
                      static_cast<char>('0' + par % 10);
  if (fsDigitoCalculado != d.substr(12, 2))
    fsMsgErro = ComDigito("CAEPF inválido.", ".. Digito calculado: ");
}

// Only the length and the kinds of characters are checked, not where letters and digits sit.
void TFiscValidador::ValidarPlacaMercosul() {
  if (fsDocto.size() != 7 || !platform::AllLettersAndDigits(fsDocto))
    fsMsgErro = "Placa deve ter 7 dígitos. (Somente letras e números)";
}

// For a leading 1 or 2, the first eleven digits weighted 15 down to 5 fix the last four: remainder
// 0 gives "0000", remainder 1 gives "001" plus 11 − (sum + 2) mod 11, and any other remainder
// gives "000" plus 11 − remainder. For a leading 7, 8 or 9, all fifteen digits weighted 15 down to
// 1 must sum to a multiple of 11.
void TFiscValidador::ValidarCNS() {
  const std::string d = Ajustado(15);
  // Letters would count by their character codes; a card number is digits.
  if (d.size() != 15 || !platform::AllDigits(d)) {
    fsMsgErro = "O número do Cartão Nacional do SUS deve ter 15 dígitos";
    return;
  }
  const auto invalido = [&] {
    fsMsgErro = "O número do Cartão Nacional do SUS informado é inválido!";
  };
  switch (d[0]) {
    case '1':
    case '2': {
      int soma = 0;
      for (int i = 0; i < 11; ++i) soma += Valor(d[i]) * (15 - i);
      const int resto = soma % 11;
      std::string esperado = d.substr(0, 11);
      if (resto == 1)
        esperado += "001" + std::to_string(11 - (soma + 2) % 11);
      else
        esperado += "000" + std::to_string(resto == 0 ? 0 : 11 - resto);
      if (esperado != d) invalido();
      return;
    }
    case '7':
    case '8':
    case '9': {
      int soma = 0;
      for (int i = 0; i < 15; ++i) soma += Valor(d[i]) * (15 - i);
      if (soma % 11 != 0) invalido();
      return;
    }
    default:
      invalido();
  }
}

// Normalizes without validating, updating fsDocto; kinds without a mask get the normalized text
// back.
std::string TFiscValidador::Formatar() {
  fsDocto = Normalizar();
  switch (fsTipoDocto) {
    case docCPF: return MascararCPF(fsDocto);
    case docCNPJ: return MascararCNPJ(fsDocto);
    case docCAEPF: return MascararCAEPF(fsDocto);
    case docNumCheque: return MascararCheque(fsDocto);
    case docPIS: return MascararPIS(fsDocto);
    case docCEP: return MascararCEP(fsDocto);
    case docSuframa: return MascararSUFRAMA(fsDocto);
    case docPlacaMercosul: return MascararPlaca(fsDocto);
    case docInscEst: return MascararInscricaoEstadual(fsDocto, fsComplemento);
    default: return fsDocto;
  }
}

}  // namespace quenlo
