#pragma once
// TGTINConsulta: asks the GTIN catalogue about one barcode and keeps the
// reply's fields.
#include <string>

#include "dfe/enums.h"
#include "platform/text/datetime.h"
#include "services/gtin/gtin_web_service.h"

namespace quenlo {

class TGTINConsulta : public TGTINWebService {
 public:
  using TGTINWebService::TGTINWebService;
  std::string ClassName() const override { return "TGTINConsulta"; }

  // Clears the reply fields; environment and state from the configuration.
  void Clear() override;

  const std::string& GTIN() const { return FGTIN; }
  // Keeps the digits alone ("789.1234-56" becomes "789123456").
  void SetGTIN(const std::string& valor);

  TFiscTipoAmbiente TpAmb() const { return FTpAmb; }
  const std::string& UF() const { return FUF; }
  const std::string& versao() const { return Fversao; }
  const std::string& verAplic() const { return FverAplic; }
  int cStat() const { return FcStat; }
  const std::string& xMotivo() const { return FxMotivo; }
  platform::DateTime dhResp() const { return FdhResp; }
  int tpGTIN() const { return FtpGTIN; }
  const std::string& xProd() const { return FxProd; }
  // Eight digits, left-padded with zeros (empty when the reply had none).
  const std::string& NCM() const { return FNCM; }
  const std::string& CEST() const { return FCEST; }

 protected:
  void DefinirServicoEAction() override;
  void DefinirURL() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMensagemLog() override;
  std::string GerarPrefixoNomeArquivo() override;

 private:
  std::string FGTIN;
  TFiscTipoAmbiente FTpAmb = taHomologacao;
  std::string FUF;
  std::string Fversao;
  std::string FverAplic;
  int FcStat = 0;
  std::string FxMotivo;
  platform::DateTime FdhResp;
  int FtpGTIN = 0;
  std::string FxProd;
  std::string FNCM;
  std::string FCEST;
};

}  // namespace quenlo
