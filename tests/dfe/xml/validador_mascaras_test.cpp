// Display masks and Formatar.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dfe/xml/validador.h"
#include "dfe/xml/validador_rotinas.h"

namespace quenlo {
namespace {

// Each routine returns its input masked. Input shorter than the mask is padded with zeros on the
// left, so CPF "1234" becomes "000.000.012-34", and input that is already punctuated is masked
// back to the same text. CNJPCPF picks its mask by length and returns text of neither length, such
// as "12345", unchanged. For CEP, five or fewer digits are taken as the prefix: "123" is padded to
// "00123" and "-000" is added. Seven digits are padded on the left, and nine are cut to eight.
TEST(Mascaras, ByRoutine) {
  using Rotina = std::function<std::string(std::string_view)>;
  // Holding the routine as a std::function lets every string_view-to-string masking routine share
  // one table.
  struct Caso {
    const char* nome;
    Rotina rotina;
    const char* entrada;
    const char* saida;
  } casos[] = {
      {"CPF", MascararCPF, "11144477735", "111.444.777-35"},
      {"CPF", MascararCPF, "1234", "000.000.012-34"},
      {"CPF", MascararCPF, "111.444.777-35", "111.444.777-35"},
      {"CNPJ", MascararCNPJ, "11222333000181", "11.222.333/0001-81"},
      {"CNPJ", MascararCNPJ, "12ABC34501DE35", "12.ABC.345/01DE-35"},
      {"CNPJ", MascararCNPJ, "1", "00.000.000/0000-01"},
      {"CAEPF", MascararCAEPF, "12345678901242", "123.456.789/012-42"},
      {"CNPJCPF", MascararCNPJCPF, "11144477735", "111.444.777-35"},
      {"CNPJCPF", MascararCNPJCPF, "11.222.333/0001-81", "11.222.333/0001-81"},
      {"CNPJCPF", MascararCNPJCPF, "12ABC34501DE35", "12.ABC.345/01DE-35"},
      {"CNPJCPF", MascararCNPJCPF, "12345", "12345"},
      {"Cheque", MascararCheque, " 1234560 ", "123456-0"},
      {"Cheque", MascararCheque, "12345", "001234-5"},
      {"Cheque", MascararCheque, "123456789", "123456-7"},  // cut to its first 7
      {"PIS", MascararPIS, "12054512984", "12.05451.298.4"},
      {"CEP", MascararCEP, "01310100", "01310-100"},
      {"CEP", MascararCEP, "01310", "01310-000"},
      {"CEP", MascararCEP, "123", "00123-000"},
      {"CEP", MascararCEP, "1310100", "01310-100"},
      {"CEP", MascararCEP, "013101009", "01310-100"},
      {"SUFRAMA", MascararSUFRAMA, "20.000124-8", "20.000124-8"},
      {"Placa", MascararPlaca, " abc1d23 ", "ABC-1D23"},
      {"Placa", MascararPlaca, "AB", "AB-"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.rotina(c.entrada), c.saida) << c.nome << " " << c.entrada;
}

// The mask depends on the state. AL returns the digits bare, and PE, RN and TO pick a mask by how
// many digits they get. A lower-case UF is accepted, an unknown UF returns the bare letters and
// digits, and "Isento" passes through untouched.
TEST(Mascaras, StateRegistrations) {
  struct Caso {
    const char* ie;
    const char* uf;
    const char* saida;
  } casos[] = {
      {"0100482300112", "AC", "01.004.823/001-12"},
      {"240000048", "AL", "240000048"},
      {"109876547", "go", "10.987.654-7"},
      {"12345663", "BA", "0123456-63"},
      {"060000015", "CE", "06000001-5"},
      {"0730000100109", "DF", "07300001001-09"},
      {"00130000019", "MT", "0013000001-9"},
      {"0623079040081", "MG", "062.307.904/0081"},
      {"159999995", "PA", "15-999999-5"},
      {"1234567850", "PR", "123.45678-50"},
      {"18100100000049", "PE", "18.1.001.0000004-9"},
      {"032141840", "PE", "0321418-40"},
      {"99999993", "RJ", "99.999.99-3"},
      {"2004004010", "RN", "20.0.400.401-0"},
      {"200400401", "RN", "20.040.040-1"},
      {"2243658792", "RS", "224/3658792"},
      {"00000000625213", "RO", "0000000062521-3"},
      {"251040852", "SC", "251.040.852"},
      {"271234563", "SE", "27.123.456-3"},
      {"110042490114", "SP", "110.042.490.114"},
      {"P011004243002", "SP", "P-01100424.3/002"},
      {"29010227836", "TO", "29.01.022783-6"},
      {"290227836", "TO", "29.022.783-6"},
      {"12-34", "XX", "1234"},  // one star per letter or digit
      {"Isento", "SP", "Isento"},
      {"11.004.249/0114", "SP", "110.042.490.114"},
      // Already punctuated: the masks are chosen by the digits, not the text.
      {"20.040.040-1", "RN", "20.040.040-1"},
      {"29.01.022783-6", "TO", "29.01.022783-6"},
      {"0321418-40", "PE", "0321418-40"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(MascararInscricaoEstadual(c.ie, c.uf), c.saida) << c.uf << " " << c.ie;
}

// AplicarMascara fills the mask's stars from the right end of the text, and stars left over become
// zeros. For example, "12345" into "**.***.***-*" yields "00.001.234-5". The spaces around " 12345
// " take no star, and an empty mask gives an empty result whatever the text.
TEST(Mascaras, ApplyMaskFromTheRight) {
  struct Caso {
    const char* texto;
    const char* mascara;
    const char* saida;
  } casos[] = {
      {"12345", "**.***.***-*", "00.001.234-5"},
      {" 12345 ", "***-*", "234-5"},  // surplus on the left is dropped
      {"", "*-*", "0-0"},
      {"AB", "", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(AplicarMascara(c.texto, c.mascara), c.saida) << c.texto;
}

// Formatar strips punctuation, upper-cases letters and trims before masking by the kind given to
// SetTipoDocto. The complement carries the UF that the state registration mask needs. GTIN and
// e-mail are only trimmed, and the e-mail keeps its letter case.
TEST(Mascaras, FormatarNormalisesThenFormatsByKind) {
  struct Caso {
    TFiscValTipoDocto tipo;
    const char* documento;
    const char* complemento;
    const char* saida;
  } casos[] = {
      {docCPF, "111.444.777-35", "", "111.444.777-35"},
      {docCNPJ, "12abc34501de35", "", "12.ABC.345/01DE-35"},
      {docCEP, "01310", "", "01310-000"},
      {docPlacaMercosul, "abc-1d23", "", "ABC-1D23"},
      {docInscEst, "109.876.547", "GO", "10.987.654-7"},
      {docGTIN, " 7891000315507 ", "", "7891000315507"},
      {docEmail, " Fulano@Empresa.com ", "", "Fulano@Empresa.com"},
  };
  for (const auto& c : casos) {
    // A fresh validator per case keeps one row's kind and complement from carrying into the next.
    TFiscValidador v;
    v.SetTipoDocto(c.tipo);
    v.SetComplemento(c.complemento);
    v.SetDocumento(c.documento);
    EXPECT_EQ(v.Formatar(), c.saida) << c.documento;
  }
}

}  // namespace
}  // namespace quenlo
