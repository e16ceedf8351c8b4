/*
 * Runs the GNRE component. The guide list, web services and returned-guide list are built together
 * on first access. Enviar checks the batch size, sends it, then prints confirmed guides through a
 * linked printer. The framework's schema, version and URL questions are answered by translating
 * GNRE layouts into service names, and schema files are looked up under their published names
 * first. The printer link is kept two-way with TFiscGNREGuiaClass. Status changes fire
 * OnStatusChange, and mail sending sets the email status before the base call and idle after it.
 */
#include "services/gnre/fisc_gnre.h"

#include <filesystem>

#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "platform/path/path.h"
#include "platform/text/number.h"
#include "services/gnre/fisc_gnre_guia_class.h"
#include "services/gnre/gnre_namespace.h"
#include "services/gnre/guias.h"
#include "services/gnre/guias_retorno.h"
#include "services/gnre/web_services.h"

namespace quenlo {

// Fixed two decimals with a dot: 2.0 gives "2.00" and 1.5 gives "1.50".
std::string FormatarVersaoGNRE(double versao) { return platform::FormatFixed(versao, 2, '.'); }

TFiscGNRE::TFiscGNRE() = default;

TFiscGNRE::~TFiscGNRE() {
  // The printer's back-pointer is cleared only while it still points here; the printer is not
  // owned and is not destroyed.
  if (FGNREGuia && FGNREGuia->FiscGNRE() == this) FGNREGuia->LimparLigacao();
  FGNREGuia = nullptr;
  FGuias.reset();
  FWebServices.reset();
  FGuiasRetorno.reset();
}

std::unique_ptr<TConfiguracoes> TFiscGNRE::CriarConfiguracoes() {
  return Criar<TConfiguracoesGNRE>(this);
}

TConfiguracoesGNRE& TFiscGNRE::Configuracoes() const {
  return static_cast<TConfiguracoesGNRE&>(TFiscDFe::Configuracoes());
}

void TFiscGNRE::CriarPartes() const {
  // FGuias also serves as the built-once flag: the three parts are made together, so one check
  // covers all of them.
  if (FGuias) return;
  // The accessors are const, so the fields are mutable, and the cast gives the parts a non-const
  // owner.
  auto* self = const_cast<TFiscGNRE*>(this);
  FGuias = std::make_unique<TGuias>(self);
  // The services take the guide list by reference, so the list must exist first.
  FWebServices = std::make_unique<TWebServices>(*self, *FGuias);
  FGuiasRetorno = std::make_unique<TGuiasRetorno>(self);
}

TGuias& TFiscGNRE::Guias() const {
  CriarPartes();
  return *FGuias;
}

TWebServices& TFiscGNRE::WebServices() const {
  CriarPartes();
  return *FWebServices;
}

TGuiasRetorno& TFiscGNRE::GuiasRetorno() const {
  CriarPartes();
  return *FGuiasRetorno;
}

void TFiscGNRE::SetGNREGuia(TFiscGNREGuiaClass* Value) {
  // Returning on the same printer ends the mutual SetGNREGuia and SetFiscGNRE calls.
  if (Value == FGNREGuia) return;
  TFiscGNREGuiaClass* antiga = FGNREGuia;
  // Storing first means Value->SetFiscGNRE finds the link already set and does not call back.
  FGNREGuia = Value;
  // The old printer is cleared with LimparLigacao rather than SetFiscGNRE, so it cannot call back
  // into this component.
  if (antiga && antiga->FiscGNRE() == this) antiga->LimparLigacao();
  if (Value && Value->FiscGNRE() != this) Value->SetFiscGNRE(this);
}

void TFiscGNRE::SetStatus(TStatusFiscGNRE stNewStatus) {
  // Setting the same status again fires no event.
  if (stNewStatus == FStatus) return;
  FStatus = stNewStatus;
  if (OnStatusChange) OnStatusChange();
}

bool TFiscGNRE::Enviar(bool Imprimir) {
  TGuias& guias = Guias();
  guias.GerarGNRE();
  // The checks run on the list after GerarGNRE. An empty or oversized batch is reported through
  // GerarException and is never sent.
  if (guias.Count() == 0) {
    GerarException("ERRO: Nenhuma GNRE adicionada ao Lote");
    return false;
  }
  // Example: 51 guides exceed kMaximoGuiasLote (50), and the message ends with "Quantidade atual:
  // 51".
  if (guias.Count() > kMaximoGuiasLote) {
    GerarException(
        "ERRO: Conjunto de GNRE transmitidas (máximo de 50 GNRE) excedido. Quantidade atual: " +
        std::to_string(guias.Count()));
    return false;
  }
  const bool resultado = WebServices().Envia();
  // Printing happens whatever Envia returned, but only for guides marked confirmed. The send
  // result is returned after printing.
  if (FGNREGuia && Imprimir)
    for (std::size_t i = 0; i < guias.Count(); ++i)
      if (guias.Items(i)->Confirmada()) guias.Items(i)->Imprimir();
  return resultado;
}

bool TFiscGNRE::ConsultarResultadoLote(const std::string& ANumRecibo) {
  return WebServices().ConsultaResultadoLote(ANumRecibo);
}

void TFiscGNRE::LerServicoDeParams(TLayOutGNRE LayOutServico, double& Versao, std::string& URL) {
  // The version comes from the configured layout version, not from the layout. The base lookup
  // also receives Versao by reference.
  Versao = VersaoGNREToDbl(Configuracoes().Geral().VersaoDF());
  // Cleared so no earlier value is carried into the lookup.
  URL.clear();
  TFiscDFe::LerServicoDeParams("GNRE", Configuracoes().WebServices().UF(),
                               Configuracoes().WebServices().Ambiente(),
                               LayOutToServico(LayOutServico), Versao, URL);
}

std::string TFiscGNRE::LerVersaoDeParams(TLayOutGNRE LayOutServico) {
  // The configured version is the starting value passed to the lookup; the result is formatted, so
  // 2 becomes "2.00".
  const double versao = TFiscDFe::LerVersaoDeParams(
      "GNRE", Configuracoes().WebServices().UF(), Configuracoes().WebServices().Ambiente(),
      LayOutToServico(LayOutServico), VersaoGNREToDbl(Configuracoes().Geral().VersaoDF()));
  return FormatarVersaoGNRE(versao);
}

TSchemaGNRE TFiscGNRE::IdentificaSchema(const std::string& AXML) const {
  // Only text containing "<infGNRE" is recognised; anything else is schErro.
  return AXML.find("<infGNRE") != std::string::npos ? schGNRE : schErro;
}

// Only 100 and 150 count as confirmed; CstatProcessado also accepts 110 and 301 to 303.
bool TFiscGNRE::CstatConfirmada(int AValue) { return AValue == 100 || AValue == 150; }

bool TFiscGNRE::CstatProcessado(int AValue) {
  switch (AValue) {
    case 100:
    case 110:
    case 150:
    case 301:
    case 302:
    case 303:
      return true;
    default:
      return false;
  }
}

std::string TFiscGNRE::ObterNomeSchema(const std::string& nomeServico) {
  bool ok = false;
  const TLayOutGNRE layout = ServicoToLayOut(ok, nomeServico);
  // An unknown service name gives an empty schema name.
  return ok ? SchemaGNREToStr(LayOutToSchema(layout)) : std::string();
}

std::string TFiscGNRE::GetNameSpaceURI() { return kNamespaceGNRE; }

void TFiscGNRE::EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                            const std::vector<std::string>& sMensagem,
                            const std::vector<std::string>& sCC,
                            const std::vector<std::string>& anexos, const std::string& streamNFe,
                            const std::string& nomeArq, const std::vector<std::string>& sReplyTo,
                            const std::vector<std::string>& sBCC) {
  // The status returns to idle whether sending succeeds or throws, and the exception is rethrown
  // unchanged.
  SetStatus(stGNREEmail);
  try {
    TFiscDFe::EnviarEmail(sPara, sAssunto, sMensagem, sCC, anexos, streamNFe, nomeArq, sReplyTo,
                          sBCC);
  } catch (...) {
    SetStatus(stGNREIdle);
    throw;
  }
  SetStatus(stGNREIdle);
}

