#pragma once
// General section of the endorsement configuration: document kind, layout
// version, the insurer and its credentials. Choosing an insurer (other than
// segNenhum) selects the component's provider for it.
#include <string>

#include "dfe/geral_conf.h"
#include "services/ane/ane_enums.h"

namespace quenlo {

class TGeralConfANe : public TGeralConf {
 public:
  explicit TGeralConfANe(TConfiguracoes* configuracoes);

  // Base first. TipoDoc is not copied; Seguradora goes last, through its
  // setter.
  void Assign(const TGeralConf& de) override;
  // Base first, then TipoDoc, VersaoDF, Usuario, Senha, CodATM, CNPJEmitente
  // and Seguradora in the component's section, so an insurer read from the
  // file is selected after its credentials are in place.
  void GravarIni(platform::IniFile& ini) const override;
  void LerIni(const platform::IniFile& ini) override;

  // Loads the endpoint list once, sets xSeguradora and asks the component for
  // a new provider. Nothing without an owning endorsement component; raises
  // "Seguradora não selecionada" for segNenhum.
  void LerParametros();

  TTipoDoc TipoDoc() const { return FTipoDoc; }
  void SetTipoDoc(TTipoDoc valor) { FTipoDoc = valor; }
  TVersaoANe VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoANe valor) { FVersaoDF = valor; }
  TSeguradora Seguradora() const { return FSeguradora; }
  // A value other than segNenhum runs LerParametros; segNenhum keeps the
  // current provider.
  void SetSeguradora(TSeguradora valor);
  // Section name of the selected insurer in the endpoint list.
  const std::string& xSeguradora() const { return FxSeguradora; }
  const std::string& Usuario() const { return FUsuario; }
  void SetUsuario(const std::string& valor) { FUsuario = valor; }
  const std::string& Senha() const { return FSenha; }
  void SetSenha(const std::string& valor) { FSenha = valor; }
  const std::string& CodATM() const { return FCodATM; }
  void SetCodATM(const std::string& valor) { FCodATM = valor; }
  const std::string& CNPJEmitente() const { return FCNPJEmitente; }
  void SetCNPJEmitente(const std::string& valor) { FCNPJEmitente = valor; }

 private:
  TTipoDoc FTipoDoc = tdCTe;
  TVersaoANe FVersaoDF = TVersaoANe::ve200;
  TSeguradora FSeguradora = segATM;
  std::string FxSeguradora;
  std::string FUsuario;
  std::string FSenha;
  std::string FCodATM;
  std::string FCNPJEmitente;
};

}  // namespace quenlo
