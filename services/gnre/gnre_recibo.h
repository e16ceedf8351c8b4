#pragma once
// TGNRERecibo: one consult of a batch result by its receipt number
// ("GnreResultadoLote"); true when the batch was processed (402).
#include <memory>
#include <string>

#include "services/gnre/gnre_web_service.h"
#include "services/gnre/result_lote_gnre.h"

namespace quenlo {

class TGuias;

class TGNRERecibo : public TGNREWebService {
 public:
  TGNRERecibo(TFiscGNRE& owner, TGuias& guias);

  std::string ClassName() const override { return "TGNRERecibo"; }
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
  bool TratarResposta() override;
  std::string GerarMensagemLog() override;
  std::string GerarPrefixoNomeArquivo() override { return numeroRecibo; }

 private:
  TGuias& FGuias;
  int FcUF = 0;
  std::unique_ptr<TTResultLote_GNRE> FGNRERetorno;
};

}  // namespace quenlo
