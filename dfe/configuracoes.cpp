/*
 * Owns the five configuration sections, builds them through overridable factories in Inicializar,
 * and passes Assign, GravarIni and LerIni to every section in the same fixed order. The sections
 * are null until Inicializar runs, so every section accessor and every method below needs it
 * first. Each factory passes this, giving the sections access to SSL() and ChaveCryptINI.
 */
#include "dfe/configuracoes.h"


#include "dfe/exceptions.h"
#include "dfe/fisc_dfe.h"
#include "platform/path/path.h"

namespace quenlo {

TConfiguracoes::TConfiguracoes(TFiscDFe* owner, std::string sessaoIni)
    : FOwner(owner), FPSessaoIni(std::move(sessaoIni)) {}

TConfiguracoes::~TConfiguracoes() = default;

void TConfiguracoes::Inicializar() {
  // FPGeral is created first, so its presence marks the whole set as built.
  if (FPGeral) return;
  FPGeral = CriarGeralConf();
  FPWebServices = CriarWebServicesConf();
  FPCertificados = CriarCertificadosConf();
  FPArquivos = CriarArquivosConf();
  FPRespTec = CriarRespTecConf();
}

// Goes through SSLSeExistir, so sections built during the owner's Inicializar get null instead of
// a gateway that is not assigned yet.
TDFeSSL* TConfiguracoes::SSL() const { return FOwner ? FOwner->SSLSeExistir() : nullptr; }

std::unique_ptr<TGeralConf> TConfiguracoes::CriarGeralConf() {
  return std::make_unique<TGeralConf>(this);
}
std::unique_ptr<TWebServicesConf> TConfiguracoes::CriarWebServicesConf() {
  return std::make_unique<TWebServicesConf>(this);
}
std::unique_ptr<TCertificadosConf> TConfiguracoes::CriarCertificadosConf() {
  return std::make_unique<TCertificadosConf>(this);
}
std::unique_ptr<TArquivosConf> TConfiguracoes::CriarArquivosConf() {
  return std::make_unique<TArquivosConf>(this);
}
std::unique_ptr<TRespTecConf> TConfiguracoes::CriarRespTecConf() {
  return std::make_unique<TRespTecConf>(this);
}

// Both objects must be initialised; each section copies from the matching section of de.
void TConfiguracoes::Assign(const TConfiguracoes& de) {
  FPGeral->Assign(de.Geral());
  FPWebServices->Assign(de.WebServices());
  FPCertificados->Assign(de.Certificados());
  FPArquivos->Assign(de.Arquivos());
  FPRespTec->Assign(de.RespTec());
}

void TConfiguracoes::GravarIni(platform::IniFile& ini) const {
  FPGeral->GravarIni(ini);
  FPWebServices->GravarIni(ini);
  FPCertificados->GravarIni(ini);
  FPArquivos->GravarIni(ini);
  FPRespTec->GravarIni(ini);
}

void TConfiguracoes::LerIni(const platform::IniFile& ini) {
  FPGeral->LerIni(ini);
  FPWebServices->LerIni(ini);
  FPCertificados->LerIni(ini);
  FPArquivos->LerIni(ini);
  FPRespTec->LerIni(ini);
}

void TConfiguracoes::LerParams(const std::string& nomeArqParams) {
  if (!platform::FileExists(nomeArqParams))
    throw EFiscDFeException("Arquivo de Parâmetro não encontrado: " + nomeArqParams);
  FPWebServices->SetParams(LerArquivoListaServicos(nomeArqParams));
}

}  // namespace quenlo
