/*
 * Computes the GS1 check digit of a GTIN body, extracts the three-digit GS1 prefix of a full GTIN
 * and tests that prefix against a fixed table of accepted ranges. The digit and the prefix both
 * align their input to a fixed width first, 13 for the body and 14 for the full code, so every
 * GTIN length shares one weighting and one prefix position.
 */
#include "dfe/xml/validador_gtin.h"

#include <array>

#include "dfe/xml/validador_texto.h"

namespace quenlo::validador {

namespace {

// An inclusive range of three-digit prefixes.
struct FaixaPrefixo {
  int inicio;
  int fim;
  bool usoRestrito;  // restricted circulation, coupons, ISSN/ISBN and the like
};

// In lookup order; the first range holding the prefix accepts it.
constexpr FaixaPrefixo kFaixas[] = {
    {0, 19, false},    {20, 29, true},    {30, 39, false},   {40, 49, true},
    {50, 59, true},    {60, 139, false},  {200, 299, true},  {300, 379, false},
    {380, 380, false}, {383, 383, false}, {385, 385, false}, {387, 387, false},
    {389, 389, false}, {400, 440, false}, {450, 459, false}, {490, 499, false},
    {460, 469, false}, {470, 470, false}, {471, 471, false}, {474, 474, false},
    {475, 475, false}, {476, 476, false}, {477, 477, false}, {478, 478, false},
    {479, 479, false}, {480, 480, false}, {481, 481, false}, {482, 482, false},
    {483, 483, false}, {484, 484, false}, {485, 485, false}, {486, 486, false},
    {487, 487, false}, {488, 488, false}, {489, 489, false}, {500, 509, false},
    {520, 521, false}, {528, 528, false}, {529, 529, false}, {530, 530, false},
    {531, 531, false}, {535, 535, false}, {539, 539, false}, {540, 549, false},
    {560, 560, false}, {569, 569, false}, {570, 579, false}, {590, 590, false},
    {594, 594, false}, {599, 599, false}, {600, 601, false}, {603, 603, false},
    {604, 604, false}, {608, 608, false}, {609, 609, false}, {611, 611, false},
    {613, 613, false}, {615, 615, false}, {616, 616, false}, {618, 618, false},
    {619, 619, false}, {620, 620, false}, {621, 621, false}, {622, 622, false},
    {623, 623, false}, {624, 624, false}, {625, 625, false}, {626, 626, false},
    {627, 627, false}, {628, 628, false}, {629, 629, false}, {640, 649, false},
    {690, 699, false}, {700, 709, false}, {729, 729, false}, {730, 739, false},
    {740, 740, false}, {741, 741, false}, {742, 742, false}, {743, 743, false},
    {744, 744, false}, {745, 745, false}, {746, 746, false}, {750, 750, false},
    {754, 755, false}, {759, 759, false}, {760, 769, false}, {770, 771, false},
    {773, 773, false}, {775, 775, false}, {777, 777, false}, {778, 779, false},
    {780, 780, false}, {784, 784, false}, {786, 786, false}, {789, 790, false},
    {800, 839, false}, {840, 849, false}, {850, 850, false}, {858, 858, false},
    {859, 859, false}, {860, 860, false}, {865, 865, false}, {867, 867, false},
    {868, 869, false}, {870, 879, false}, {880, 880, false}, {884, 884, false},
    {885, 885, false}, {888, 888, false}, {890, 890, false}, {893, 893, false},
    {896, 896, false}, {899, 899, false}, {900, 919, false}, {930, 939, false},
    {940, 949, false}, {950, 950, true},  {951, 951, true},  {955, 955, false},
    {958, 958, false}, {960, 969, true},  {977, 977, true},  {978, 979, true},
    {980, 980, true},  {981, 984, true},  {990, 999, true},
};
// Pins the table at 127 rows; adding or removing a range means updating this count.
static_assert(std::size(kFaixas) == 127);

}  // namespace

// After alignment, index 0, 2, ..., 12 weigh 3, so the body's last digit always weighs 3.
// Non-digits count as 0.
int CalcularDigitoGTIN(std::string_view corpo) {
  const std::string alinhado = CompletarOuCortar(corpo, 13);
  int soma = 0;
  for (std::size_t i = 0; i < alinhado.size(); ++i) {
    const int valor = platform::IsDigit(alinhado[i]) ? Valor(alinhado[i]) : 0;
    soma += valor * (i % 2 == 0 ? 3 : 1);  // position 1, 3, ... weighs 3
  }
  // The outer % 10 turns a sum that is already a multiple of 10 into digit 0 instead of 10.
  // Example: body "0400638133393" sums to 89, so the digit is (10 - 9) % 10 = 1.
  return (10 - soma % 10) % 10;
}

// A 14-character form starting with six zeros is taken as a GTIN-8, whose prefix sits at indexes
// 6-8. Any other form skips the indicator digit at index 0 and reads indexes 1-3.
int PrefixoGTIN(std::string_view gtin) {
  const std::string gtin14 = CompletarOuCortar(gtin, 14);
  const bool gtin8 = gtin14.compare(0, 6, "000000") == 0;
  const std::string prefixo = gtin14.substr(gtin8 ? 6 : 1, 3);
  // Each of the three characters becomes one decimal place, so "789" yields 789.
  return Valor(prefixo[0]) * 100 + Valor(prefixo[1]) * 10 + Valor(prefixo[2]);
}

// Only containment is tested; the first range holding the prefix returns true. Prefixes in gaps,
// such as 140-199 or 381, are rejected.
bool PrefixoGTINValido(int prefixo) {
  for (const auto& faixa : kFaixas)
    if (prefixo >= faixa.inicio && prefixo <= faixa.fim) return true;
  return false;
}

}  // namespace quenlo::validador
