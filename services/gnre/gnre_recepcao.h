#pragma once
// TGNRERecepcao: sends the batch of guides ("GnreLoteRecepcao"); accepted
// when the reply's code is 100, which gives the receipt number.
#include <memory>
#include <string>

#include "platform/text/datetime.h"
#include "services/gnre/gnre_web_service.h"
#include "services/gnre/ret_lote_gnre.h"

namespace quenlo {

class TGuias;

// A batch longer than this many characters is refused before sending.
inline constexpr std::size_t kTamanhoMaximoLoteGNRE = 307200;

class TGNRERecepcao : public TGNREWebService {
 public:
  TGNRERecepcao(TFiscGNRE& owner, TGuias& guias);

  std::string ClassName() const override { return "TGNRERecepcao"; }
  void Clear() override;

  std::string numero;  // receipt number
  int codigo = 0;
  std::string descricao;
  platform::DateTime dataHoraRecibo;
  TFiscTipoAmbiente Ambiente = taProducao;
  int cUF() const { return FcUF; }
  TTretLote_GNRE& GNRERetorno() const { return *FGNRERetorno; }

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMensagemLog() override;

 private:
  TGuias& FGuias;
  int FcUF = 0;
  std::unique_ptr<TTretLote_GNRE> FGNRERetorno;
};

}  // namespace quenlo
