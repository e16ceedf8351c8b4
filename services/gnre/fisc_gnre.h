#pragma once
// TFiscGNRE: the GNRE tax-guide component. It holds the GNRE configuration,
// the guides to send, the web services, the returned guides and the link to
// a guide printer; it sends a batch of at most 50 guides, waits for and saves
// its result, consults a result by receipt and prints confirmed guides.
//
// Built in two phases: Criar<TFiscGNRE>().
#include <memory>
#include <string>

#include "dfe/fisc_dfe.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/dono_guias.h"
#include "services/gnre/gnre_conversao.h"

namespace quenlo {

class TFiscGNREGuiaClass;
class TGuias;
class TGuiasRetorno;
class TWebServices;

// The most guides one batch may carry.
inline constexpr std::size_t kMaximoGuiasLote = 50;

// A service version as the endpoint list and the SOAP header write it: two
// decimals with "." ("2.00").
std::string FormatarVersaoGNRE(double versao);

class TFiscGNRE : public TFiscDFe, public TDonoGuias {
 public:
  TFiscGNRE();
  ~TFiscGNRE() override;

  TConfiguracoesGNRE& Configuracoes() const;

  // The guide list, the services and the returned guides exist once the
  // component is built (Criar).
  TGuias& Guias() const;
  TWebServices& WebServices() const;
  TGuiasRetorno& GuiasRetorno() const;

  TFiscGNREGuiaClass* GNREGuia() const { return FGNREGuia; }
  // Links a guide printer (or none) and mirrors the link on its side.
  void SetGNREGuia(TFiscGNREGuiaClass* Value);

  TStatusFiscGNRE Status() const { return FStatus; }
  // Stores a new status and calls OnStatusChange when it changed.
  void SetStatus(TStatusFiscGNRE stNewStatus);

  // Generates and sends the guide list, waits for its result and, when a
  // printer is linked and `Imprimir` is on, prints the confirmed guides.
  bool Enviar(bool Imprimir = true);
  bool ConsultarResultadoLote(const std::string& ANumRecibo);

  using TFiscDFe::LerServicoDeParams;
  using TFiscDFe::LerVersaoDeParams;
  // The configured layout version and the URL of the layout's service for
  // the configured state and environment.
  void LerServicoDeParams(TLayOutGNRE LayOutServico, double& Versao, std::string& URL);
  // "2.00": the listed version of the layout's service, the configured one
  // by default.
  std::string LerVersaoDeParams(TLayOutGNRE LayOutServico);
  TSchemaGNRE IdentificaSchema(const std::string& AXML) const;
  static bool CstatConfirmada(int AValue);
  static bool CstatProcessado(int AValue);

  // TFiscDFe.
  std::string ObterNomeSchema(const std::string& nomeServico) override;
  std::string GetNomeModeloDFe() override { return "GNRE"; }
  std::string GetNameSpaceURI() override;
  // Also finds the GNRE schemas under their published names.
  std::string LocalizarArquivoSchema(const std::string& nomeSchema, double& versao) override;
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                   const std::vector<std::string>& sMensagem = {},
                   const std::vector<std::string>& sCC = {},
                   const std::vector<std::string>& anexos = {},
                   const std::string& streamNFe = {}, const std::string& nomeArq = {},
                   const std::vector<std::string>& sReplyTo = {},
                   const std::vector<std::string>& sBCC = {}) override;

  // TDonoGuias.
  std::string GerarNomeArqSchema(TLayOutGNRE aLayOut, double versaoServico) override;
  bool TemGuiaImpressora() const override { return FGNREGuia != nullptr; }
  void ImprimirGuia() override;
  void ImprimirGuiaPDF() override;
  std::string PathPDFGuiaImpressora() const override;

 protected:
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

 private:
  // Made on first use, in the order guides, services, returned guides: they
  // need the configuration, which the second phase of construction makes.
  void CriarPartes() const;

  TFiscGNREGuiaClass* FGNREGuia = nullptr;
  TStatusFiscGNRE FStatus = stGNREIdle;
  mutable std::unique_ptr<TGuias> FGuias;
  mutable std::unique_ptr<TWebServices> FWebServices;
  mutable std::unique_ptr<TGuiasRetorno> FGuiasRetorno;
};

}  // namespace quenlo