namespace {

// The file name the GNRE portal publishes a schema under, by the schema
// name the framework asks for; empty for another name.
std::string NomePublicadoSchema(const std::string& nomeSchema) {
  if (nomeSchema == "GNRE") return "lote_gnre";
  if (nomeSchema == "retGNRE") return "lote_gnre_result";
  if (nomeSchema == "consReciGNRE") return "consulta_config_uf";
  return {};
}

}  // namespace

std::string TFiscGNRE::LocalizarArquivoSchema(const std::string& nomeSchema, double& versao) {
  // The schema folder holds the schemas as published: "lote_gnre_v2.00.xsd",
  // directly or below "xsd/v1/" and "xsd/v2/". The asked version, else the
  // best lower one.
  const std::string publicado = NomePublicadoSchema(nomeSchema);
  // Names without a published form go straight to the base lookup.
  if (!publicado.empty()) {
    const std::string pasta =
        platform::IncludeTrailingSlash(Configuracoes().Arquivos().PathSchemas());
    // Versions are tried newest first. Example: versao 1.5 skips 2.0 and tries the 1.00 files;
    // versao 0 or below tries 2.00 first.
    for (double candidata : {2.0, 1.0}) {
      if (versao > 0 && candidata > versao) continue;
      const std::string arquivo = publicado + "_v" + FormatarVersaoGNRE(candidata) + ".xsd";
      const std::string subpasta = candidata >= 2.0 ? "xsd/v2/" : "xsd/v1/";
      // Example: for "GNRE" at 2.0, the lookup tries "<pasta>lote_gnre_v2.00.xsd", then
      // "<pasta>xsd/v2/lote_gnre_v2.00.xsd".
      for (const std::string& caminho : {pasta + arquivo, pasta + subpasta + arquivo}) {
        const std::string real = platform::ResolveCase(caminho);
        std::error_code ec;
        // The error_code overload makes a missing or unreadable path count as not found instead of
        // throwing.
        if (std::filesystem::is_regular_file(real, ec)) {
          // A positive asked version is lowered to the version found; zero or below is left as it
          // is.
          if (versao > 0) versao = candidata;
          return real;
        }
      }
    }
  }
  // Reached when no published file exists, including when every candidate is newer than the asked
  // version.
  return TFiscDFe::LocalizarArquivoSchema(nomeSchema, versao);
}

std::string TFiscGNRE::GerarNomeArqSchema(TLayOutGNRE aLayOut, double versaoServico) {
  const std::string nome = ObterNomeSchema(LayOutToServico(aLayOut));
  if (nome.empty()) return {};
  // A local copy, because LocalizarArquivoSchema writes back the version it found.
  double versao = versaoServico;
  return LocalizarArquivoSchema(nome, versao);
}

void TFiscGNRE::ImprimirGuia() {
  // Without a linked printer nothing happens; with one, null asks it for every returned guide.
  if (FGNREGuia) FGNREGuia->ImprimirGuia(nullptr);
}

void TFiscGNRE::ImprimirGuiaPDF() {
  if (FGNREGuia) FGNREGuia->ImprimirGuiaPDF(nullptr);
}

std::string TFiscGNRE::PathPDFGuiaImpressora() const {
  // Empty when no printer is linked.
  return FGNREGuia ? FGNREGuia->PathPDF() : std::string();
}

}  // namespace quenlo
