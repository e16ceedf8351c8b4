#pragma once
// Readers of the lists a revenue code of the state configuration reply may
// carry: details, products, periods, origin document kinds (code and
// description each) and extra fields. Each reads Leitor.Arquivo, the text of
// one revenue code; a list group without items gives one empty entry.
#include "dfe/xml/leitor.h"
#include "services/gnre/ret_inf_receita.h"

namespace quenlo {

class TRetDetalhamentoReceita {
 public:
  TLeitor Leitor;
  TRetInfDetalhamentoReceitaCollection retDetalhamentoReceita;
  bool LerXml();
};

class TRetProduto {
 public:
  TLeitor Leitor;
  TRetInfProdutoCollection retProduto;
  bool LerXml();
};

class TRetPeriodoApuracao {
 public:
  TLeitor Leitor;
  TRetInfPeriodoApuracaoCollection retPeriodoApuracao;
  bool LerXml();
};

class TRetTipoDocumentoOrigem {
 public:
  TLeitor Leitor;
  TRetInfTipoDocumentoOrigemCollection retTipoDocumentoOrigem;
  bool LerXml();
};

class TRetCampoAdicional {
 public:
  TLeitor Leitor;
  TRetInfCampoAdicionalCollection retCampoAdicional;
  // A `codigo` that is no integer stops the reading: false, with the entries
  // appended so far.
  bool LerXml();
};

}  // namespace quenlo
