/*
 * Declares the state-requirements consult. The caller sets Uf and receita before the request;
 * afterwards the public fields hold the reply's code, description, environment, state and one
 * requirement text per guide element, as read from the reply.
 */
#pragma once
// TGNREConsultaUF: asks what a state requires of a guide ("GnreConfigUF");
// true when the reply's code is 450.
#include <memory>
#include <string>

#include "services/gnre/config_uf.h"
#include "services/gnre/gnre_web_service.h"

namespace quenlo {

class TGNREConsultaUF : public TGNREWebService {
 public:
  explicit TGNREConsultaUF(TFiscGNRE& owner);

  std::string ClassName() const override { return "TGNREConsultaUF"; }
  void Clear() override;

  // The reply's code; zero after Clear.
  int codigo = 0;
  std::string descricao;
  // Kept across Clear, so it must be set before each consult.
  int receita = 0;  // request
  std::string Uf;   // request; afterwards the reply's
  TFiscTipoAmbiente Ambiente = taProducao;
  int cUF() const { return FcUF; }
  // Each requirement is kept as the reply's text, without conversion, and emptied by Clear.
  std::string exigeReceita;
  std::string exigeUfFavorecida;
  std::string exigeDetalhamentoReceita;
  std::string exigeContribuinteEmitente;
  std::string exigeDataVencimento;
  std::string exigeDocumentoOrigem;
  std::string exigePeriodoApuracao;
  std::string exigeDataPagamento;
  std::string exigePeriodoReferencia;
  std::string exigeContribuinteDestinatario;
  std::string exigeParcela;
  std::string exigeProduto;
  std::string exigeConvenio;
  // Clear replaces the object this refers to.
  TTConfigUf& GNRERetorno() const { return *FGNRERetorno; }

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMensagemLog() override;

 private:
  // Read from the configuration on every Clear.
  int FcUF = 0;
  std::unique_ptr<TTConfigUf> FGNRERetorno;
};

}  // namespace quenlo
