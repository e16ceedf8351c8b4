/*
 * Turns a date-time text into a platform::DateTime. The text is normalised and split into a date
 * part and a time part. The date fields are picked either by length or by the pattern's field
 * order, and the result is encoded once at the end. Any malformed piece raises through Invalid,
 * with the original text in the message.
 */
#include "dfe/xml/data_hora_texto.h"

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

[[noreturn]] void Invalid(std::string_view texto) {
  throw platform::Exception("'" + std::string(texto) + "' is not a valid date and time");
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Allows at most 4 digits, so stoi cannot overflow, and signs or blanks are refused.
int Number(std::string_view s, std::string_view texto) {
  if (!AllDigits(s) || s.size() > 4) Invalid(texto);
  return std::stoi(std::string(s));
}

// A year written with two digits falls in 1950-2049, so "24" is 2024.
constexpr int kPivoAnoDoisDigitos = 50;

int Ano(std::string_view y, std::string_view texto) {
  const int ano = Number(y, texto);
  // Three or four digits are taken as written. Examples: "24" gives 2024 and "75" gives 1975.
  if (y.size() > 2) return ano;
  return ano + (ano < kPivoAnoDoisDigitos ? 2000 : 1900);
}

// Date separators are interchangeable in text and pattern alike.
std::string SeparadoresComoBarra(std::string s) {
  for (char& c : s)
    if (c == '-' || c == '.') c = '/';
  return s;
}

// Empty pieces are kept: "10::30" gives three parts with an empty middle one, which Number then
// refuses.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

}  // namespace

platform::DateTime LerDataHoraTexto(std::string_view texto, std::string_view formato) {
  std::string t = platform::Trim(platform::UpperAscii(texto));
  std::string noZ;
  // Every "Z" is dropped, not only a trailing one.
  for (char c : t)
    if (c != 'Z') noZ += c;
  t = platform::Trim(noZ);
  if (t.empty()) Invalid(texto);

  std::size_t cut = t.find_first_of("T ");
  // The date part is cut to 10 characters, so anything glued onto the end of a full date is
  // ignored.
  std::string datePart = t.substr(0, cut).substr(0, 10);
  std::string timePart = cut == std::string::npos ? std::string() : platform::Trim(t.substr(cut + 1));
  datePart = SeparadoresComoBarra(datePart);

  std::string y, m, d;
  if (datePart.find('/') == std::string::npos) {
    if (!AllDigits(datePart)) Invalid(texto);
    if (datePart.size() == 8) {
      y = datePart.substr(0, 4), m = datePart.substr(4, 2), d = datePart.substr(6, 2);
    } else if (datePart.size() == 6) {
      // Example: "202403" reads as March 2024, day 1.
      y = datePart.substr(0, 4), m = datePart.substr(4, 2), d = "01";
    } else {
      Invalid(texto);
    }
  } else if (datePart.size() == 7) {
    const std::vector<std::string> parts = Split(datePart, '/');
    if (parts.size() != 2) Invalid(texto);
    // A two-character first field is the month, so "03/2024" and "2024/03" both give March 2024.
    if (parts[0].size() == 2)
      m = parts[0], y = parts[1];
    else
      y = parts[0], m = parts[1];
    d = "01";
  } else {
    const std::vector<std::string> parts = Split(datePart, '/');
    if (parts.size() != 3) Invalid(texto);
    // Only the pattern's date fields give the order ("DD-MM-YYYY HH:NN:SS").
    std::string padrao = platform::Trim(platform::UpperAscii(formato));
    padrao = SeparadoresComoBarra(padrao.substr(0, padrao.find_first_of("T ")));
    const std::vector<std::string> order = Split(padrao, '/');
    if (order.size() != 3) Invalid(texto);
    // Fields are matched by the first letter of each pattern field. A pattern without a Y, M or D
    // field leaves that value empty, and Number then raises.
    for (std::size_t i = 0; i < 3 && i < order.size(); ++i) {
      if (!order[i].empty() && order[i][0] == 'Y') y = parts[i];
      if (!order[i].empty() && order[i][0] == 'M') m = parts[i];
      if (!order[i].empty() && order[i][0] == 'D') d = parts[i];
    }
  }
  if (y == "0000") return platform::DateTime();

  int hh = 0, nn = 0, ss = 0;
  if (!timePart.empty()) {
    // Drop a trailing zone, then fractional seconds.
    const std::size_t zone = timePart.find_first_of("+- ");
    // Example: "10:30:00.123-03:00" becomes "10:30:00".
    if (zone != std::string::npos) timePart.erase(zone);
    const std::size_t frac = timePart.find('.');
    if (frac != std::string::npos) timePart.erase(frac);
    const std::vector<std::string> parts = Split(timePart, ':');
    if (parts.size() < 2 || parts.size() > 3) Invalid(texto);
    hh = Number(parts[0], texto);
    nn = Number(parts[1], texto);
    if (parts.size() == 3) ss = Number(parts[2], texto);
  }
  const auto result = platform::DateTime::TryEncode(Ano(y, texto), Number(m, texto),
                                                    Number(d, texto), hh, nn, ss);
  // A date or time that the encoder refuses also raises.
  if (!result) Invalid(texto);
  return *result;
}

}  // namespace quenlo
