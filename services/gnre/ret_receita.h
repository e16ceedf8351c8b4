#pragma once
// TRetReceita: reader of the revenue-code list of a state's GNRE
// configuration reply, with the lists each code asks for.
#include <memory>

#include "dfe/xml/leitor.h"
#include "services/gnre/ret_inf_receita.h"
#include "services/gnre/ret_listas_receita.h"

namespace quenlo {

class TRetReceita {
 public:
  TLeitor Leitor;
  TRetInfReceitaCollection retReceita;
  // The sub-readers last used, replaced for every revenue code read; empty
  // until then.
  std::unique_ptr<TRetDetalhamentoReceita> InfDetalhamentoReceita;
  std::unique_ptr<TRetProduto> InfProduto;
  std::unique_ptr<TRetPeriodoApuracao> InfPeriodoApuracao;
  std::unique_ptr<TRetTipoDocumentoOrigem> InfTipoDocumentoOrigem;
  std::unique_ptr<TRetCampoAdicional> InfCampoAdicional;

  // Reads Leitor.Arquivo ("ns1:receitas"); a list without any revenue code
  // gives one empty entry. False when the group is missing or a field can't
  // be converted.
  bool LerXml();
};

}  // namespace quenlo
