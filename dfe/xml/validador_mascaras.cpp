// Display masks of the document kinds (declared in validador_rotinas.h).
#include <string>

#include "dfe/xml/validador_gtin.h"
#include "dfe/xml/validador_rotinas.h"
#include "dfe/xml/validador_texto.h"
#include "platform/text/ascii.h"

namespace quenlo {

using namespace validador;

namespace {

// Fills each "9" of the pattern with the next character of the text.
std::string Posicional(const std::string& texto, std::string_view padrao) {
  // Pattern characters other than '9' are copied as they are. Callers size the text to the number
  // of '9's first, so every slot is filled.
  std::string saida;
  std::size_t i = 0;
  for (char c : padrao) {
    if (c == '9') {
      if (i < texto.size()) saida += texto[i++];
    } else {
      saida += c;
    }
  }
  return saida;
}

}  // namespace

std::string MascararCPF(std::string_view texto) {
  return Posicional(CompletarOuCortar(platform::OnlyDigits(texto), 11), "999.999.999-99");
}

std::string MascararCNPJ(std::string_view texto) {
  // Letters are kept so an alphanumeric CNPJ is masked the same way.
  return Posicional(CompletarOuCortar(platform::OnlyLettersAndDigits(texto), 14), "99.999.999/9999-99");
}

std::string MascararCAEPF(std::string_view texto) {
  return Posicional(CompletarOuCortar(platform::OnlyDigits(texto), 14), "999.999.999/999-99");
}

std::string MascararCNPJCPF(std::string_view texto) {
  // Counted without punctuation; a text that has neither 11 nor 14 characters comes back
  // unchanged.
  const std::size_t n = platform::OnlyLettersAndDigits(texto).size();
  if (n == 11) return MascararCPF(texto);
  if (n == 14) return MascararCNPJ(texto);
  return std::string(texto);
}

std::string MascararPlaca(std::string_view texto) {
  const std::string placa = platform::UpperAscii(platform::Trim(texto));
  // The first three characters, a dash, then up to four more: "abc1d23" becomes "ABC-1D23".
  return placa.substr(0, 3) + "-" + (placa.size() > 3 ? placa.substr(3, 4) : std::string());
}

std::string MascararCheque(std::string_view texto) {
  return Posicional(CompletarOuCortar(platform::Trim(texto), 7), "999999-9");
}

std::string MascararPIS(std::string_view texto) {
  return Posicional(CompletarOuCortar(platform::Trim(texto), 11), "99.99999.999.9");
}

std::string MascararCEP(std::string_view texto) {
  std::string cep = platform::OnlyDigits(texto);
  // Fewer than five digits are first aligned to five, so they also get the "000" suffix.
  if (cep.size() < 5) cep = CompletarOuCortar(cep, 5);
  // A five-digit CEP is the old form: the region without its suffix.
  if (cep.size() == 5)
    cep += "000";
  else
    cep = CompletarOuCortar(cep, 8);
  return Posicional(cep, "99999-999");
}

std::string MascararSUFRAMA(std::string_view texto) { return std::string(texto); }

std::string MascaraInscricaoEstadual(std::string_view ie, std::string_view uf) {
  const std::string estado = platform::UpperAscii(uf);
  // Counted without punctuation: "20.040.040-1" is a 9-digit RN number and
  // must not get the 10-digit mask, which would shift its digits.
  const std::size_t n = platform::OnlyLettersAndDigits(ie).size();
  // Each '*' takes one character; AplicarMascara fills the slots from the right.
  if (estado == "AC") return "**.***.***/***-**";
  if (estado == "AL" || estado == "AP" || estado == "ES" || estado == "MA" || estado == "PI")
    return "*********";
  if (estado == "AM" || estado == "GO" || estado == "MS" || estado == "SE")
    return "**.***.***-*";
  if (estado == "BA") return "*******-**";
  if (estado == "CE" || estado == "PB" || estado == "RR") return "********-*";
  if (estado == "DF") return "***********-**";
  if (estado == "MT") return "**********-*";
  if (estado == "MG") return "***.***.***/****";
  if (estado == "PA") return "**-******-*";
  if (estado == "PR") return "***.*****-**";
  if (estado == "PE") return n > 9 ? "**.*.***.*******-*" : "*******-**";
  if (estado == "RJ") return "**.***.**-*";
  if (estado == "RN") return n > 9 ? "**.*.***.***-*" : "**.***.***-*";
  if (estado == "RS") return "***/*******";
  if (estado == "RO") return "*************-*";
  if (estado == "SC") return "***.***.***";
  if (estado == "SP")
    return !ie.empty() && (ie.front() == 'P' || ie.front() == 'p') ? "*-********.*/***"
                                                                   : "***.***.***.***";
  if (estado == "TO") return n == 11 ? "**.**.******-*" : "**.***.***-*";
  // Other UFs get one '*' per letter or digit, which adds no punctuation.
  return std::string(n, '*');
}

std::string MascararInscricaoEstadual(std::string_view ie, std::string_view uf) {
  // "ISENTO" is returned exactly as given, blanks and case kept.
  if (platform::EqualsIgnoreCase(platform::Trim(ie), "ISENTO")) return std::string(ie);
  return AplicarMascara(platform::OnlyLettersAndDigits(ie), MascaraInscricaoEstadual(ie, uf));
}

// Fills the '*' slots from the right with the trimmed text. Leftover slots become '0', and
// characters beyond the slots are dropped. Example: "123" with "**.*" gives "12.3", and "5" gives
// "00.5".
std::string AplicarMascara(std::string_view texto, std::string_view mascara) {
  const std::string valor = platform::Trim(texto);
  std::string saida(mascara.size(), ' ');
  std::size_t restantes = valor.size();
  for (std::size_t i = mascara.size(); i-- > 0;) {
    if (mascara[i] == '*')
      saida[i] = restantes > 0 ? valor[--restantes] : '0';
    else
      saida[i] = mascara[i];
  }
  return saida;
}

std::string DigitoGTIN(std::string_view corpo) {
  return std::to_string(CalcularDigitoGTIN(corpo));
}

}  // namespace quenlo
