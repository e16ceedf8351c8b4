/*
 * Builds, checks and takes apart access keys. Every field is read by position with Numero
 * (1-based, inclusive), which gives -1 for a key too short or a range holding a non-digit, so the
 * extractors pass -1 on. GerarChaveAcesso pads each field with Zeros, draws the code through
 * GerarCodigoDFe with an injectable TSorteio, and appends the digit from GerarDigitoChaveAcesso.
 * ValidarChaveAcesso recomputes that digit and then checks the state, the "YYMM" and the emitter.
 */
#include "dfe/ssl/dfe_util_chave.h"

#include <array>
#include <random>

#include "dfe/ssl/dfe_util.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

constexpr std::size_t kTamanhoChave = 44;
// Its 43 weights also fix the length GerarDigitoChaveAcesso requires.
constexpr std::string_view kPesosChave = "4329876543298765432987654329876543298765432";

// Value of a key character in the check-digit sum: its code minus that of
// "0", so letters of an alphanumeric CNPJ count 17 and up.
int ValorCaractere(char c) { return static_cast<unsigned char>(c) - '0'; }

// Number in the 1-based, inclusive range of a key; -1 when not all digits.
std::int64_t Numero(const std::string& chave, std::size_t de, std::size_t ate) {
  // A key shorter than the range gives -1 before any index is read; `de` is taken to be at least
  // 1.
  if (chave.size() < ate) return -1;
  std::int64_t n = 0;
  for (std::size_t i = de - 1; i < ate; ++i) {
    // A letter, as in an alphanumeric CNPJ, makes the whole range -1.
    if (chave[i] < '0' || chave[i] > '9') return -1;
    n = n * 10 + (chave[i] - '0');
  }
  return n;
}

// Only the last `largura` digits are kept, so Zeros(1234, 3) gives "234", and a negative value
// gives "000".
std::string Zeros(std::int64_t valor, std::size_t largura) {
  std::string s = std::to_string(valor < 0 ? 0 : valor);
  if (s.size() > largura) s = s.substr(s.size() - largura);
  return std::string(largura - s.size(), '0') + s;
}

// The 20 codes of a length that nobody may use: each digit repeated, and the
// ascending runs starting at each digit ("0123...", "1234...", ...).
bool CodigoProibido(std::int64_t codigo, int digitos) {
  for (int d = 0; d <= 9; ++d) {
    std::string repetido(static_cast<std::size_t>(digitos), static_cast<char>('0' + d));
    std::string sequencia;
    // With 8 digits, d = 1 builds "12345678" and d = 9 builds "90123456"; leading zeros vanish in
    // the numeric comparison, so "01234567" matches 1234567.
    for (int i = 0; i < digitos; ++i) sequencia += static_cast<char>('0' + (d + i) % 10);
    if (std::stoll(repetido) == codigo || std::stoll(sequencia) == codigo) return true;
  }
  return false;
}

// Models 55 and 65 issued by a person: contingency type 3 marks it in digit
// 30; otherwise the series 910-969 is reserved for them. Model 57 marks it
// with emission type 3, model 58 with the series 920-969.
bool EmitentePessoaFisica(const std::string& chave) {
  const std::int64_t modelo = Numero(chave, 21, 22);
  const std::int64_t serie = Numero(chave, 23, 25);
  const std::int64_t tipoEmissao = Numero(chave, 35, 35);
  switch (modelo) {
    case 55:
    case 65:
      // chave[29] is digit 30 (1-based), while the emission type is read from digit 35.
      if (tipoEmissao == 3) return chave.size() >= 30 && chave[29] == '2';
      return serie >= 910 && serie <= 969;
    case 57: return tipoEmissao == 3;
    case 58: return serie >= 920 && serie <= 969;
    default: return false;
  }
}

}  // namespace

std::int64_t SorteioPadrao(std::int64_t limite) {
  // Each thread gets its own generator, seeded once from std::random_device.
  static thread_local std::mt19937_64 gerador{std::random_device{}()};
  // `limite` must be at least 1, since the range drawn is 0 to limite - 1.
  return std::uniform_int_distribution<std::int64_t>(0, limite - 1)(gerador);
}

std::int64_t GerarCodigoDFe(std::int64_t numeroDocumento, int digitos, const TSorteio& sorteio) {
  if (digitos < 1) digitos = 1;
  if (digitos > 9) digitos = 9;
  std::int64_t limite = 1;
  for (int i = 0; i < digitos; ++i) limite *= 10;
  // With 8 digits, limite is 99999999, so SorteioPadrao draws codes from 0 to 99999998.
  limite -= 1;  // the number written with `digitos` nines
  std::int64_t codigo;
  do {
    codigo = sorteio(limite);
  } while (codigo == numeroDocumento || CodigoProibido(codigo, digitos));
  return codigo;
}

std::string ChaveSomenteCaracteresValidos(std::string_view chave) {
  return platform::UpperAscii(platform::OnlyLettersAndDigits(chave));
}

