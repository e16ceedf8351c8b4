#include "services/gnre/frl_guia_rl_retrato.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/report/report_page.h"
#include "services/gnre/pintar_qrcode.h"
#include "tests/services/gnre/guia_retorno_exemplo.h"
#include "tests/support/bar_code_reader.h"

namespace quenlo {
namespace {

using platform::report::BarCode;
using platform::report::Box;
using platform::report::Image;
using platform::report::Page;
using platform::report::Rect;
using platform::report::Text;

// The form holds only a pointer to the guide, so the guide must outlive Preparar. If no page was
// made, .at(0) stops the test with an exception.
Page Montar(const TGNRERetorno& guia) {
  TfrlGuiaRLRetrato form;
  form.FGNRe = &guia;
  auto documento = form.Preparar();
  EXPECT_EQ(documento.pages.size(), 1u);
  return documento.pages.at(0);
}

template <typename E>
std::vector<E> Todos(const Page& page) {
  // get_if keeps only the elements holding E, in page order; the helpers below rely on that order
  // to tell copy 1 from copies 2 and 3.
  std::vector<E> found;
  for (const auto& e : page.elements)
    if (const E* x = std::get_if<E>(&e)) found.push_back(*x);
  return found;
}

// Matching is exact, so a text drawn with different spacing, such as the title with its trailing
// blank, must be asked for as drawn.
std::vector<Text> TextosIguais(const Page& page, const std::string& texto) {
  std::vector<Text> found;
  for (const Text& t : Todos<Text>(page))
    if (t.text == texto) found.push_back(t);
  return found;
}

// The text inside the box at (left, top) of copy 1 holding `texto`, once in
// each copy: 330 and 666 pixels lower, copy 3 one pixel to the right.
void EsperaNasTresVias(const Page& page, const std::string& texto, double boxLeft,
                       double boxTop, double boxWidth, double boxHeight) {
  SCOPED_TRACE(texto);
  const auto textos = TextosIguais(page, texto);
  // Exactly three matches are required, so any value that also appears elsewhere on the page fails
  // the test; the sample values are chosen to be unique.
  ASSERT_EQ(textos.size(), 3u);
  const double dx[] = {0, 0, 1};
  const double dy[] = {0, 330, 666};
  for (int via = 0; via < 3; ++via) {
    const Rect& r = textos[static_cast<std::size_t>(via)].rect;
    EXPECT_GE(r.left, boxLeft + dx[via]);
    EXPECT_LE(r.Right(), boxLeft + dx[via] + boxWidth);
    EXPECT_GE(r.top, boxTop + dy[via]);
    // The text's top must stay at least 9 pixels above the box's bottom edge.
    EXPECT_LE(r.top, boxTop + dy[via] + boxHeight - 9);
  }
}

TEST(GuiaRetratoTest, EveryFieldIsPrintedInItsBoxOnTheThreeCopies) {
  const Page page = Montar(testing::GuiaRetornoExemplo());
  EsperaNasTresVias(page, "Guia Nacional de Recolhimento de Tributos Estaduais - GNRE ", 0, 0,
                    481, 27);
  EsperaNasTresVias(page, "BA", 480, 0, 89, 27);
  EsperaNasTresVias(page, "PE", 0, 26, 481, 79);
  EsperaNasTresVias(page, "100102", 568, 0, 131, 27);
  EsperaNasTresVias(page, "TRANSPORTES EXEMPLO LTDA", 0, 26, 481, 79);
  EsperaNasTresVias(page, "11.222.333/0001-81", 0, 26, 481, 79);
  EsperaNasTresVias(page, "RUA DAS FLORES 100", 0, 26, 481, 79);
  EsperaNasTresVias(page, "Recife", 0, 26, 481, 79);
  EsperaNasTresVias(page, "50000000", 0, 26, 481, 79);
  EsperaNasTresVias(page, "8133334444", 0, 26, 481, 79);
  EsperaNasTresVias(page, "1234567890123456", 480, 26, 219, 27);
  EsperaNasTresVias(page, "20/08/2024", 480, 52, 219, 27);
  EsperaNasTresVias(page, "4711", 480, 78, 219, 27);
  // Unlike the emitter's CNPJ, the recipient's document prints without a mask.
  EsperaNasTresVias(page, "12345678909", 0, 104, 481, 42);  // recipient unformatted
  EsperaNasTresVias(page, "Olinda", 0, 104, 481, 42);
  EsperaNasTresVias(page, "Mensal-07/2024", 480, 104, 110, 27);
  EsperaNasTresVias(page, "001", 589, 104, 110, 27);
  EsperaNasTresVias(page, "R$ 1.234,56", 480, 130, 219, 27);
  // The total differs from the principal, so each value is found only in its own box.
  EsperaNasTresVias(page, "R$ 1.239,56", 480, 234, 219, 27);
  EsperaNasTresVias(page, "ICMS 110/07", 0, 145, 481, 53);
  EsperaNasTresVias(page, "Outros", 0, 145, 481, 53);
  EsperaNasTresVias(page, "31/08/2024", 0, 197, 481, 64);
  // This box starts 3 pixels in and is 12 high, leaving 3 pixels of room under the 9-pixel rule.
  EsperaNasTresVias(page, "85890000001 5 03803492024 0 71100000000 0 00000012345 6", 3, 263,
                    472, 12);

  // The memo of complementary information keeps its lines.
  EXPECT_EQ(TextosIguais(page, "Primeira observação\r\nSegunda observação").size(), 3u);

  // Amount boxes with nothing due stay empty; so does "Juros", whose FCP
  // share of 5,00 prints nothing while the interest itself is zero.
  EXPECT_TRUE(TextosIguais(page, "R$ 5,00").empty());
  // The three amount rows below the principal start at 156, 182 and 208. Only texts in the
  // right-hand column, below each row's caption and above 261 (the end of copy 1) must be empty.
  for (double top : {156.0, 182.0, 208.0}) {
    for (const Text& t : Todos<Text>(page))
      if (t.rect.left > 480 && t.rect.left < 700 && t.rect.top > top + 10 && t.rect.top < top + 27 && t.rect.top < 261)
        EXPECT_EQ(t.text, "") << "box at " << top;
  }

  const struct {
    std::string legenda;
    double left, top;
  } legendas[] = {{"1ª via - Banco", 650, 263},
                  {"2ª via - Contribuinte", 632, 593},
                  {"3ª via - Contribuinte/Fisco", 612, 929}};
  // Each legend is drawn once, on its own copy: 263, 593 and 929 are 330 and 666 apart.
  for (const auto& l : legendas) {
    const auto t = TextosIguais(page, l.legenda);
    ASSERT_EQ(t.size(), 1u) << l.legenda;
    EXPECT_EQ(t[0].rect.left, l.left);
    EXPECT_EQ(t[0].rect.top, l.top);
  }

  // "Autenticação" downwards along the right edge: 12 letters, 7 apart.
  std::vector<Text> letras;
  for (const Text& t : Todos<Text>(page))
    if (t.rect.left == 702 && t.rect.top >= 177 && t.rect.top < 261) letras.push_back(t);
  std::string palavra;
  for (const Text& t : letras) palavra += t.text;
  EXPECT_EQ(palavra, "Autenticação");
  ASSERT_EQ(letras.size(), 12u);
  // 12 letters give 11 gaps: 11 × 7 = 77. The string is compared before the count, so a wrong word
  // is reported first.
  EXPECT_EQ(letras.back().rect.top - letras.front().rect.top, 77);
}

TEST(GuiaRetratoTest, BarCodesReadBackAsTheGuideDigits) {
  TGNRERetorno guia = testing::GuiaRetornoExemplo();
  // The dot and the blank are dropped, and the three bar codes encode the remaining 44 digits.
  guia.CodigoBarras = "8589.0000001 503803492024071100000000000000012";  // a stray dot
  const auto codigos = Todos<BarCode>(Montar(guia));
  ASSERT_EQ(codigos.size(), 3u);
  // The bar code tops are 330 and 666 apart, like the copies.
  const double tops[] = {279, 609, 945};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(codigos[i].rect.top, tops[i]);
    EXPECT_EQ(testing::ReadInterleaved2of5(platform::report::BarRectangles(codigos[i]), 1),
              "85890000001503803492024071100000000000000012");
  }
}

TEST(GuiaRetratoTest, PixQrCodeOrTheNoteThatTheStateIssuesNone) {
  TGNRERetorno guia = testing::GuiaRetornoExemplo();
  {
    const Page page = Montar(guia);
    EXPECT_TRUE(Todos<Image>(page).empty());
    const auto avisos = TextosIguais(page, "UF não emite QR Code PIX");
    ASSERT_EQ(avisos.size(), 3u);
    // The note's panel is framed.
    const auto caixas = Todos<Box>(page);
    // The note's frame is 67 by 55, one per copy.
    EXPECT_EQ(std::count_if(caixas.begin(), caixas.end(),
                            [](const Box& b) { return b.rect.width == 67 && b.rect.height == 55; }),
              3);
  }
  guia.qrcodePayload = "00020101021226830014br.gov.bcb.pix2561qrpix.example/cobv/12345";
  const Page page = Montar(guia);
  EXPECT_TRUE(TextosIguais(page, "UF não emite QR Code PIX").empty());
  const auto imagens = Todos<Image>(page);
  ASSERT_EQ(imagens.size(), 3u);
  platform::report::Bitmap esperado;
  // The expected bitmap comes from the same painter, so this checks placement and that each copy
  // draws that exact bitmap.
  PintarQRCode(guia.qrcodePayload, esperado);
  const double tops[] = {269, 599, 935};
  for (std::size_t i = 0; i < 3; ++i) {
    // Each QR code is 52 by 52 at left 524, with copy 3 one pixel further right.
    EXPECT_EQ(imagens[i].rect, (Rect{524 + (i == 2 ? 1.0 : 0.0), tops[i], 52, 52}));
    EXPECT_EQ(imagens[i].bitmap, esperado);
  }
}

TEST(GuiaRetratoTest, InvalidGuideMarkOnlyInTheTestEnvironment) {
  // Only ambiente 9 draws the mark; 0, 1 and 2 are checked to draw none.
  for (int ambiente : {0, 1, 2, 9}) {
    SCOPED_TRACE(ambiente);
    TGNRERetorno guia = testing::GuiaRetornoExemplo();
    guia.InfoCabec.Ambiente = ambiente;
    const auto marcas = TextosIguais(Montar(guia), "\nGuia Inválida \npara Pagamento");
    ASSERT_EQ(marcas.size(), ambiente == 9 ? 3u : 0u);
    for (const Text& m : marcas) {
      EXPECT_EQ(m.font.pixelHeight, 67);
      EXPECT_EQ(m.color, platform::report::kSilver);
      // The mark spans 700 by 261, the size of one copy.
      EXPECT_EQ(m.rect.width, 700);
      EXPECT_EQ(m.rect.height, 261);
    }
  }
}

// Type 0 with 11 characters prints as CPF, and an all-zero limit falls back to the due date. Type
// 3 drops leading zeros, and an already slashed limit prints as given.
TEST(GuiaRetratoTest, DocumentAndDeadlineVariants) {
  struct Case {
    int tipo;
    std::string documento, limite, impresso, prazo;
  } cases[] = {
      {0, "12345678909", "00000000", "123.456.789-09", "20/08/2024"},
      {3, "000000123456", "31/08/2024", "123456", "31/08/2024"},
  };
  for (const Case& c : cases) {
    TGNRERetorno guia = testing::GuiaRetornoExemplo();
    guia.TipoDocEmitente = c.tipo;
    guia.DocEmitente = c.documento;
    guia.DataLimitePagamento = c.limite;
    guia.DataVencimento = "20082024";
    const Page page = Montar(guia);
    EXPECT_EQ(TextosIguais(page, c.impresso).size(), 3u) << c.impresso;
    // The deadline sits on the line of its caption in the information box.
    for (const Text& caption : TextosIguais(page, "Documento Válido para pagamento até:")) {
      bool found = false;
      for (const Text& t : TextosIguais(page, c.prazo))
        found = found || (std::abs(t.rect.top - caption.rect.top) <= 2 && t.rect.left > caption.rect.left);
      EXPECT_TRUE(found) << c.prazo;
    }
  }
}

TEST(GuiaRetratoTest, PintarQRCodeGivesOnePixelPerModuleWithAQuietZone) {
  const std::string payload(100, 'A');
  // Starts at 5 by 5, so the test shows that PintarQRCode resizes the bitmap to fit the code.
  platform::report::Bitmap bitmap(5, 5);
  PintarQRCode(payload, bitmap);
  const auto matriz = platform::report::EncodeQrCode(payload, platform::report::QrEncoding::Automatic, 0);
  // A one-pixel white border surrounds the modules, so module (x-1, y-1) lands at pixel (x, y).
  EXPECT_EQ(bitmap.Width(), matriz.Size() + 2);
  EXPECT_EQ(bitmap.Height(), matriz.Size() + 2);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const bool borda = x == 0 || y == 0 || x == bitmap.Width() - 1 || y == bitmap.Height() - 1;
      const bool escuro = !borda && matriz.Dark(x - 1, y - 1);
      const platform::report::Rgb esperado =
          escuro ? platform::report::Rgb{0, 0, 0} : platform::report::Rgb{255, 255, 255};
      // ASSERT stops at the first wrong pixel instead of reporting every one.
      ASSERT_EQ(bitmap.Pixel(x, y), esperado) << x << "," << y;
    }
}

TEST(GuiaRetratoTest, FormWithoutGuideRefusesToPrepare) {
  TfrlGuiaRLRetrato form;
  // Without FGNRe set, Preparar raises.
  EXPECT_THROW(form.Preparar(), platform::Exception);
}

}  // namespace
}  // namespace quenlo
