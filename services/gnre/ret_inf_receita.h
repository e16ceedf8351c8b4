/*
 * Hold what TRetReceita and its list readers take from the configuration reply. Each revenue code
 * becomes one TRetInfReceitaCollectionItem, whose flags decide which of its five sub-lists get
 * filled. Each sub-list item wraps one entry under a named member.
 */
#pragma once
// Entries of a state's GNRE configuration reply: the revenue codes and, per
// code, its details, products, periods, origin document kinds and extra
// fields; each list item owns one entry.
#include <string>

#include "services/gnre/lista_gnre.h"

namespace quenlo {

// Filled from one "receita" element: the code and description come from its attributes, a code
// that is no number gives 0, and courier stays empty when the text never mentions it.
struct TRetInfReceita {
  int codigo = 0;
  std::string descricao;
  std::string courier;
  // Flags keep the reply's text as read; TRetReceita counts one as set only when it is "S" in
  // either case.
  std::string exigeContribuinteEmitente;
  std::string exigeDetalhamentoReceita;
  std::string exigeProduto;
  std::string exigePeriodoReferencia;
  std::string exigePeriodoApuracao;
  std::string exigeParcela;
  std::string valorExigido;
  std::string exigeDocumentoOrigem;
  std::string exigeContribuinteDestinatario;
  std::string exigeDataVencimento;
  std::string exigeDataPagamento;
  std::string exigeConvenio;
  std::string exigeCamposAdicionais;
};

// A code and its description: the entry of the detail, product, period and
// origin document kind lists.
struct TRetInfCodigoDescricao {
  int codigo = 0;
  std::string descricao;
};
using TRetInfDetalhamentoReceita = TRetInfCodigoDescricao;
using TRetInfProduto = TRetInfCodigoDescricao;
using TRetInfPeriodoApuracao = TRetInfCodigoDescricao;
using TRetInfTipoDocumentoOrigem = TRetInfCodigoDescricao;

// An extra field: codigo must be a whole integer or the reading stops, and casasDecimais stays 0
// when its element is absent.
struct TRetInfCampoAdicional {
  std::string obrigatorio;
  int codigo = 0;
  std::string tipo;
  int tamanho = 0;
  int casasDecimais = 0;
  std::string titulo;
};

// A generic reader reaches the entry through a lambda that names this member.
struct TRetInfDetalhamentoReceitaCollectionItem {
  TRetInfDetalhamentoReceita RetDetalhamentoReceita;
};
struct TRetInfProdutoCollectionItem {
  TRetInfProduto RetProduto;
};
struct TRetInfPeriodoApuracaoCollectionItem {
  TRetInfPeriodoApuracao RetPeriodoApuracao;
};
struct TRetInfTipoDocumentoOrigemCollectionItem {
  TRetInfTipoDocumentoOrigem RetTipoDocumentoOrigem;
};
struct TRetInfCampoAdicionalCollectionItem {
  TRetInfCampoAdicional RetCampoAdicional;
};

using TRetInfDetalhamentoReceitaCollection = TListaGNRE<TRetInfDetalhamentoReceitaCollectionItem>;
using TRetInfProdutoCollection = TListaGNRE<TRetInfProdutoCollectionItem>;
using TRetInfPeriodoApuracaoCollection = TListaGNRE<TRetInfPeriodoApuracaoCollectionItem>;
using TRetInfTipoDocumentoOrigemCollection = TListaGNRE<TRetInfTipoDocumentoOrigemCollectionItem>;
using TRetInfCampoAdicionalCollection = TListaGNRE<TRetInfCampoAdicionalCollectionItem>;

struct TRetInfReceitaCollectionItem {
  TRetInfReceita RetInfReceita;
  TRetInfDetalhamentoReceitaCollection retDetalhamentoReceita;
  TRetInfProdutoCollection retProduto;
  TRetInfPeriodoApuracaoCollection retPeriodoApuracao;
  TRetInfTipoDocumentoOrigemCollection retTipoDocumentoOrigem;
  TRetInfCampoAdicionalCollection retCampoAdicional;
};
using TRetInfReceitaCollection = TListaGNRE<TRetInfReceitaCollectionItem>;

}  // namespace quenlo
