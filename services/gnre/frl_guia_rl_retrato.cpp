/*
 * Builds the portrait GNRE page. LerDados turns the returned guide into a DadosGuia of ready-made
 * texts once, through the formatting functions. MontarVia then lays out one copy in copy-local
 * coordinates through Via, which shifts every rectangle by the copy's offset. MontarPagina calls
 * it three times with the tops in kTopoVia. Elements are added to the page in order, so the
 * watermark is added before the boxes and texts that sit over it.
 */
#include "services/gnre/frl_guia_rl_retrato.h"

#include "platform/report/bitmap.h"
#include "platform/report/interleaved_2of5.h"
#include "platform/text/ascii.h"
#include "services/gnre/frl_guia_rl_formatos.h"
#include "services/gnre/pintar_qrcode.h"

namespace quenlo {
namespace {

using platform::report::Align;
using platform::report::BarCode;
using platform::report::Bitmap;
using platform::report::Box;
using platform::report::Font;
using platform::report::Image;
using platform::report::Page;
using platform::report::Rect;
using platform::report::Text;

const Font kTitulo{"Arial", 13, true};
const Font kRotulo{"Arial", 8, true};
const Font kDado{"Arial", 9, false};
const Font kVia{"Arial", 7, false};
const Font kMarcaDagua{"Arial", 67, false};

// Every text a copy shows: the before-print event fills them once and the
// three copies repeat them.
struct DadosGuia {
  std::string ufFavorecida, codReceita;
  std::string razaoSocial, documentoEmitente, endereco, municipioEmitente, ufEmitente, cep,
      telefone;
  std::string numeroControle, dataVencimento, numDocOrigem;
  std::string documentoDestinatario, municipioDestinatario;
  std::string periodo, parcela;
  ValoresGuia valores;
  std::string convenio, produto;
  std::string infoComplementares, dataLimitePagamento;
  std::string linhaDigitavel, codigoBarras;
  // Set from the environment code; when true, each copy gets the watermark.
  bool guiaInvalida = false;
  // Tested with Empty() to choose between the QR image and the note box.
  Bitmap qrCode;  // empty when the state issues no PIX QR Code
};

// Only the emitter's document, dates, period, installment, amounts and digitable line are
// formatted. The recipient's document and the other texts are copied as received.
DadosGuia LerDados(const TGNRERetorno& g) {
  DadosGuia d;
  d.ufFavorecida = g.UFFavorecida;
  d.codReceita = std::to_string(g.CodReceita);
  d.razaoSocial = g.RazaoSocialEmitente;
  d.documentoEmitente = FormatarDocumentoEmitente(g.TipoDocEmitente, g.DocEmitente);
  d.endereco = g.EnderecoEmitente;
  d.municipioEmitente = g.MunicipioEmitenteNome;
  d.ufEmitente = g.UFEmitente;
  d.cep = g.CEPEmitente;
  d.telefone = g.TelefoneEmitente;
  d.numeroControle = g.NumeroControle;
  d.dataVencimento = FormatarDataGuia(g.DataVencimento);
  d.numDocOrigem = g.NumDocOrigem;
  d.documentoDestinatario = g.DocDestinatario;
  d.municipioDestinatario = g.MunicipioDestinatarioNome;
  d.periodo = FormatarPeriodoReferencia(g.PeriodoReferencia, g.MesAnoReferencia);
  d.parcela = FormatarParcela(g.Parcela);
  d.valores = FormatarValoresGuia(g);
  d.convenio = g.Convenio;
  d.produto = g.Produto;
  d.infoComplementares = g.InfoComplementares;
  d.dataLimitePagamento = FormatarDataLimitePagamento(g);
  d.linhaDigitavel = FormatarLinhaDigitavel(g.RepresentacaoNumerica);
  // Keeping only digits means the Interleaved 2 of 5 encoder receives digits alone, and a code
  // without digits leaves the text empty, which suppresses the bar code.
  d.codigoBarras = platform::OnlyDigits(g.CodigoBarras);
  // An environment value of 9 is the one that marks the guide as invalid for payment.
  d.guiaInvalida = g.InfoCabec.Ambiente == 9;
  // With no payload the bitmap stays empty, and MontarVia draws the note box instead of the image.
  if (!g.qrcodePayload.empty()) PintarQRCode(g.qrcodePayload, d.qrCode);
  return d;
}

// Adds the elements of one copy, shifted by (dx, dy).
class Via {
 public:
  Via(Page& pagina, double dx, double dy) : pagina_(pagina), dx_(dx), dy_(dy) {}

