#pragma once
// The records of a returned GNRE guide: the layout-1 header (TInfoCabec), the
// payment data of a paid guide (TDadosPagamento) and the guide itself as it is
// loaded back from a saved file (TGNRERetorno), which the guide print reads.
#include <string>

#include "platform/text/datetime.h"
#include "platform/text/money.h"

namespace quenlo {

// Header record "0" of a layout-1 result.
struct TInfoCabec {
  int TipoIdentificadoSolicitante = 0;
  std::string IdentificadorSolicitante;
  std::string NumeroProtocoloLote;
  int Ambiente = 0;
};

// Payment data a layout-2.00 guide carries once it has been paid.
struct TDadosPagamento {
  platform::DateTime data;
  std::string autenticacao;
  std::string banco;
  std::string agencia;
  std::string txId;
  std::string e2eId;
  std::string pspPagador;
};

// A returned guide loaded from a saved file (layout 1 text or layout 2.00
// XML). Amounts are fixed point with four decimals; texts are UTF-8.
struct TGNRERetorno {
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
  std::string MunicipioEmitenteNome;
  std::string UFEmitente;
  std::string CEPEmitente;
  std::string TelefoneEmitente;
  int TipoDocDestinatario = 0;
  std::string DocDestinatario;
  std::string MunicipioDestinatario;
  std::string MunicipioDestinatarioNome;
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
  platform::Money ValorFCP;
  platform::Money AtualizacaoMonetaria;
  platform::Money AtualizacaoMonetariaFCP;
  platform::Money Juros;
  platform::Money JurosFCP;
  platform::Money Multa;
  platform::Money MultaFCP;
  std::string RepresentacaoNumerica;
  std::string CodigoBarras;
  int QtdeVias = 0;
  std::string NumeroControle;
  std::string IdentificadorGuia;
  int GuiaGeradaContingencia = 0;
  std::string Reservado;
  TInfoCabec InfoCabec;
  std::string tipoGnre;
  platform::Money ValorICMS;
  // Breakdown fields no reader fills; they stay zero.
  platform::Money AtualMonetFECP;
  platform::Money TotalFECP;
  platform::Money JurosFECP;
  platform::Money MultaFECP;
  platform::Money AtualMonetICMS;
  platform::Money JurosICMS;
  platform::Money MultaICMS;
  platform::Money ValorFECP;  // type "12" value (ValorFCP is type "22")
  platform::Money ValorPrincICMS;
  platform::Money valorGNRE;
  std::string qrcodePayload;
  TDadosPagamento dadosPagamento;
};

}  // namespace quenlo
