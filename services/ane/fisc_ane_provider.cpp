/*
 * Implements the common part of every insurer provider. Inicializar runs DefinirPadroes once; it
 * fills the provider's parameter records from the component's configuration, and CarregarEnderecos
 * then reads the insurer's endpoints from the endpoint list text. Enviar and Consultar both go
 * through Executar. Executar clears the response and moves the component's status through each
 * stage. It then calls the derived builder, signer, schema check, a client made by CriarCliente
 * and the derived reader. Each stage stops the pipeline once Erros is not empty. Everything reads
 * and writes the component's own response records, so results are read through
 * FiscANe().WebService().
 */
#include "services/ane/fisc_ane_provider.h"

#include <exception>

#include "dfe/exceptions.h"
#include "platform/ini/ini_file.h"
#include "services/ane/fisc_ane.h"

namespace quenlo {

TFiscANeProvider::TFiscANeProvider(TFiscANe* componente) : FFiscANe(componente) {
  // The check happens after FFiscANe is already initialised, so a null argument never reaches a
  // method call.
  if (!componente) throw EFiscDFeException(kComponenteNaoInformado);
}

TFiscANeProvider::~TFiscANeProvider() = default;

void TFiscANeProvider::Inicializar() {
  if (FInicializado) return;
  // The flag is set before DefinirPadroes runs, so a second Inicializar does not reset records
  // that the insurer changed.
  FInicializado = true;
  DefinirPadroes();
}

TANeEnviarResponse& TFiscANeProvider::EnviarResponse() { return FFiscANe->WebService().Enviar(); }

TANeConsultarResponse& TFiscANeProvider::ConsultarResponse() {
  return FFiscANe->WebService().Consultar();
}

std::string TFiscANeProvider::GetSchemaPath() {
  return TextoDaVersaoANe(FFiscANe->Configuracoes().Geral().VersaoDF()) + "/";
}

// The base provider produces no XML; both methods give false and leave their outputs as they were.
bool TFiscANeProvider::GerarXml(const TANe&, std::string&, std::string&) { return false; }

bool TFiscANeProvider::LerXML(const std::string&, TANe&, std::string&) { return false; }

// Derived providers call this first and then overwrite what they need, so the order of assignments
// here sets the starting values only.
void TFiscANeProvider::DefinirPadroes() {
  const TConfiguracoesANe& conf = FFiscANe->Configuracoes();
  FConfigGeral.UseCertificateHTTP = true;
  FConfigGeral.UseAuthorizationHeader = false;
  FConfigGeral.Identificador = "Id";
  FConfigGeral.Seguradora = conf.Geral().Seguradora();
  FConfigGeral.Versao = conf.Geral().VersaoDF();
  // Environment code 1 gives taProducao and any other code taHomologacao; UrlObrigatoria uses this
  // value to choose its message.
  FConfigGeral.Ambiente = conf.WebServices().AmbienteCodigo() == 1 ? taProducao : taHomologacao;

  // Empty elements mean the signing step has nothing to point at until an insurer sets them, and
  // signing stays off.
  FConfigMsgDados.Enviar = TDocElement{};
  FConfigMsgDados.Consultar = TDocElement{};
  FConfigAssinar.Enviar = false;
  FConfigAssinar.Consultar = false;
  // DefinirEsquema turns validation on; an insurer that calls DefinirPadroesSeguradora afterwards
  // turns it off again.
  DefinirEsquema("ANe.xsd");
  FConfigWebServices.AtribVerLote.clear();
  CarregarEnderecos();
}

void TFiscANeProvider::CarregarEnderecos() {
  const TConfiguracoesANe& conf = FFiscANe->Configuracoes();
  // The endpoint list is parsed from text on each call, and the section read is the one named by
  // the insurer's name text xSeguradora.
  const platform::IniFile ini = platform::IniFile::FromText(conf.WebServices().Params());
  const std::string secao = conf.Geral().xSeguradora();
  FConfigWebServices.LoadUrlProducao(ini, secao);
  FConfigWebServices.LoadUrlHomologacao(ini, secao);
  FConfigWebServices.LoadLinkUrlProducao(ini, secao);
  FConfigWebServices.LoadLinkUrlHomologacao(ini, secao);
  FConfigWebServices.LoadXMLNameSpaceProducao(ini, secao);
  FConfigWebServices.LoadXMLNameSpaceHomologacao(ini, secao);
  FConfigWebServices.LoadNameSpaceProducao(ini, secao);
  FConfigWebServices.LoadNameSpaceHomologacao(ini, secao);
  FConfigWebServices.LoadSoapActionProducao(ini, secao);
  FConfigWebServices.LoadSoapActionHomologacao(ini, secao);
  // Params is loaded after the endpoints, from the same section.
  FConfigGeral.LoadParams(ini, secao);
}

std::string TFiscANeProvider::ObterURL(TMetodo metodo) {
  // Only code 2 selects the homologation endpoints; every other code selects production.
  const bool homologacao = FFiscANe->Configuracoes().WebServices().AmbienteCodigo() == 2;
  const TWebserviceInfo& info =
      homologacao ? FConfigWebServices.Homologacao : FConfigWebServices.Producao;
  switch (metodo) {
    case tmEnviar: return info.Enviar;
    case tmConsultar: return info.Consultar;
  }
  // Reached only for a TMetodo value outside the two cases, giving an empty URL that
  // UrlObrigatoria turns into an exception.
  return {};
}

void TFiscANeProvider::DefinirNameSpaceURI(TMetodo metodo) {
  // The default namespace is kept only for an operation other than tmEnviar or tmConsultar.
  std::string uri = FDefaultNameSpaceURI;
  if (metodo == tmEnviar) uri = FConfigMsgDados.Enviar.xmlns;
  else if (metodo == tmConsultar) uri = FConfigMsgDados.Consultar.xmlns;
  FFiscANe->SSL().SetNameSpaceURI(uri);
}

void TFiscANeProvider::DefinirEsquema(const std::string& nomeArquivo) {
  FConfigSchemas.Enviar = nomeArquivo;
  FConfigSchemas.Consultar = nomeArquivo;
  FConfigSchemas.Validar = true;
}

void TFiscANeProvider::ValidarEsquema(TANeWebserviceResponse& response, TMetodo metodo) {
  // With validation off nothing is checked, not even the "***" marker; this is the case for
  // insurers using DefinirPadroesSeguradora.
  if (!FConfigSchemas.Validar) return;
  DefinirNameSpaceURI(metodo);
  std::string schema;
  if (metodo == tmEnviar) schema = FConfigSchemas.Enviar;
  else if (metodo == tmConsultar) schema = FConfigSchemas.Consultar;

  // The "***" marker means the operation has no schema, which is recorded as X001 and stops the
  // pipeline before the call.
  if (schema == kSemSchema) {
    response.AdicionarErro(kCodServicoNaoImplementado, kMsgServicoNaoImplementado);
    return;
  }
  std::string mensagem;
  FFiscANe->SSL().Validar(response.ArquivoEnvio,
                          FFiscANe->Configuracoes().Arquivos().PathSchemas() + schema, mensagem);
  if (!mensagem.empty())
    response.AdicionarErro(kCodErroValidacao, std::string(kMsgErroValidacao) + mensagem);
}

void TFiscANeProvider::Assinar(TANeWebserviceResponse& response, const TDocElement& elemento) {
  try {
    response.ArquivoEnvio =
        FFiscANe->SSL().Assinar(response.ArquivoEnvio, elemento.DocElemento, elemento.InfElemento);
  } catch (const std::exception& e) {
    response.AdicionarErro(kCodErroAssinar, std::string(kMsgErroAssinar) + e.what());
  }
}

void TFiscANeProvider::AssinarEnvio(TANeWebserviceResponse& response) {
  if (FConfigAssinar.Enviar) Assinar(response, FConfigMsgDados.Enviar);
}

void TFiscANeProvider::AssinarConsulta(TANeWebserviceResponse& response) {
  if (FConfigAssinar.Consultar) Assinar(response, FConfigMsgDados.Consultar);
}

void TFiscANeProvider::Enviar() { Executar(EnviarResponse(), tmEnviar); }

void TFiscANeProvider::Consultar() { Executar(ConsultarResponse(), tmConsultar); }

void TFiscANeProvider::Executar(TANeWebserviceResponse& response, TMetodo metodo) {
  const bool envio = metodo == tmEnviar;
  response.Erros.Clear();
  response.Alertas.Clear();
  // A response filled by an earlier call must not make this one look
  // successful (its reader would then run on a reply that never came).
  response.Sucesso = false;
  FFiscANe->SetStatus(envio ? stANeEnviar : stANeConsultar);

  auto etapas = [&] {
    if (envio) MontarEnvio(response);
    else MontarConsulta(response);
    // Each stage is checked before the next, so a builder error skips signing, validation and the
    // call.
    if (!response.Erros.empty()) return false;
    if (envio) AssinarEnvio(response);
    else AssinarConsulta(response);
    if (!response.Erros.empty()) return false;
    ValidarEsquema(response, metodo);
    return response.Erros.empty();
  };

  bool prosseguir = false;
  try {
    prosseguir = etapas();
  } catch (...) {
    // A builder that raises (an insurer without the step, a missing
    // document) must not leave the component looking busy.
    FFiscANe->SetStatus(stANeIdle);
    throw;
  }
  if (prosseguir) {
    std::unique_ptr<TFiscANeWebservice> cliente;
    try {
      // The send keeps stANeEnviar during the call; the consult switches to stANeAguardaProcesso.
      FFiscANe->SetStatus(envio ? stANeEnviar : stANeAguardaProcesso);
      cliente = CriarCliente(metodo);
      // The prefix comes from the response record as it stands: Numero for the send, Protocolo for
      // the consult.
      cliente->SetPrefixo(envio ? response.Numero : response.Protocolo);
      const std::string& cabecalho = FConfigMsgDados.DadosCabecalho;
      response.ArquivoRetorno = envio ? cliente->Enviar(cabecalho, response.ArquivoEnvio)
                                      : cliente->Consultar(cabecalho, response.ArquivoEnvio);
      // Sucesso becomes true only when the call returned, so a thrown call leaves it false and the
      // reader is skipped.
      response.Sucesso = true;
      response.EnvelopeEnvio = cliente->Envio();
      response.EnvelopeRetorno = cliente->Retorno();
    } catch (const std::exception& e) {
      // The envelopes are copied even after a failure when the client exists, so the failed
      // exchange can be inspected.
      if (cliente) {
        response.EnvelopeEnvio = cliente->Envio();
        response.EnvelopeRetorno = cliente->Retorno();
      }
      response.AdicionarErro(kCodErroConexao, std::string(kMsgErroConexao) + e.what());
    }
    if (response.Sucesso) {
      FFiscANe->SetStatus(stANeAguardaProcesso);
      // The reader may set Sucesso back to false, for example on an empty or unreadable reply.
      if (envio) LerRetornoEnvio(response);
      else LerRetornoConsulta(response);
    }
  }
  // Every path that does not throw ends idle; a throwing build stage was already set idle in the
  // catch above.
  FFiscANe->SetStatus(stANeIdle);
}

}  // namespace quenlo
