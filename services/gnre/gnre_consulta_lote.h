#pragma once
// TGNREConsultaLote: what the two readers of a batch result by its receipt
// number ("GnreResultadoLote") share: the one-off consult (TGNRERecibo) and
// the wait that follows a send (TGNRERetRecepcao). The request, the endpoint,
// the reading of the reply into the status fields and the log line.
#include <memory>
#include <string>

#include "services/gnre/gnre_web_service.h"
#include "services/gnre/result_lote_gnre.h"

namespace quenlo {

class TGuias;

class TGNREConsultaLote : public TGNREWebService {
 public:
  TGNREConsultaLote(TFiscGNRE& owner, TGuias& guias);

  void Clear() override;

  TFiscTipoAmbiente Ambiente = taProducao;
  std::string numeroRecibo;
  int codigo = 0;
  std::string resultado;
  std::string descricao;
  std::string protocolo;  // no GNRE reply fills it
  int cUF() const { return FcUF; }
  TTResultLote_GNRE& GNRERetorno() const { return *FGNRERetorno; }

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  std::string GerarMensagemLog() override;
  std::string GerarPrefixoNomeArquivo() override { return numeroRecibo; }

  // Whether the request asks for the batch's guides as one PDF.
  virtual bool PedePDFGuias() const { return false; }
  // Reads the reply's result into GNRERetorno and the status fields.
  void LerResultadoLote();

  TGuias& FGuias;
  int FcUF = 0;
  std::unique_ptr<TTResultLote_GNRE> FGNRERetorno;
};

}  // namespace quenlo