  // Only the position is shifted; the size is kept. For copy 2 (dy 330), Em(480, 26, ...) lands at
  // top 356.
  Rect Em(double left, double top, double width, double height) const {
    return Rect{left + dx_, top + dy_, width, height};
  }
  void Caixa(double left, double top, double width, double height) {
    pagina_.Add(Box{Em(left, top, width, height), 1});
  }
  void Texto(double left, double top, double width, const std::string& texto, const Font& fonte,
             Align alinhamento = Align::Left) {
    // The rectangle is one line tall (the font's pixel height plus 2). Texts that must wrap are
    // built as Text directly with wordWrap instead of through this method.
    pagina_.Add(Text{Em(left, top, width, fonte.pixelHeight + 2), texto, fonte, alinhamento});
  }
  // A box with its caption on top and its data below.
  void Campo(double left, double top, double width, double height, const std::string& rotulo,
             const std::string& dado, Align alinhamento = Align::Left) {
    // The caption sits 2 below the box's top edge and the data 13 below it. Both are inset 3 from
    // each side, hence the width minus 6.
    Caixa(left, top, width, height);
    Texto(left + 3, top + 2, width - 6, rotulo, kRotulo);
    Texto(left + 3, top + 13, width - 6, dado, kDado, alinhamento);
  }
  Page& PaginaDestino() { return pagina_; }

