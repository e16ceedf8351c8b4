/*
 * Runs the endorsement component. It owns the document list, the response records and the insurer
 * provider chosen from the configuration. Enviar checks that exactly one document of the
 * configured kind is present, clears the send record and hands the work to the provider. Consultar
 * clears the consult record, stores the key in it and calls the provider. E-mail sending wraps the
 * base call in the e-mail status and returns to idle both on success and on an exception.
 */
#include "services/ane/fisc_ane.h"

#include "dfe/criar.h"
#include "services/ane/ane_exception.h"
#include "services/ane/fisc_ane_provider_manager.h"

namespace quenlo {

// The documents get this component as owner, so their construction-time type check passes.
TFiscANe::TFiscANe() : FDocumentos(std::make_unique<TDocumentos>(this)) {}

TFiscANe::~TFiscANe() {
  // The documents and the provider refer to the component: drop them first.
  FDocumentos.reset();
  FProvider.reset();
}

std::unique_ptr<TConfiguracoes> TFiscANe::CriarConfiguracoes() {
  return Criar<TConfiguracoesANe>(this);
}

void TFiscANe::SetStatus(TStatusFiscANe valor) {
  // Repeated values are ignored, so OnStatusChange fires once per actual change.
  if (valor == FStatus) return;
  FStatus = valor;
  if (OnStatusChange) OnStatusChange();
}

bool TFiscANe::VerificarQuantidade(const std::string& modelo) {
  const std::size_t quantidade = FDocumentos->Count();
  // With 0 documents, GerarException reports that none was added. With 3, it reports that the
  // limit of one was exceeded and gives the count 3.
  if (quantidade == 1) return true;
  if (quantidade == 0)
    GerarException("ERRO: Nenhum " + modelo + " adicionado");
  else
    GerarException("ERRO: Conjunto de " + modelo + " transmitidos (máximo de 1 " + modelo +
                   ") excedido. Quantidade atual: " + std::to_string(quantidade));
  // The log handler took the failure: report it, never send a wrong batch.
  return false;
}

bool TFiscANe::AverbarCTe() { return VerificarQuantidade("CT-e"); }
bool TFiscANe::AverbarNFe() { return VerificarQuantidade("NF-e"); }
bool TFiscANe::DeclararMDFe() { return VerificarQuantidade("MDF-e"); }

bool TFiscANe::Enviar() {
  bool quantidadeCerta = true;
  switch (Configuracoes().Geral().TipoDoc()) {
    case tdNFe: quantidadeCerta = AverbarNFe(); break;
    case tdCTe: quantidadeCerta = AverbarCTe(); break;
    case tdMDFe: quantidadeCerta = DeclararMDFe(); break;
    // The mail-back request skips the quantity check and goes straight to the provider.
    case tdAddBackMail: break;
  }
  if (!quantidadeCerta) return false;
  if (!FProvider) throw EFiscANeException(kNenhumaSeguradoraSelecionada);
  // Clearing before the provider runs keeps the previous send's results out of this call's record.
  FWebService.Enviar().Clear();
  // Keep the provider alive through its own call, even if the call selects
  // another insurer.
  IFiscANeProviderRef provider = FProvider;
  provider->Enviar();
  return true;
}

bool TFiscANe::Consultar(const std::string& aChave) {
  if (!FProvider) throw EFiscANeException(kNenhumaSeguradoraSelecionada);
  FWebService.Consultar().Clear();
  // The key is set after Clear, which would erase it. The provider reads it from this record.
  FWebService.Consultar().Chave = aChave;
  IFiscANeProviderRef provider = FProvider;
  provider->Consultar();
  return true;
}

void TFiscANe::SetSeguradora(TSeguradora aSeguradora, TVersaoANe aVersao) {
  Configuracoes().Geral().SetSeguradora(aSeguradora);
  Configuracoes().Geral().SetVersaoDF(aVersao);
  // Choosing segNenhum stores the choice but keeps the current provider, if any.
  if (aSeguradora != segNenhum) SetProvider();
}

void TFiscANe::SetProvider() {
  // The old provider is released before the manager builds the new one. A call still in progress
  // keeps the old provider alive through its own reference.
  FProvider.reset();
  FProvider = TFiscANeProviderManager::GetProvider(*this);
}

void TFiscANe::LerSeguradoras() { CarregarListaServicos(true); }

void TFiscANe::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>& sMensagem,
                           const std::vector<std::string>& sCC,
                           const std::vector<std::string>& anexos, const std::string& streamNFe,
                           const std::string& nomeArq, const std::vector<std::string>& sReplyTo,
                           const std::vector<std::string>& sBCC) {
  SetStatus(stANeEmail);
  try {
    TFiscDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, streamNFe, nomeArq, sReplyTo,
                          sBCC);
  } catch (...) {
    // The status returns to idle before rethrowing, so a failed send never leaves the component in
    // the e-mail state.
    SetStatus(stANeIdle);
    throw;
  }
  SetStatus(stANeIdle);
}

}  // namespace quenlo
