/*
 * Stateless text helpers for fiscal documents. They hash two concatenated strings with SHA-1 into
 * Base64, add a default-namespace attribute to an element's first tag, choose the current time
 * from a time-zone setting and zero-pad short numbers. The time helper parses the manual offset
 * through the local parser and falls back to local time whenever the offset text does not parse.
 */
#include "dfe/ssl/dfe_util_texto.h"

#include <openssl/sha.h>

#include <cmath>
#include <optional>

#include "platform/certstore/base64.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

// Minutes of an offset text "+HH:MM" or "-HH:MM"; nullopt when it is not one.
std::optional<int> MinutosDoFuso(std::string_view texto) {
  const std::string t = platform::Trim(texto);
  // After trimming, only the exact shape sign, two digits, colon, two digits is accepted, so
  // "-3:00" and "03:00" give nullopt.
  if (t.size() != 6 || (t[0] != '+' && t[0] != '-') || t[3] != ':') return std::nullopt;
  for (std::size_t i : {1u, 2u, 4u, 5u})
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  const int horas = (t[1] - '0') * 10 + (t[2] - '0');
  const int minutos = (t[4] - '0') * 10 + (t[5] - '0');
  // Hours above 14 and minutes above 59 are rejected; "-03:00" gives 3*60 = 180, returned as -180.
  if (horas > 14 || minutos > 59) return std::nullopt;
  const int total = horas * 60 + minutos;
  return t[0] == '-' ? -total : total;
}

}  // namespace

std::string CalcularHashSHA1Base64(std::string_view a, std::string_view b) {
  const std::string dados = std::string(a) + std::string(b);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), digest);
  return platform::certstore::EncodeBase64(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string IncluirNamespaceElemento(std::string_view elemento, std::string_view nameSpaceURI) {
  std::string s(elemento);
  const std::size_t inicio = s.find('<');
  if (inicio == std::string::npos || nameSpaceURI.empty()) return s;
  const std::size_t fim = s.find('>', inicio);
  if (fim == std::string::npos) return s;
  // Only the literal "xmlns=" inside the first tag counts; a prefixed "xmlns:p=" does not stop the
  // insertion.
  if (s.substr(inicio, fim - inicio).find("xmlns=") != std::string::npos) return s;
  std::size_t onde = fim;
  // Inserting before the slash turns "<a/>" into `<a xmlns="u"/>` instead of placing the attribute
  // after the slash.
  if (onde > inicio && s[onde - 1] == '/') --onde;  // an empty element "<a/>"
  s.insert(onde, " xmlns=\"" + std::string(nameSpaceURI) + "\"");
  return s;
}

platform::DateTime DataHoraFusoConfigurado(const TTimeZoneConf& fuso, platform::DateTime agoraLocal,
                                           platform::DateTime agoraUtc) {
  if (fuso.ModoDeteccao != tzManual) return agoraLocal;
  const std::optional<int> minutos = MinutosDoFuso(fuso.TimeZoneStr);
  if (!minutos) return agoraLocal;
  // Offset minutes become milliseconds added to UTC; -180 minutes gives -10,800,000 ms.
  return platform::DateTime::FromTotalMilliseconds(agoraUtc.TotalMilliseconds() +
                                                   static_cast<std::int64_t>(*minutos) * 60000);
}

std::string ZerosAEsquerdaTresDigitos(std::string_view texto) {
  const std::string t = platform::Trim(texto);
  const bool numeroCurto =
      !t.empty() && t.size() <= 2 && t.find_first_not_of("0123456789") == std::string::npos;
  // "7" -> "007" and " 42 " -> "042"; "123", "7a" and "" come back trimmed only.
  return numeroCurto ? std::string(3 - t.size(), '0') + t : t;
}

}  // namespace quenlo
