#pragma once
// The ERP data module: the connections to the company's and the root's
// tables, the tables and queries the operations use, and the state of the
// run (folders, company data, certificate, CIOT and insurer settings, the
// document being worked on, the endorsement result). One instance per run,
// created before the main window; every routine reaches it through
// dtm_DFE(). It owns the run's time log.
//
// Folder fields (sPath_Empresa, sPath_SISTEMA) keep the ERP's text ("C:\SIS\"
// or a native path); paths built for file access (the PFX file, the output
// folders) are native.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/averbacao.h"
#include "app/time_log.h"
#include "platform/clock/clock.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

namespace quenlo {

class Tdtm_DFE {
 public:
  struct Opcoes {
    std::string pastaEmpresa;                    // argument 1 of the command line
    const platform::Clock* relogio = nullptr;    // default: the process clock
    std::string arquivoLogAcesso;                // default: KPLOGACESSO.LOG beside the program
    // Start and load stamps taken by the main block; when absent the time
    // log's clocks start now.
    std::optional<platform::DateTime> inicio, carga;
  };

  // DataModuleCreate: derives the root folder and runs the index check.
  explicit Tdtm_DFE(Opcoes opcoes);
  ~Tdtm_DFE();  // DataModuleDestroy
  Tdtm_DFE(const Tdtm_DFE&) = delete;
  Tdtm_DFE& operator=(const Tdtm_DFE&) = delete;

  void ConfiguraPathSistema();
  void LER_TABRIX_INI(std::string_view user);
  bool Abre_Empresa();
  void CriaDiretorios();
  std::string Checa_Cria_Diretorio(std::string_view sPath);
  bool ChecaCampoExiste(platform::db::Table& dTabela, std::string_view sCampo);
  bool Busca_Cte(std::string_view Cte_No, std::string_view Cte_Serie, std::string_view sNo_Averbacao);
  bool Busca_MDFe(std::string_view Mdfe_No, std::string_view Mdfe_Serie, std::string_view sNo_Averbacao);

  void adicionaTempoLogGeral(std::string_view mensagem) { timeLog_.adicionaTempoLogGeral(mensagem); }
  TimeLog& LogTempo() { return timeLog_; }
  platform::DateTime InicioExecucao() const { return inicio_; }
  const platform::Clock& Relogio() const { return relogio_; }

  // The ERP root folder derived at creation ("C:\SIS\"; empty without FIRMA).
  const std::string& PastaRaiz() const { return pastaRaiz_; }
  // The company folder as a native path.
  std::string PastaEmpresaNativa() const;
  // The data module's tables, in declaration order (for the index check).
  std::vector<platform::db::Table*> Tabelas();

  // Connections and datasets, in declaration order.
  platform::db::Connection AdsConnection1;
  platform::db::Query adsq_DADOSSIS{AdsConnection1};
  platform::db::Query adsq_DADOS2{AdsConnection1};
  platform::db::Table ads_SICRTC{AdsConnection1};
  platform::db::Query adsq_Auxiliar{AdsConnection1};
  platform::db::Table adst_SIMDFE{AdsConnection1};
  platform::db::Table adst_SIMDFE_REG{AdsConnection1};
  platform::db::Table adst_GNRE{AdsConnection1};
  platform::db::Table adst_GTIN{AdsConnection1};
  platform::db::Table adst_ITEM{AdsConnection1};
  platform::db::Connection AdsConnectionRaiz;
  platform::db::Table adst_SOPTRANS{AdsConnection1};
  platform::db::Query adsq_formas{AdsConnection1};
  platform::db::Table adst_CIOTPSP{AdsConnection1};

  // State of the run.
  std::string sCertificado_No_Serie;
  std::string sCertificadoPFX_Nome;
  std::string sCertificadoPFX_Path;
  std::string sCertificadoPFX_Pass;
  std::string sCte_No, sCte_Serie;
  std::string sMDFe_No, sMDFe_Serie;
  std::string sCte_Chave, sCTe_Arq_XML;
  std::string sMDFe_Chave;
  std::string sMDFe_Arq_XML;
  std::string sEmitente_UF, sEmitente_CNPJ, sEmitente_RAZAO;
  std::string sPath_SISTEMA;
  std::string sPath_Empresa;
  bool bCIOT_Producao = false;
  std::string sCIOT_TIPO, sCIOT_User, sCIOT_PSW, sCIOT_HASH;
  bool bSEGURADORA_Producao = false;
  std::string sSEGURADORA_TIPO, sSEGURADORA_User, sSEGURADORA_PSW, sSEGURADORA_COD;
  TAVERBACAO sAverbacao;
  std::string sAVERCACAO_PATH_XML, sAVERCACAO_PATH_LOG;
  std::string sCIOT_PATH_LOG, sCIOT_PATH_XML;
  std::string sAVERBACAO_PathXml_Mensal;

 private:
  void AbreEmpresaNoBanco();
  bool GravaAverbacaoCte(std::string_view sNo_Averbacao);
  void GravaAverbacaoMDFe();

  const platform::Clock& relogio_;
  TimeLog timeLog_;
  platform::DateTime inicio_;
  std::string pastaRaiz_;
};

// The run's data module (the one created last and not yet destroyed).
Tdtm_DFE& dtm_DFE();
bool dtm_DFE_Existe();

}  // namespace quenlo
