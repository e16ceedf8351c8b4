#pragma once
// Fixed-width records of the layout-1 GNRE result: the header "0", the guide
// "1" (1224 characters) and the rejection "2". Positions count characters
// from 1; the line is cut on its Windows-1252 bytes so that accented names
// keep every later field in place.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/money.h"
#include "services/gnre/gnre_retorno.h"

namespace quenlo {

class TLinhaLayout1 {
 public:
  explicit TLinhaLayout1(std::string_view linhaUtf8);

  // `largura` characters from `posicao`, untrimmed (clipped to the line).
  std::string Manter(int posicao, int largura) const;
  std::string Aparar(int posicao, int largura) const;
  // A decimal integer; raises platform::Exception when blank or not a number.
  int Inteiro(int posicao, int largura) const;
  // An integer count of centavos.
  platform::Money Valor(int posicao, int largura) const;

 private:
  std::string FBytes;
};

void LerCabecalhoLayout1(const TLinhaLayout1& linha, TInfoCabec& cabec);

// The guide fields both returned-guide records share; the documents are
// read whole (trimmed).
template <typename TGuia>
void LerCamposGuiaLayout1(const TLinhaLayout1& l, TGuia& g) {
  g.Identificador = l.Inteiro(1, 1);
  g.SequencialGuia = l.Inteiro(2, 4);
  g.SituacaoGuia = l.Aparar(6, 1);
  g.UFFavorecida = l.Aparar(7, 2);
  g.CodReceita = l.Inteiro(9, 6);
  g.TipoDocEmitente = l.Inteiro(15, 1);
  g.DocEmitente = l.Aparar(16, 16);
  g.RazaoSocialEmitente = l.Aparar(32, 60);
  g.EnderecoEmitente = l.Aparar(92, 60);
  g.MunicipioEmitente = l.Aparar(152, 50);
  g.UFEmitente = l.Aparar(202, 2);
  g.CEPEmitente = l.Aparar(204, 8);
  g.TelefoneEmitente = l.Aparar(212, 11);
  g.TipoDocDestinatario = l.Inteiro(223, 1);
  g.DocDestinatario = l.Aparar(224, 16);
  g.MunicipioDestinatario = l.Aparar(240, 50);
  g.Produto = l.Aparar(290, 255);
  g.NumDocOrigem = l.Manter(545, 18);
  g.Convenio = l.Aparar(563, 30);
  g.InfoComplementares = l.Aparar(593, 300);
  g.DataVencimento = l.Aparar(893, 8);
  g.DataLimitePagamento = l.Aparar(901, 8);
  g.PeriodoReferencia = l.Aparar(909, 1);
  g.MesAnoReferencia = l.Aparar(910, 6);
  g.Parcela = l.Inteiro(916, 3);
  g.ValorPrincipal = l.Valor(919, 15);
  g.AtualizacaoMonetaria = l.Valor(934, 15);
  g.Juros = l.Valor(949, 15);
  g.Multa = l.Valor(964, 15);
  g.RepresentacaoNumerica = l.Manter(979, 48);
  g.CodigoBarras = l.Manter(1027, 44);
  g.QtdeVias = l.Inteiro(1071, 1);
  g.NumeroControle = l.Manter(1072, 16);
  g.IdentificadorGuia = l.Manter(1088, 10);
  g.GuiaGeradaContingencia = l.Inteiro(1098, 1);
  g.Reservado = l.Aparar(1099, 126);
}

}  // namespace quenlo
