// Document checks by kind. Check digits of every vector were worked out by
// hand from the kind's published rule; the sums are written beside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/xml/validador.h"
#include "dfe/xml/validador_rotinas.h"
#include "platform/error.h"

namespace quenlo {
namespace {

// One row of expected results. mensagem is the exact text VerificarDocumento returns, and
// derivacao, printed only when a row fails, shows how the check digits were summed.
struct Caso {
  const char* documento;
  std::string mensagem;  // empty: valid
  const char* derivacao = "";
};

// Runs every row with the same kind and complement; the complement carries the UF for kinds that
// check against a state.
void Conferir(TFiscValTipoDocto tipo, const std::vector<Caso>& casos,
              const char* complemento = "") {
  for (const auto& c : casos)
    EXPECT_EQ(VerificarDocumento(tipo, c.documento, complemento), c.mensagem)
        << "[" << c.documento << "] " << c.derivacao;
}

// A wrong check digit gives "CPF inválido.", while all-equal digits give "CPF inválido !", so the
// message tells which path refused the number. Inner spaces are not removed and fail the digits
// rule, but " .-" reduces to nothing and counts as empty.
TEST(Validador, CPF) {
  Conferir(docCPF, {
      {"111.444.777-35", "", "111444777 x 10..2 = 162, r 8 -> 3; +3 x 11..2 = 204, r 6 -> 5"},
      {"11144477735", ""},
      {"111.444.777-36", "CPF inválido.", "second digit changed"},
      {"111.444.777-45", "CPF inválido.", "first digit changed"},
      {"111.111.111-11", "CPF inválido !"},
      {"00000000000", "CPF inválido !"},
      {"1114447773", "CPF deve ter 11 dígitos. (Apenas números)"},
      {"111444777356", "CPF deve ter 11 dígitos. (Apenas números)"},
      {"1114447773A", "CPF deve ter 11 dígitos. (Apenas números)"},
      {"111 444 777 35", "CPF deve ter 11 dígitos. (Apenas números)"},
      {"", "CPF não pode ser vazio."},
      {" .-", "CPF não pode ser vazio."},
  });
}

// Letters are accepted before the check characters and are upper-cased before summing. A symbol
// such as "#" fails the length rule, not the digit rule.
TEST(Validador, CNPJIncludingAlphanumeric) {
  Conferir(docCNPJ, {
      {"11.222.333/0001-81", "", "5,4,3,2,9..2 = 102, r 3 -> 8; 6,5,4,3,2,9..2 = 120, r 10 -> 1"},
      {"11.222.333/0001-82", "CNPJ inválido."},
      {"11.222.333/0001-71", "CNPJ inválido."},
      {"12.ABC.345/01DE-35", "", "letters by code - 48 (A=17): 459, r 8 -> 3; 424, r 6 -> 5"},
      {"12.abc.345/01de-35", "", "letters are upper-cased first"},
      {"12.ABC.345/01DE-36", "CNPJ inválido."},
      {"12.ABC.345/01DE-3A", "CNPJ inválido.", "check characters are digits"},
      {"00000000000000", "CNPJ inválido."},
      {"1122233300018", "CNPJ deve ter 14 dígitos. (Apenas números)"},
      {"11.222.333/0001-8#", "CNPJ deve ter 14 dígitos. (Apenas números)"},
      {"", "CNPJ não pode ser vazio."},
  });
}

// A ten-digit text is reported against the CPF rule and a twelve-digit one against the CNPJ rule.
TEST(Validador, CNPJOrCPFByLength) {
  EXPECT_EQ(VerificarCNPJCPF("111.444.777-35"), "");
  EXPECT_EQ(VerificarCNPJCPF("11.222.333/0001-81"), "");
  EXPECT_EQ(VerificarCNPJCPF("1114447773"), "CPF deve ter 11 dígitos. (Apenas números)");
  EXPECT_EQ(VerificarCNPJCPF("111444777356"), "CNPJ deve ter 14 dígitos. (Apenas números)");
  // Only eight digits, but fourteen characters: still a CNPJ.
  EXPECT_EQ(VerificarCNPJCPF("12.ABC.345/01DE-35"), "");
}

// With SetExibeDigitoCorreto the failure message ends with the computed check digit, and the
// wording differs by kind: the cheque says "correto", and CNPJ and CAEPF write "Digito" without
// the accent. DigitoCalculado returns the same digits without the text.
TEST(Validador, WrongDigitMessagesShowTheComputedDigitOnRequest) {
  struct C {
    TFiscValTipoDocto tipo;
    const char* documento;
    std::string mensagem;
    std::string digito;
  } casos[] = {
      {docCPF, "11144477736", "CPF inválido... Dígito calculado: 35", "35"},
      {docCNPJ, "11222333000182", "CNPJ inválido... Digito calculado: 81", "81"},
      {docPIS, "12054512985", "PIS inválido... Dígito calculado: 4", "4"},
      {docNumCheque, "1234561", "Número de Cheque inválido... Dígito correto: 0", "0"},
      {docCartaoCredito, "79927398710", "Numero do Cartão Inválido... Dígito calculado: 3", "3"},
      {docSuframa, "100000003", "Número SUFRAMA inválido. Dígito calculado: 2", "2"},
      {docGTIN, "7891000315508", "Código GTIN inválido. Dígito calculado: 7", "7"},
      {docRenavam, "00639884963", "RENAVAM inválido... Dígito calculado: 2", "2"},
      {docCAEPF, "12345678901243", "CAEPF inválido... Digito calculado: 42", "42"},
  };
  for (const auto& c : casos) {
    TFiscValidador v;
    v.SetTipoDocto(c.tipo);
    v.SetExibeDigitoCorreto(true);
    v.SetDocumento(c.documento);
    EXPECT_FALSE(v.Validar()) << c.documento;
    EXPECT_EQ(v.MsgErro(), c.mensagem);
    EXPECT_EQ(v.DigitoCalculado(), c.digito) << c.documento;
  }
}

// EX is accepted beside the state codes, and lower case is upper-cased, but three letters fail.
TEST(Validador, UF) {
  Conferir(docUF, {{"SP", ""}, {"SE", ""}, {"EX", ""}, {"sp", ""},  // upper-cased first
                   {"XX", "UF inválido: XX"}, {"SPA", "UF inválido: SPA"}});
}

// The cheque's dash is dropped, but a letter gets its own message. SUFRAMA asks for at least nine
// digits, so a letter in ninth place fails the same way eight digits do.
TEST(Validador, PISChequeSuframaRenavam) {
  Conferir(docPIS, {
      {"120.5451.298-4", "", "1205451298 x 3,2,9..2 = 161, r 7 -> 4"},
      {"12054512985", "PIS inválido."},
      {"1205451298", "PIS deve ter 11 dígitos. (Apenas números)"},
  });
  Conferir(docNumCheque, {
      {"1234560", "", "123456, weights 2..7 from the right: 6x2+5x3+4x4+3x5+2x6+1x7 = 77, r 0 -> 0"},
      {"1234561", "Número de Cheque inválido."},
      {"123456-0", "", "the dash is ignored"},
      {"12345A0", "Digite apenas os números do Cheque"},
  });
  Conferir(docSuframa, {
      {"100000002", "", "10000000 x 9..2 = 9, r 9 -> 2"},
      {"200001248", "", "20000124 x 9..2 = 36, r 3 -> 8"},
      {"200001247", "Número SUFRAMA inválido."},
      {"20000124", "Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)"},
      {"20000124X", "Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)"},
  });
  Conferir(docRenavam, {
      {"00639884962", "", "0063988496 x 3,2,9..2 = 284, 2840 mod 11 = 2"},
      {"00639884963", "RENAVAM inválido."},
      {"0063988496", "RENAVAM deve ter 11 dígitos. (Apenas números)"},
  });
}

// Weights alternate from the rightmost digit, so cards of 11, 15 and 16 digits are judged alike. A
// space fails before any sum is taken.
TEST(Validador, CreditCardWeighsFromTheRight) {
  Conferir(docCartaoCredito, {
      {"4111111111111111", "", "16 digits"},
      {"79927398713", "", "11 digits: weighing from the left would give 5"},
      {"378282246310005", "", "15 digits"},
      {"79927398710", "Numero do Cartão Inválido."},
      {"378282246310006", "Numero do Cartão Inválido."},
      {"4111 1111", "Cartão deve ter apenas Números"},
  });
}

// Without a UF the code only has to fall in some state's range; with a UF it must fall in that
// state's range. Here the UF is trimmed but not upper-cased, so " RJ " passes while "rj" is
// refused, unlike the docUF kind.
TEST(Validador, CEP) {
  Conferir(docCEP, {{"01310-100", ""}, {"99999999", ""}, {"69400000", ""},
                    {"00999999", "CEP inválido !"},
                    {"78950000", "CEP inválido !", "between the MT and MS ranges"},
                    {"0131010", "CEP deve ter 8 dígitos. (Apenas números)"},
                    {"0131010A", "CEP deve ter 8 dígitos. (Apenas números)"}});
  Conferir(docCEP, {{"01310100", ""}, {"19999999", ""},
                    {"20000000", "CEP inválido para SP !"},
                    {"00999999", "CEP inválido para SP !"}},
           "SP");
  Conferir(docCEP, {{"01310100", "CEP inválido para RJ !"}, {"28999999", ""}}, "RJ");
  Conferir(docCEP, {{"69300000", "CEP inválido para AM !"}, {"69899999", ""}}, "AM");
  Conferir(docCEP, {{"73000000", ""}, {"72800000", "CEP inválido para DF !"}}, "DF");
  Conferir(docCEP, {{"78950000", "CEP inválido para MT !"}}, "MT");
  Conferir(docCEP, {{"78950000", "CEP inválido para MS !"}}, "MS");
  Conferir(docCEP, {{"01310100", "UF inválido: rj"}}, "rj");
  Conferir(docCEP, {{"28999999", ""}}, " RJ ");
}

// The accepted lengths are 8, 12, 13 and 14. For the prefix kind the check digit is verified
// first, so a wrong digit reports the GTIN fault rather than the prefix.
TEST(Validador, GTINAndPrefix) {
  Conferir(docGTIN, {
      {"7891000315507", "", "EAN-13: 789100031550 x 3,1 from the right = 73 -> 7"},
      {"96385074", "", "EAN-8: 9638507 x 3,1 from the right = 86 -> 4"},
      {"036000291452", "", "UPC-A: 03600029145 x 3,1 from the right = 58 -> 2"},
      {"17891000315504", "", "GTIN-14: 1789100031550 x 3,1 from the right = 76 -> 4"},
      {"7891000315508", "Código GTIN inválido."},
      {"78910003155", "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres."},
      {"789100031550X", "Código GTIN inválido, o código GTIN deve conter somente números."},
  });
  Conferir(docPrefixoGTIN, {
      {"7891000315507", "", "prefix 789, GS1 Brasil"},
      {"17891000315504", "", "prefix after the indicator digit: 789"},
      {"96385074", "", "GTIN-8: prefix 963 from its own first digits"},
      {"1400000000007", "Prefixo \"140\" do GTIN \"1400000000007\" informado inválido",
       "140000000000 x 3,1 from the right = 13 -> 7"},
      {"14000003", "Prefixo \"140\" do GTIN \"14000003\" informado inválido",
       "GTIN-8 1400000 x 3,1 from the right = 7 -> 3"},
      {"1400000000008", "Código GTIN inválido."},
      {"0000000000017", "", "000000 then 0000017: GTIN-8 prefix 000"},
  });
}

// CNH has a separate message for repeated digits. The plate accepts lower-case letters and one
// dash, and needs seven letters or digits.
TEST(Validador, CNHCAEPFPlacaCNS) {
  Conferir(docCNH, {
      {"12345678900", "", "x 9..1 = 165, r 0 -> 0; x 1..9 = 285, r 10 -> 0"},
      {"98765432109", "", "x 9..1 = 285, r 10 -> 0 and -2; x 1..9 = 165, r 0 - 2 + 11 = 9"},
      {"98765432100", "C.N.H. Inválida !!"},
      {"12345678901", "C.N.H. Inválida !!"},
      {"11111111111", "C.N.H. não deve conter números repetidos !"},
      {"1234567890", "C.N.H. deve ter 11 dígitos. (Apenas números)"},
  });
  Conferir(docCAEPF, {
      {"123.456.789/012-42", "", "d1 3, d2 0: 30 + 12 = 42"},
      {"004.587.123/000-51", "", "d1 3, d2 9: 39 + 12 = 51"},
      {"12345678901243", "CAEPF inválido."},
      {"00000000000000", "CAEPF inválido."},
      {"1234567890124", "CAEPF deve ter 14 dígitos. (Apenas números)"},
  });
  Conferir(docPlacaMercosul, {
      {"abc1d23", ""}, {"ABC-1234", ""},
      {"ABC123", "Placa deve ter 7 dígitos. (Somente letras e números)"},
      {"AB#1234", "Placa deve ter 7 dígitos. (Somente letras e números)"},
  });
  // A letter gives the same length message as a short number, so a card must be fifteen digits
  // before any sum is taken.
  const std::string cnsTamanho = "O número do Cartão Nacional do SUS deve ter 15 dígitos";
  const std::string cnsInvalido = "O número do Cartão Nacional do SUS informado é inválido!";
  Conferir(docCNS, {
      {"123456789010000", "", "12345678901 x 15..5 = 440, r 0 -> 000 + 0"},
      {"100000000060018", "", "10000000006 x 15..5 = 45, r 1 -> 001 + 11 - 47 mod 11 = 8"},
      {"700000000000005", "", "7 x 15 + 5 x 1 = 110 = 10 x 11"},
      {"898001012542310", "", "provisional: weighted sum a multiple of 11"},
      {"123456789010001", cnsInvalido},
      {"700000000000006", cnsInvalido},
      {"300000000000000", cnsInvalido, "no card starts with 3"},
      {"12345678901000", cnsTamanho},
      // Letters would weigh by their character code; a card number is digits.
      {"7000000000000A5", cnsTamanho},
      {"", "Número Cartão Nacional do SUS não pode ser vazio."},
  });
}

// The address is checked exactly as given. Surrounding spaces, doubled or misplaced dots and @,
// accented letters and the listed symbols all fail with one message, while fewer than eight
// characters has its own message.
TEST(Validador, Email) {
  const std::string invalido = "e-mail inválido!";
  Conferir(docEmail, {
      {"fulano@empresa.com.br", ""},
      {"  a.b@cd.ef  ", "e-mail inválido!", "the check reads the document untrimmed"},
      {"a@b.com", "e-mail não pode conter menos do que 8 caracteres!"},
      {"fulano.empresa.com", invalido, "no @"},
      {"fulano@@empresa.com", invalido},
      {"fu@lano@empresa.com", invalido},
      {"fulano@empresacom", invalido, "no dot after the @"},
      {"ful.ano@empresacom", invalido},
      {"fulano@empresa..com", invalido},
      {".fulano@empresa.com", invalido},
      {"fulano@empresa.com.", invalido},
      {"fulano.@empresa.com", invalido},
      {"fulano@.empresa.com", invalido},
      {"joão@empresa.com", invalido},
      {"fulano(x)@empresa.com", invalido},
      {"ful\\ano@empresa.com", invalido, "backslash"},
      {"ful|ano@empresa.com", invalido, "pipe"},
      {"fulano@empresa.com²", invalido},
      {"", "E-Mail não pode ser vazio."},
  });
}

// For these kinds the empty message is built from the kind's name. With SetPermiteVazio, a CNPJ
// made only of punctuation and spaces is valid and leaves no message.
TEST(Validador, EmptyDocumentNamesTheKind) {
  const std::pair<TFiscValTipoDocto, std::string> nomes[] = {
      {docInscEst, "Inscrição Estadual"}, {docNumCheque, "Número de Cheque"},
      {docCartaoCredito, "Número de Cartão"}, {docCNH, "Carteira Nacional de Habilitação"},
      {docPrefixoGTIN, "Prefixo do Código GTIN"}, {docPlacaMercosul, "Placa"},
      {docRenavam, "Renavam"}};
  for (const auto& [tipo, nome] : nomes)
    EXPECT_EQ(VerificarDocumento(tipo, "", "SP"), nome + " não pode ser vazio.");

  TFiscValidador v;
  v.SetTipoDocto(docCNPJ);
  v.SetPermiteVazio(true);
  v.SetDocumento(" ./ ");
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "");
}

// With no kind set, the validator checks CPF. Until Validar runs, MsgErro holds a reminder, and
// DoctoValidado already returns only the digits. Setting the same document again keeps the result,
// while a different one clears both the message and the computed digit.
TEST(Validador, StateAcrossDocumentChanges) {
  TFiscValidador v;
  v.SetDocumento("111.444.777-36");
  EXPECT_EQ(v.MsgErro(), "Função Validar não foi chamada");
  EXPECT_EQ(v.DoctoValidado(), "11144477736");
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "CPF inválido.");
  EXPECT_EQ(v.DigitoCalculado(), "35");

