#pragma once
// TTConfigUf: reader of the reply of a state's GNRE configuration consult:
// what the state asks of a guide and, when it asks for a revenue code, the
// revenue codes it accepts.
#include <string>

#include "dfe/enums.h"
#include "dfe/xml/leitor.h"
#include "services/gnre/ret_receita.h"

namespace quenlo {

class TTConfigUf {
 public:
  TFiscTipoAmbiente Ambiente = taProducao;
  TLeitor Leitor;
  std::string Uf;
  int codigo = 0;
  std::string descricao;
  // The "exige" fields hold the reply's text unchanged ("S" or "N").
  std::string exigeUfFavorecida;
  std::string exigeReceita;
  std::string exigeDetalhamentoReceita;
  TRetReceita InfReceita;
  std::string exigeContribuinteEmitente;
  std::string exigeProduto;
  std::string exigeDataVencimento;
  std::string exigeDocumentoOrigem;
  std::string exigePeriodoApuracao;
  std::string exigeDataPagamento;
  std::string exigePeriodoReferencia;
  std::string exigeContribuinteDestinatario;
  std::string exigeParcela;
  std::string exigeConvenio;

  // Reads Leitor.Arquivo; false when the root "ns1:TConfigUf" is missing or a
  // field can't be converted.
  bool LerXml();
};

}  // namespace quenlo
