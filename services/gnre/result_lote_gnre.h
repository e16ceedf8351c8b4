#pragma once
// TTResultLote_GNRE: reader of a GNRE batch result. Layout 1 carries the
// guides as fixed-width text lines (header "0", guide "1", rejection "2");
// layout 2.00 carries them as XML `guia` elements, each rebuilt into a guide
// document for saving.
#include <string>

#include "dfe/enums.h"
#include "dfe/xml/leitor.h"
#include "platform/text/money.h"
#include "services/gnre/gnre_conversao.h"
#include "services/gnre/gnre_retorno.h"
#include "services/gnre/lista_gnre.h"

namespace quenlo {

struct TRejeicaoGuiaCollectionItem {
  int Identificador = 0;
  int SequencialGuia = 0;
  std::string NomeCampo;
  int CodMotivoRejeicao = 0;
  std::string DescMotivoRejeicao;
};

// A returned guide of a batch result.
struct TGuiaCollectionItem {
  int Identificador = 0;
  int SequencialGuia = 0;
  std::string SituacaoGuia;
  std::string UFFavorecida;
  int CodReceita = 0;
  int TipoDocEmitente = 0;
  std::string DocEmitente;
  std::string RazaoSocialEmitente;
  std::string EnderecoEmitente;
  std::string MunicipioEmitente;
  std::string UFEmitente;
  std::string CEPEmitente;
  std::string TelefoneEmitente;
  int TipoDocDestinatario = 0;
  std::string DocDestinatario;
  std::string MunicipioDestinatario;
  std::string Produto;
  std::string NumDocOrigem;
  std::string Convenio;
  std::string InfoComplementares;
  std::string DataVencimento;
  std::string DataLimitePagamento;
  std::string PeriodoReferencia;
  std::string MesAnoReferencia;
  int Parcela = 0;
  platform::Money ValorPrincipal;
  platform::Money AtualizacaoMonetaria;
  platform::Money Juros;
  platform::Money Multa;
  platform::Money AtualizacaoMonetariaFCP;
  platform::Money JurosFCP;
  platform::Money MultaFCP;
  platform::Money ValorFCP;
  std::string RepresentacaoNumerica;
  std::string CodigoBarras;
  int QtdeVias = 0;
  std::string NumeroControle;
  std::string IdentificadorGuia;
  int GuiaGeradaContingencia = 0;
  std::string Reservado;
  std::string tipoGnre;
  platform::Money ValorICMS;
  TVersaoGNRE Versao = ve100;
  std::string XML;      // the rebuilt guide document (layout 2.00)
  std::string NomeArq;  // the file it was saved to
  std::string TXT;      // the guide's line (layout 1)
  platform::Money ValorFECP;
  std::string qrcodePayload;
  TDadosPagamento dadosPagamento;
};

using TGuiaCollection = TListaGNRE<TGuiaCollectionItem>;
using TRejeicaoGuiaCollection = TListaGNRE<TRejeicaoGuiaCollectionItem>;

class TTResultLote_GNRE {
 public:
  TLeitor Leitor;
  TFiscTipoAmbiente ambiente = taProducao;
  std::string numeroRecibo;
  int codigo = 0;
  std::string descricao;
  std::string resultado;
  TInfoCabec resInfoCabec;
  TGuiaCollection resGuia;
  TRejeicaoGuiaCollection resRejeicaoGuia;
  std::string pdfGuias;

  // Reads Leitor.Arquivo; false when there is no "TResultLote_GNRE" (or, in
  // layout 2.00, no "resultado"). A numeric layout-1 field that is not a
  // number raises.
  bool LerXml();

 private:
  bool LerLayout1();
  bool LerLayout200();
};

// The guide record "1" of layout 1, read into a returned guide (documents
// and municipality as the batch result reads them).
void LerLinhaGuiaLayout1(const std::string& linha, TGuiaCollectionItem& guia);

}  // namespace quenlo
