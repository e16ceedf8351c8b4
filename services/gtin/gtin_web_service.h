#pragma once
// TGTINWebService: base of the GTIN component's SOAP services. The envelope
// carries no header; its body element is "ccgConsGTIN" holding the message
// data inside <nfeDadosMsg>. While a service runs, the component's status
// is the service's.
//
// Built in two phases (see dfe/criar.h): Criar<TGTINConsulta>(gtin).
#include <string>

#include "dfe/web_service.h"
#include "services/gtin/configuracoes_gtin.h"
#include "services/gtin/fisc_gtin_conversao.h"

namespace quenlo {

class TFiscGTIN;

class TGTINWebService : public TDFeWebService {
 public:
  explicit TGTINWebService(TFiscGTIN& owner);
  std::string ClassName() const override { return "TGTINWebService"; }

  void Clear() override;

  TStatusFiscGTIN Status() const { return FPStatus; }
  TLayOutGTIN Layout() const { return FPLayout; }
  TConfiguracoesGTIN& ConfiguracoesGTIN() const;

 protected:
  void PrepararServico() override;
  void DefinirURL() override;
  void MontarEnvelopeSoap() override;
  void EncerrarServico() override;

  TFiscGTIN& FPGTIN;
  TStatusFiscGTIN FPStatus = stGTINIdle;
  TLayOutGTIN FPLayout = LayGTINConsulta;
};

}  // namespace quenlo