 private:
  Page& pagina_;
  double dx_, dy_;
};

void MontarVia(Page& pagina, const DadosGuia& d, double dx, double dy,
               const std::string& legenda, double legendaLeft) {
  Via via(pagina, dx, dy);

  // Drawn first, so the guide's data stay readable over it.
  if (d.guiaInvalida) {
    // The rectangle spans the whole copy, from top 0 to 261, where the lowest amount box ends (234
    // + 27).
    Text marca{via.Em(0, 0, 700, 261), "\nGuia Inválida \npara Pagamento", kMarcaDagua,
               Align::Center, platform::report::kSilver};
    pagina.Add(marca);
  }

  // Neighbouring boxes overlap by one unit (width 481 against a left of 480; rows 27 tall every
  // 26), so shared borders fall on the same line.
  via.Caixa(0, 0, 481, 27);
  via.Texto(3, 6, 475, "Guia Nacional de Recolhimento de Tributos Estaduais - GNRE ", kTitulo,
            Align::Center);
  via.Campo(480, 0, 89, 27, "UF Favorecida", d.ufFavorecida);
  via.Campo(568, 0, 131, 27, "Código da Receita", d.codReceita);

  via.Caixa(0, 26, 481, 79);
  via.Texto(3, 28, 475, "Dados do Contribuinte Emitente", kRotulo, Align::Center);
  via.Texto(3, 40, 70, "Razão Social", kRotulo);
  via.Texto(75, 39, 403, d.razaoSocial, kDado);
  via.Texto(3, 52, 95, "CNPJ/CPF/Insc. Est.:", kRotulo);
  via.Texto(100, 51, 378, d.documentoEmitente, kDado);
  via.Texto(3, 64, 45, "Endereço:", kRotulo);
  via.Texto(50, 63, 428, d.endereco, kDado);
  via.Texto(3, 76, 48, "Município:", kRotulo);
  via.Texto(52, 75, 280, d.municipioEmitente, kDado);
  via.Texto(340, 76, 18, "UF:", kRotulo);
  via.Texto(360, 75, 30, d.ufEmitente, kDado);
  via.Texto(3, 88, 25, "CEP:", kRotulo);
  via.Texto(30, 87, 110, d.cep, kDado);
  via.Texto(150, 88, 45, "Telefone:", kRotulo);
  via.Texto(197, 87, 150, d.telefone, kDado);

  via.Campo(480, 26, 219, 27, "N° de Controle", d.numeroControle, Align::Right);
  via.Campo(480, 52, 219, 27, "Data de Vencimento", d.dataVencimento, Align::Right);
  via.Campo(480, 78, 219, 27, "N° Documento de Origem", d.numDocOrigem, Align::Right);

  via.Caixa(0, 104, 481, 42);
  via.Texto(3, 106, 475, "Dados do Destinatário", kRotulo, Align::Center);
  via.Texto(3, 118, 95, "CNPJ/CPF/Insc. Est:", kRotulo);
  via.Texto(100, 117, 378, d.documentoDestinatario, kDado);
  via.Texto(3, 130, 48, "Município:", kRotulo);
  via.Texto(52, 129, 426, d.municipioDestinatario, kDado);

  via.Campo(480, 104, 110, 27, "Período de Referência", d.periodo);
  via.Campo(589, 104, 110, 27, "Parcela", d.parcela, Align::Right);
  via.Campo(480, 130, 219, 27, "Valor Principal", d.valores.principal, Align::Right);
  via.Campo(480, 156, 219, 27, "Atualização Monetária", d.valores.atualizacaoMonetaria,
            Align::Right);
  via.Campo(480, 182, 219, 27, "Juros", d.valores.juros, Align::Right);
  via.Campo(480, 208, 219, 27, "Multa", d.valores.multa, Align::Right);
  via.Campo(480, 234, 219, 27, "Total a Recolher", d.valores.total, Align::Right);

  via.Caixa(0, 145, 481, 53);
  via.Texto(3, 147, 475, "Reservado à Fiscalização", kRotulo, Align::Center);
  via.Texto(3, 159, 95, "Convênio/Protocolo:", kRotulo);
  via.Texto(100, 158, 378, d.convenio, kDado);
  via.Texto(3, 171, 45, "Produto:", kRotulo);
  // Built directly so the product name can wrap within a box 24 tall.
  Text produto{via.Em(50, 170, 428, 24), d.produto, kDado};
  produto.wordWrap = true;
  pagina.Add(produto);

  via.Caixa(0, 197, 481, 64);
  via.Texto(3, 199, 200, "Informações Complementares:", kRotulo);
  Text info{via.Em(3, 210, 350, 41), d.infoComplementares, kDado};
  info.wordWrap = true;
  // The complementary information may grow past its 41-unit height when the text is long.
  info.growsWithText = true;
  pagina.Add(info);
  via.Texto(3, 250, 180, "Documento Válido para pagamento até:", kRotulo);
  via.Texto(185, 249, 150, d.dataLimitePagamento, kDado);

  // "Autenticação" downwards along the right edge, one letter per line.
  static const char* const kAutenticacao[] = {"A", "u", "t", "e", "n", "t",
                                              "i", "c", "a", "ç", "ã", "o"};
  // Twelve letters at a 7-unit step, from 177 down to 254.
  for (int i = 0; i < 12; ++i)
    via.Texto(702, 177 + 7 * i, 8, kAutenticacao[i], kVia, Align::Center);

  via.Texto(3, 263, 472, d.linhaDigitavel, kDado, Align::Center);
  // The caption's left is absolute and is not shifted by dx. The longer captions get smaller lefts
  // (650, 632, 612).
  pagina.Add(Text{Rect{legendaLeft, 263 + dy, 90, 9}, legenda, kVia});
  // With no digits nothing is drawn; the digitable line above is still printed.
  if (!d.codigoBarras.empty())
    pagina.Add(BarCode{via.Em(3, 279, 472, 45),
                       platform::report::Interleaved2of5Pattern(d.codigoBarras, 3), 1,
                       d.codigoBarras});

  if (!d.qrCode.Empty()) {
    // The image is 52 square, while the note box below takes 67 by 55 at the same corner.
    pagina.Add(Image{via.Em(524, 269, 52, 52), d.qrCode});
  } else {
    via.Caixa(524, 269, 67, 55);
    Text aviso{via.Em(526, 281, 63, 30), "UF não emite QR Code PIX", kRotulo, Align::Center};
    aviso.wordWrap = true;
    pagina.Add(aviso);
  }
}

}  // namespace

// The data are read once and shared by all three copies. Copy 3 also moves kDeslocamentoVia3 to
// the right.
void TfrlGuiaRLRetrato::MontarPagina(Page& pagina, const TGNRERetorno& guia) {
  const DadosGuia dados = LerDados(guia);
  MontarVia(pagina, dados, 0, kTopoVia[0], "1ª via - Banco", 650);
  MontarVia(pagina, dados, 0, kTopoVia[1], "2ª via - Contribuinte", 632);
  MontarVia(pagina, dados, kDeslocamentoVia3, kTopoVia[2], "3ª via - Contribuinte/Fisco", 612);
}

}  // namespace quenlo