int GerarDigitoChaveAcesso(std::string_view chave43) {
  const std::string chave = ChaveSomenteCaracteresValidos(chave43);
  // Only 43 characters are accepted, so passing a whole 44-character key gives -1.
  if (chave.size() != kPesosChave.size()) return -1;
  int soma = 0;
  // A letter counts as its code minus '0', so 'A' is worth 17.
  for (std::size_t i = 0; i < chave.size(); ++i) soma += ValorCaractere(chave[i]) * (kPesosChave[i] - '0');
  const int resto = soma % 11;
  // Remainders of 0 or 1 give the digit 0. For example, a sum of 105 leaves 6, giving the digit 5.
  return resto <= 1 ? 0 : 11 - resto;
}

std::string GerarChaveAcesso(int codigoUF, platform::DateTime emissao, std::string_view CNPJCPF,
                             int serie, std::int64_t numero, int tipoEmissao, std::int64_t codigo,
                             int modelo, int siteAutorizador, const TSorteio& sorteio) {
  // The code is drawn with 8 digits even when a site is given; Zeros(codigo, 7) then keeps only
  // its last 7.
  if (codigo == 0 || codigo == -1)
    codigo = GerarCodigoDFe(numero, 8, sorteio);
  else if (codigo < 0)
    codigo = 0;
  std::string emitente = ChaveSomenteCaracteresValidos(CNPJCPF);
  // A longer emitter keeps its last 14 characters, and a shorter one is padded with leading zeros,
  // so an 11-digit CPF gets three zeros in front.
  if (emitente.size() > 14) emitente = emitente.substr(emitente.size() - 14);
  emitente.insert(0, 14 - emitente.size(), '0');

  // The widths are 2+4+14+2+3+9+1 = 35, the code part adds 8 to reach 43, and the check digit
  // makes 44.
  std::string chave = Zeros(codigoUF, 2) + emissao.Format("yymm") + emitente + Zeros(modelo, 2) +
                      Zeros(serie, 3) + Zeros(numero, 9) + Zeros(tipoEmissao, 1);
  chave += siteAutorizador > 0 ? Zeros(siteAutorizador, 1) + Zeros(codigo, 7) : Zeros(codigo, 8);
  return chave + std::to_string(GerarDigitoChaveAcesso(chave));
}

int ExtrairUFChaveAcesso(std::string_view chave) {
  return static_cast<int>(Numero(ChaveSomenteCaracteresValidos(chave), 1, 2));
}

int ExtrairModeloChaveAcesso(std::string_view chave) {
  return static_cast<int>(Numero(ChaveSomenteCaracteresValidos(chave), 21, 22));
}

int ExtrairSerieChaveAcesso(std::string_view chave) {
  const std::string c = ChaveSomenteCaracteresValidos(chave);
  // Model 59 has a 9-digit series, digits 23-31; every other model has 3 digits, 23-25.
  return static_cast<int>(Numero(c, 21, 22) == 59 ? Numero(c, 23, 31) : Numero(c, 23, 25));
}

int ExtrairTipoEmissaoChaveAcesso(std::string_view chave) {
  const std::string c = ChaveSomenteCaracteresValidos(chave);
  return Numero(c, 21, 22) == 59 ? 0 : static_cast<int>(Numero(c, 35, 35));
}

std::int64_t ExtrairCodigoChaveAcesso(std::string_view chave) {
  const std::string c = ChaveSomenteCaracteresValidos(chave);
  // Model 59 reads the code from digits 38-43, models 62, 66 and 99 from digits 37-43, and all
  // others from digits 36-43.
  switch (Numero(c, 21, 22)) {
    case 59: return Numero(c, 38, 43);
    case 62:
    case 66:
    case 99: return Numero(c, 37, 43);
    default: return Numero(c, 36, 43);
  }
}

int ExtrairDigitoChaveAcesso(std::string_view chave) {
  const std::string c = ChaveSomenteCaracteresValidos(chave);
  // The last character is the digit; if it is a letter, the result is -1.
  return c.empty() ? -1 : static_cast<int>(Numero(c, c.size(), c.size()));
}

std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave) {
  const std::string c = ChaveSomenteCaracteresValidos(chave);
  if (c.size() < 20) return "";
  // A CPF is the last 11 characters of the 14-character emitter field, i.e. digits 10-20
  // (1-based).
  return EmitentePessoaFisica(c) ? c.substr(9, 11) : c.substr(6, 14);
}

bool ValidarAnoMes(std::string_view AAMM) {
  if (AAMM.size() != 4) return false;
  for (char ch : AAMM)
    if (ch < '0' || ch > '9') return false;
  // Only the month is range-checked; any two-digit year passes.
  const int mes = (AAMM[2] - '0') * 10 + (AAMM[3] - '0');
  return mes >= 1 && mes <= 12;
}

bool ValidarChaveAcesso(std::string_view chave) {
  const std::string c = ChaveSomenteCaracteresValidos(chave);
  if (c.size() != kTamanhoChave) return false;
  // The digit is checked first; a key whose last character is not a digit yields -1 there and
  // fails.
  if (GerarDigitoChaveAcesso(c.substr(0, 43)) != ExtrairDigitoChaveAcesso(c)) return false;
  if (!CodigoUFValido(static_cast<int>(Numero(c, 1, 2)))) return false;
  if (!ValidarAnoMes(c.substr(2, 4))) return false;
  const std::string emitente = ExtrairCNPJCPFChaveAcesso(c);
  // Eleven characters mean a CPF was extracted; anything else is tested as a CNPJ.
  return emitente.size() == 11 ? CPFValido(emitente) : CNPJValido(emitente);
}

}  // namespace quenlo