  v.SetDocumento("111.444.777-36");  // the same document keeps the result
  EXPECT_EQ(v.MsgErro(), "CPF inválido.");
  EXPECT_EQ(v.DigitoCalculado(), "35");

  v.SetDocumento("111.444.777-35");
  EXPECT_EQ(v.MsgErro(), "Função Validar não foi chamada");
  EXPECT_EQ(v.DigitoCalculado(), "");
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "");
}

// SetIgnorarChar replaces the set of characters removed before checking; with the set empty, the
// dots and dash stay and the length rule fails. SetAjustarTamanho pads short input with zeros on
// the left.
TEST(Validador, IgnoredCharactersAndSizeAdjustment) {
  TFiscValidador v;
  v.SetIgnorarChar("./- ");
  v.SetDocumento("111 444 777 35");
  EXPECT_TRUE(v.Validar()) << v.MsgErro();

  v.SetIgnorarChar("");
  v.SetDocumento("111.444.777-35");
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "CPF deve ter 11 dígitos. (Apenas números)");

  // Padded to 00123456797: 001234567 x 10..2 = 112, r 2 -> 9; with the 9,
  // x 11..2 = 158, r 4 -> 7.
  v.SetIgnorarChar("./-");
  v.SetAjustarTamanho(true);
  v.SetDocumento("1234567-97");
  EXPECT_TRUE(v.Validar()) << v.MsgErro();
  // A surplus digit is never cut off to make a valid number.
  v.SetDocumento("111.444.777-350");
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "CPF deve ter 11 dígitos. (Apenas números)");
}

