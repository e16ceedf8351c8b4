#pragma once
// TFiscANe: the cargo-insurance endorsement (averbação) component. It keeps
// the documents to send, the two response records and the provider of the
// selected insurer; the provider does the protocol work.
//
// Built in two phases (dfe/criar.h): auto ane = Criar<TFiscANe>();
#include <memory>
#include <string>
#include <vector>

#include "dfe/fisc_dfe.h"
#include "services/ane/ane_enums.h"
#include "services/ane/ane_response.h"
#include "services/ane/configuracoes_ane.h"
#include "services/ane/documentos_ane.h"
#include "services/ane/fisc_ane_provider_intf.h"

namespace quenlo {

class TFiscANe : public TFiscDFe {
 public:
  TFiscANe();
  ~TFiscANe() override;

  TConfiguracoesANe& Configuracoes() const {
    return static_cast<TConfiguracoesANe&>(TFiscDFe::Configuracoes());
  }
  TDocumentos& Documentos() const { return *FDocumentos; }
  TWebServicesANe& WebService() { return FWebService; }
  const TWebServicesANe& WebService() const { return FWebService; }
  // Empty when no insurer is selected.
  const IFiscANeProviderRef& Provider() const { return FProvider; }

  TStatusFiscANe Status() const { return FStatus; }
  // A different value is stored and fires OnStatusChange; an equal one fires
  // nothing.
  void SetStatus(TStatusFiscANe valor);

  // Sends the one document of Documentos with the selected insurer. Count
  // failures go through GerarException (false, nothing sent, when the log
  // handler took them); failures of the call itself are coded items in
  // WebService().Enviar().Erros and still give true.
  bool Enviar();
  // Consults the endorsement of a document key (in WebService().Consultar()).
  bool Consultar(const std::string& aChave);
  // Exactly one document allowed; otherwise GerarException with the count
  // message, and false when the log handler took it.
  bool AverbarCTe();
  bool AverbarNFe();
  bool DeclararMDFe();
  bool AddBackMail() { return true; }

  // Sets Geral's Seguradora (through its setter) and VersaoDF, then selects
  // the provider again unless `aSeguradora` is segNenhum.
  void SetSeguradora(TSeguradora aSeguradora, TVersaoANe aVersao);
  // Drops the current provider and asks the provider manager for a new one.
  void SetProvider();
  // Loads the endpoint list once.
  void LerSeguradoras();

  std::string GetNomeModeloDFe() override { return "ANe"; }
  std::string GetNameSpaceURI() override { return {}; }
  // Status stANeEmail while the base's mail sender runs, stANeIdle after it
  // whatever happens.
  void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                   const std::vector<std::string>& sMensagem = {},
                   const std::vector<std::string>& sCC = {},
                   const std::vector<std::string>& anexos = {},
                   const std::string& streamNFe = {}, const std::string& nomeArq = {},
                   const std::vector<std::string>& sReplyTo = {},
                   const std::vector<std::string>& sBCC = {}) override;

 protected:
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override;

 private:
  bool VerificarQuantidade(const std::string& modelo);

  IFiscANeProviderRef FProvider;
  std::unique_ptr<TDocumentos> FDocumentos;
  TStatusFiscANe FStatus = stANeIdle;
  TWebServicesANe FWebService;
};

}  // namespace quenlo
