#pragma once
// Access keys of fiscal documents (44 characters): building one, its check
// digit, checking a key and taking it apart, and the random numeric code
// that goes inside. Keys are read keeping only digits and upper-case letters
// (a CNPJ may hold letters); everything else in the text is ignored.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text/datetime.h"

namespace quenlo {

// Draws a number in [0, limite). The default draws from the system's
// random source; tests pass their own.
using TSorteio = std::function<std::int64_t(std::int64_t limite)>;
std::int64_t SorteioPadrao(std::int64_t limite);

// A random code of `digitos` digits (1 to 9) below the number written with
// that many nines, drawn again while it equals `numeroDocumento` or one of
// the 20 codes nobody may use (the ten repeated-digit codes and the ten
// ascending runs such as 12345678).
std::int64_t GerarCodigoDFe(std::int64_t numeroDocumento, int digitos = 8,
                            const TSorteio& sorteio = SorteioPadrao);

// The key's check digit over its first 43 characters (weights 4, 3, 2, 9,
// 8 ... from the left); -1 when the text does not hold 43 characters.
int GerarDigitoChaveAcesso(std::string_view chave43);

// The 44-character key: state, "YYMM" of the emission, emitter padded to 14,
// model, series (3), number (9), emission type, then an 8-digit code, or the
// 1-digit site followed by a 7-digit code when `siteAutorizador` is above
// zero, then the check digit. A code of 0 or -1 is drawn at random; any other
// negative code is 0.
std::string GerarChaveAcesso(int codigoUF, platform::DateTime emissao, std::string_view CNPJCPF,
                             int serie, std::int64_t numero, int tipoEmissao, std::int64_t codigo,
                             int modelo = 55, int siteAutorizador = 0,
                             const TSorteio& sorteio = SorteioPadrao);

// Parts of a key (after keeping digits and letters).
std::string ChaveSomenteCaracteresValidos(std::string_view chave);
int ExtrairUFChaveAcesso(std::string_view chave);
int ExtrairModeloChaveAcesso(std::string_view chave);
int ExtrairSerieChaveAcesso(std::string_view chave);  // digits 23-31 for model 59
int ExtrairTipoEmissaoChaveAcesso(std::string_view chave);  // 0 for model 59
std::int64_t ExtrairCodigoChaveAcesso(std::string_view chave);
int ExtrairDigitoChaveAcesso(std::string_view chave);
// The emitter's CNPJ (14 characters), or its CPF (11 digits) when the model,
// series and emission type say the emitter is a person.
std::string ExtrairCNPJCPFChaveAcesso(std::string_view chave);

// True for a 44-character key whose check digit matches, whose state code
// is valid, whose "YYMM" is a year and month, and whose emitter passes the
// CNPJ (or CPF) test.
bool ValidarChaveAcesso(std::string_view chave);

// Four digits "YYMM" with a month 01 to 12.
bool ValidarAnoMes(std::string_view AAMM);

}  // namespace quenlo