// The handler receives each failure message and nothing on success. With SetRaiseExcept the
// failure is thrown as platform::Exception and the handler is still called, which makes two
// messages in all.
TEST(Validador, MessageEventAndException) {
  std::vector<std::string> recebidas;
  TFiscValidador v;
  v.SetOnMsgErro([&](const std::string& m) { recebidas.push_back(m); });
  v.SetDocumento("11111111111");
  EXPECT_FALSE(v.Validar());
  v.SetDocumento("11144477735");
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(recebidas, std::vector<std::string>{"CPF inválido !"});

  v.SetRaiseExcept(true);
  v.SetDocumento("11111111111");
  try {
    v.Validar();
    ADD_FAILURE() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_EQ(e.Message(), "CPF inválido !");
  }
  EXPECT_EQ(recebidas.size(), 2u);
}

// A kind outside the known values throws even when empty documents are allowed, for both empty and
// non-empty input.
TEST(Validador, UnknownKindRaisesWhateverTheSettings) {
  for (const char* documento : {"", "123"}) {
    TFiscValidador v;
    v.SetPermiteVazio(true);
    v.SetTipoDocto(static_cast<TFiscValTipoDocto>(17));
    v.SetDocumento(documento);
    try {
      v.Validar();
      ADD_FAILURE() << "no exception for [" << documento << "]";
    } catch (const platform::Exception& e) {
      EXPECT_EQ(e.Message(), "Tipo de documento informado inválido!");
    }
  }
}

}  // namespace
}  // namespace quenlo
