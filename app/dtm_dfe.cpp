/*
 * Implements the run's data module: its database connections, its tables and queries, and the
 * company state the operations read. Construction names each table and index, registers the
 * instance that dtm_DFE() returns, and runs the index check against the root's TABRIX.INI.
 * Abre_Empresa then connects to the company folder and loads the company, certificate, CIOT and
 * insurer settings from DADOSSIS, DADOS2 and the company's configkp.ini. Busca_Cte and Busca_MDFe
 * find a document by number and series and, given an endorsement number, write the result held in
 * sAverbacao into its record. Failures are caught, shown as an atypical situation and returned as
 * false.
 */
#include "app/dtm_dfe.h"

#include <exception>

#include "app/checa_indices_tag.h"
#include "app/encerrar_execucao.h"
#include "app/erp_paths.h"
#include "app/funcoes.h"
#include "app/situacao_atipica.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "platform/ui/ui.h"

namespace quenlo {
namespace {

// The registered module. The constructor sets it without a check, so a later module replaces an
// earlier one; only the destructor of the registered instance clears it.
Tdtm_DFE* instancia = nullptr;

void Mostra(const std::string& texto, platform::MessageKind tipo = platform::MessageKind::Warning) {
  platform::CurrentUi().Message(texto, tipo);
}

// Falls back to the process clock when none was given, so the reference member relogio_ is never
// bound to null.
const platform::Clock& RelogioDe(const Tdtm_DFE::Opcoes& opcoes) {
  return opcoes.relogio != nullptr ? *opcoes.relogio : platform::DefaultClock();
}

}  // namespace

// Dereferences without a check, so it is undefined when no module exists; dtm_DFE_Existe tells
// whether one does.
Tdtm_DFE& dtm_DFE() { return *instancia; }
bool dtm_DFE_Existe() { return instancia != nullptr; }

// relogio_ is declared before timeLog_ in the class, so the clock is bound before the time log
// receives it.
Tdtm_DFE::Tdtm_DFE(Opcoes opcoes)
    : relogio_(RelogioDe(opcoes)),
      timeLog_(relogio_, opcoes.arquivoLogAcesso.empty() ? TimeLog::DefaultAccessLogPath()
                                                         : opcoes.arquivoLogAcesso) {
  // With a start stamp from the main block, the load stamp falls back to that start when absent.
  // InicioExecucao and the log then measure from that stamp rather than from construction.
  if (opcoes.inicio) {
    timeLog_.Start(*opcoes.inicio, opcoes.carga.value_or(*opcoes.inicio));
    inicio_ = *opcoes.inicio;
  } else {
    timeLog_.Start();
    inicio_ = relogio_.Now();
  }
  instancia = this;

  // Tables are only named here, not opened; each operation opens the table it needs on first use.
  ads_SICRTC.SetTableName("SICRTC");
  ads_SICRTC.SetIndexName("SICODCRT");
  ads_SICRTC.IndexFiles() = {"SICODCRT.CDX"};
  adst_SIMDFE.SetTableName("SIMDFE.dbf");
  adst_SIMDFE.SetIndexName("SIMDFE");
  adst_SIMDFE_REG.SetTableName("SIMDFEREG.DBF");
  adst_SIMDFE_REG.SetIndexName("SIMDFEREG");
  adst_GNRE.SetTableName("LFGNRE.dbf");
  adst_GTIN.SetTableName("SGTIN.dbf");
  adst_ITEM.SetTableName("ITEM");
  adst_ITEM.IndexFiles() = {"CODITEM.cdx", "SIDESCIT.cdx", "SIORIGIT.cdx"};
  adst_SOPTRANS.SetTableName("SOPTRANS");
  adst_CIOTPSP.SetTableName("CIOTPSP");
  adsq_DADOSSIS.SetSql("select * from DADOSSIS");
  adsq_DADOS2.SetSql("select * from DADOS2");

  // The root comes from the folder given in the options, not from sPath_Empresa, which the main
  // window fills later.
  pastaRaiz_ = PastaRaizErp(opcoes.pastaEmpresa);
  eChecaIndicesTag(*this, JuntaPastaErp(pastaRaiz_, "TABRIX.INI"), opcoes.pastaEmpresa);
}

// The pointer is cleared only if this module is still the registered one, so destroying an older
// module leaves a newer one reachable.
Tdtm_DFE::~Tdtm_DFE() {
  AdsConnection1.Disconnect();
  if (instancia == this) instancia = nullptr;
}

std::vector<platform::db::Table*> Tdtm_DFE::Tabelas() {
  return {&ads_SICRTC, &adst_SIMDFE, &adst_SIMDFE_REG, &adst_GNRE,
          &adst_GTIN,  &adst_ITEM,   &adst_SOPTRANS,   &adst_CIOTPSP};
}

std::string Tdtm_DFE::PastaEmpresaNativa() const { return platform::ToNativePath(sPath_Empresa); }

// Must run after sPath_Empresa is set. A folder of two characters or fewer gives the fixed system
// folder (see PastaSistemaErp).
void Tdtm_DFE::ConfiguraPathSistema() { sPath_SISTEMA = PastaSistemaErp(sPath_Empresa); }

// Time logging is switched only when the user is not blank: on when [GERAL] LOGTEMPO is "S", off
// for any other value. With a blank user the log keeps its state.
void Tdtm_DFE::LER_TABRIX_INI(std::string_view user) {
  adicionaTempoLogGeral("Antes Ler Skin");
  if (!TrimTexto(user).empty()) {
    const platform::IniFile ini(platform::ToNativePath(JuntaPastaErp(sPath_SISTEMA, "TABRIX.ini")));
    timeLog_.SetLigado(ini.ReadString("GERAL", "LOGTEMPO", "") == "S");
  }
  adicionaTempoLogGeral("Depois Ler Skin");
}

// Turns any exception from opening into a shown message and false; FormActivate ends the run on
// false.
bool Tdtm_DFE::Abre_Empresa() {
  try {
    AbreEmpresaNoBanco();
    return true;
  } catch (const std::exception& falha) {
    MostraSituacaoAtipica(falha.what());
    return false;
  }
}

// Disconnects first, so a second call reconnects with the current sPath_Empresa.
void Tdtm_DFE::AbreEmpresaNoBanco() {
  AdsConnection1.Disconnect();
  AdsConnection1.SetPath(sPath_Empresa);
  AdsConnection1.Connect();

  // The root connection stands for the ERP root; without a "FIRMA" folder
  // there is none to derive. It then stays unconnected with an empty path
  // (connecting to an empty path would open whatever the current folder
  // happens to be), and only what needs the root refuses to run.
  AdsConnectionRaiz.Disconnect();
  const std::string raiz = PastaRaizErp(sPath_Empresa);
  AdsConnectionRaiz.SetPath(raiz);
  if (!raiz.empty()) AdsConnectionRaiz.Connect();

  // Only the row that is current after Open is read.
  adsq_DADOSSIS.Open();
  sEmitente_UF = adsq_DADOSSIS.FieldByName("UF").AsString();
  sEmitente_RAZAO = adsq_DADOSSIS.FieldByName("EMPRESA").AsString();
  sEmitente_CNPJ = adsq_DADOSSIS.FieldByName("CGC").AsString();
  // A blank CER_DIR leaves the PFX path untouched. A name points to certificados\<name>.pfx under
  // the system folder: CER_DIR "EMP" with system folder "C:\SIS\" gives
  // "C:\SIS\certificados\EMP.pfx" before it becomes a native path.
  sCertificadoPFX_Nome = TrimTexto(adsq_DADOSSIS.FieldByName("CER_DIR").AsString());
  if (!sCertificadoPFX_Nome.empty()) {
    sCertificadoPFX_Path = platform::ToNativePath(
        JuntaPastaErp(sPath_SISTEMA, "certificados\\" + sCertificadoPFX_Nome + ".pfx"));
    // A missing file is reported and the path is cleared, so certificate configuration uses the
    // serial number instead. An existing file has its name case-resolved to match the disk.
    if (!platform::FileExists(sCertificadoPFX_Path)) {
      Mostra("Arquivo PFX:" + sCertificadoPFX_Path + "\r\rNão encontrado");
      sCertificadoPFX_Path.clear();
    } else {
      sCertificadoPFX_Path = platform::ResolveCase(sCertificadoPFX_Path);
    }
  }
  // The password is decoded whether or not a certificate file was found.
  sCertificadoPFX_Pass = CriptografaTexto("D", adsq_DADOSSIS.FieldByName("CER_SENHA").AsString());

  // Read from the company folder itself, not from the system folder.
  const platform::IniFile configKp(platform::JoinPath(PastaEmpresaNativa(), "configkp.ini"));
  sCertificado_No_Serie = configKp.ReadString("CERTIFICADO", "SerieCertificado", "");

  adsq_DADOS2.Open();
  // Only "P" selects production; any other value, blank included, means homologation, which
  // FormActivate applies to both CIOT environments.
  bCIOT_Producao = adsq_DADOS2.FieldByName("IPEF_CFG").AsString() == "P";
  sCIOT_TIPO = adsq_DADOS2.FieldByName("IPEF_TIPO").AsString();
  sCIOT_User = adsq_DADOS2.FieldByName("IPEF_USER").AsString();
  sCIOT_PSW = CriptografaTexto("D", adsq_DADOS2.FieldByName("IPEF_PSW").AsString());
  sCIOT_HASH = adsq_DADOS2.FieldByName("IPEF_HASH").AsString();
  bSEGURADORA_Producao = adsq_DADOS2.FieldByName("SEGUR_CFG").AsString() == "P";
  sSEGURADORA_TIPO = adsq_DADOS2.FieldByName("SEGUR_TIPO").AsString();
  sSEGURADORA_User = adsq_DADOS2.FieldByName("SEGUR_USER").AsString();
  sSEGURADORA_PSW = CriptografaTexto("D", adsq_DADOS2.FieldByName("SEGUR_PSW").AsString());
  sSEGURADORA_COD = adsq_DADOS2.FieldByName("SEGUR_COD").AsString();

  adsq_DADOSSIS.Close();
  adsq_DADOS2.Close();
}

// Without a company folder nothing is created and the four path fields keep their previous values.
void Tdtm_DFE::CriaDiretorios() {
  if (sPath_Empresa.empty()) {
    Mostra("Não foi informado o Path:" + sPath_Empresa);
    return;
  }
  sAVERCACAO_PATH_XML = Checa_Cria_Diretorio("DFE\\AVERBACAO\\XML");
  sAVERCACAO_PATH_LOG = Checa_Cria_Diretorio("DFE\\AVERBACAO\\LOG");
  sCIOT_PATH_XML = Checa_Cria_Diretorio("DFE\\CIOT\\XML");
  sCIOT_PATH_LOG = Checa_Cria_Diretorio("DFE\\CIOT\\LOG");
}

// Joins the path under the native company folder, resolves its case and creates any missing
// levels. The path is returned whether or not creation succeeded.
std::string Tdtm_DFE::Checa_Cria_Diretorio(std::string_view sPath) {
  const std::string pasta = platform::ResolveCase(platform::JoinPath(PastaEmpresaNativa(), sPath));
  if (!platform::DirectoryExists(pasta)) platform::ForceDirectories(pasta);
  return pasta;
}

// Opening a closed table is a side effect, so the table stays active after the check. A failure to
// open is shown and counts as "absent".
bool Tdtm_DFE::ChecaCampoExiste(platform::db::Table& dTabela, std::string_view sCampo) {
  try {
    if (!dTabela.Active()) dTabela.Open();
    return dTabela.FieldExists(sCampo);
  } catch (const std::exception& falha) {
    MostraSituacaoAtipica(falha.what());
    return false;
  }
}

// A CT-e that is not found returns false with no message. One that is found but is not authorised
// (SITUAC_CTE other than "A") is reported and ends the run. Without an endorsement number only the
// lookup is done.
bool Tdtm_DFE::Busca_Cte(std::string_view Cte_No, std::string_view Cte_Serie, std::string_view sNo_Averbacao) {
  using platform::db::FieldValue;
  try {
    if (!ads_SICRTC.Active()) ads_SICRTC.Open();
    if (!ads_SICRTC.Locate("CODIGO_CRT;SERIE_CRT", {FieldValue::FromText(Cte_No), FieldValue::FromText(Cte_Serie)}))
      return false;
    if (ads_SICRTC.FieldByName("SITUAC_CTE").AsString() != "A") {
      Mostra("CT-e não esta Autorizado");
      EncerrarExecucao();
      return false;
    }
    if (!sNo_Averbacao.empty()) return GravaAverbacaoCte(sNo_Averbacao);
    return true;
  } catch (const std::exception& falha) {
    // An exception raised during the edit cancels it, so the table is not left in edit state.
    if (ads_SICRTC.State() == platform::db::DatasetState::Edit) ads_SICRTC.Cancel();
    MostraSituacaoAtipica(falha.what());
    return false;
  }
}

// Runs with ads_SICRTC on the record that was found. Insurer fields are written only when
// sAverbacao holds them, and SEG_CNPJ only when the column exists. After Post, SEG_AVERB is read
// back: a stored value that differs from the one given is reported, yet true is still returned.
bool Tdtm_DFE::GravaAverbacaoCte(std::string_view sNo_Averbacao) {
  ads_SICRTC.Edit();
  // When Edit does not reach edit state nothing is written, but the read-back below still runs.
  if (ads_SICRTC.State() == platform::db::DatasetState::Edit) {
    ads_SICRTC.FieldByName("SEG_AVERB").SetAsString(sNo_Averbacao);
    if (!sAverbacao.CNPJ_SEGURADORA.empty() && ChecaCampoExiste(ads_SICRTC, "SEG_CNPJ"))
      ads_SICRTC.FieldByName("SEG_CNPJ").SetAsString(sAverbacao.CNPJ_SEGURADORA);
    if (!sAverbacao.NOME_SEGURADORA.empty())
      ads_SICRTC.FieldByName("SEGURADORA").SetAsString(sAverbacao.NOME_SEGURADORA);
    if (!sAverbacao.NO_APOLICE.empty()) ads_SICRTC.FieldByName("SEG_APOL").SetAsString(sAverbacao.NO_APOLICE);
    // A zero or negative endorsed value leaves SEG_VCARGA unchanged.
    if (sAverbacao.VR_AVERBADO.units > 0)
      ads_SICRTC.FieldByName("SEG_VCARGA").SetAsCurrency(sAverbacao.VR_AVERBADO);
    ads_SICRTC.Post();
  }
  const std::string gravada = ads_SICRTC.FieldByName("SEG_AVERB").AsString();
  if (gravada != sNo_Averbacao)
    Mostra("Favor Conferir campo SICRTC->SEG_AVERB\rDeve ser de Tamanho 44 caracteres\rAverbação Gravada:" + gravada);
  return true;
}

// Unlike Busca_Cte, a missing MDF-e is reported and ends the run. Authorisation means a SIMDFE_REG
// row with the same number and series (columns codigo_md;serie_md), and that row's CHAVE becomes
// sMDFe_Chave.
bool Tdtm_DFE::Busca_MDFe(std::string_view Mdfe_No, std::string_view Mdfe_Serie, std::string_view sNo_Averbacao) {
  using platform::db::FieldValue;
  try {
    if (!adst_SIMDFE.Active()) adst_SIMDFE.Open();
    if (!adst_SIMDFE.Locate("codigo_md;serie", {FieldValue::FromText(Mdfe_No), FieldValue::FromText(Mdfe_Serie)})) {
      Mostra("MDF-e não encontrado");
      EncerrarExecucao();
      return false;
    }
    if (!adst_SIMDFE_REG.Active()) adst_SIMDFE_REG.Open();
    if (!adst_SIMDFE_REG.Locate("codigo_md;serie_md",
                                {FieldValue::FromText(Mdfe_No), FieldValue::FromText(Mdfe_Serie)})) {
      Mostra("MDF-e não Autorizado");
      EncerrarExecucao();
      return false;
    }
    sMDFe_Chave = adst_SIMDFE_REG.FieldByName("CHAVE").AsString();
    // The result goes into SIMDFE, not SIMDFE_REG. The endorsement number itself is not stored,
    // only sAverbacao's protocol and timestamp.
    if (!sNo_Averbacao.empty()) GravaAverbacaoMDFe();
    return true;
  } catch (const std::exception& falha) {
    if (adst_SIMDFE.State() == platform::db::DatasetState::Edit) adst_SIMDFE.Cancel();
    MostraSituacaoAtipica(falha.what());
    return false;
  }
}

// Returns without writing when Edit does not reach edit state.
void Tdtm_DFE::GravaAverbacaoMDFe() {
  adst_SIMDFE.Edit();
  if (adst_SIMDFE.State() != platform::db::DatasetState::Edit) return;
  if (!sAverbacao.PROTOCOLO.empty()) {
    // A missing MAVE_PROTO column is reported, but the record is still posted without it.
    if (ChecaCampoExiste(adst_SIMDFE, "MAVE_PROTO"))
      adst_SIMDFE.FieldByName("MAVE_PROTO").SetAsString(sAverbacao.PROTOCOLO);
    else
      Mostra("Favor Converte Tabela SIMDFE\rCampo MAVE_PROTO(Protocolo Averbação MDF-e)");
  }
  // The timestamp is skipped without a message when it is empty or its column is missing.
  if (!sAverbacao.CHANCELA_DATA_HORA.empty() && ChecaCampoExiste(adst_SIMDFE, "MAVE_DTCHA"))
    adst_SIMDFE.FieldByName("MAVE_DTCHA").SetAsString(sAverbacao.CHANCELA_DATA_HORA);
  adst_SIMDFE.Post();
}

}  // namespace quenlo
