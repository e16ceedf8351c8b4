/*
 * Maps each state (UF) to the postal-code ranges it owns and answers whether an 8-digit CEP falls
 * in one of them. CEPNaFaixa scans the whole table in order, skipping rows of other states when a
 * UF is given, so a state with two rows (AM, DF, GO) is matched by either.
 */
#include "dfe/xml/validador_cep.h"

#include <array>

namespace quenlo::validador {

namespace {

// One inclusive range of a state; both ends are 8-digit texts so that text order equals numeric
// order.
struct FaixaCEP {
  std::string_view uf;
  std::string_view inicio;
  std::string_view fim;
};

// Inclusive ranges, compared as 8-digit texts.
constexpr std::array<FaixaCEP, 30> kFaixas = {{
    {"SP", "01000000", "19999999"}, {"RJ", "20000000", "28999999"},
    {"ES", "29000000", "29999999"}, {"MG", "30000000", "39999999"},
    {"BA", "40000000", "48999999"}, {"SE", "49000000", "49999999"},
    {"PE", "50000000", "56999999"}, {"AL", "57000000", "57999999"},
    {"PB", "58000000", "58999999"}, {"RN", "59000000", "59999999"},
    {"CE", "60000000", "63999999"}, {"PI", "64000000", "64999999"},
    {"MA", "65000000", "65999999"}, {"PA", "66000000", "68899999"},
    {"AP", "68900000", "68999999"}, {"AM", "69000000", "69299999"},
    {"AM", "69400000", "69899999"}, {"RR", "69300000", "69399999"},
    {"AC", "69900000", "69999999"}, {"DF", "70000000", "72799999"},
    {"DF", "73000000", "73699999"}, {"GO", "72800000", "72999999"},
    {"GO", "73700000", "76799999"}, {"RO", "76800000", "76999999"},
    {"TO", "77000000", "77999999"}, {"MT", "78000000", "78899999"},
    {"MS", "79000000", "79999999"}, {"PR", "80000000", "87999999"},
    {"SC", "88000000", "89999999"}, {"RS", "90000000", "99999999"},
}};

}  // namespace

// Example: "69350000" with uf "RR" skips every other state and lies in 69300000-69399999, so true;
// with "AM" it is false, since both AM rows leave 693xxxxx out. With an empty uf it is true,
// through the RR row.
bool CEPNaFaixa(std::string_view cep, std::string_view uf) {
  for (const auto& faixa : kFaixas) {
    if (!uf.empty() && faixa.uf != uf) continue;
    // Plain string comparison, so `cep` must have the same 8 digits as the bounds for the order to
    // be numeric.
    if (cep >= faixa.inicio && cep <= faixa.fim) return true;
  }
  return false;
}

}  // namespace quenlo::validador
