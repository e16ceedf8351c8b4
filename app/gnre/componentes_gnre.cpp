/*
 * Creates the GNRE component and its guide printer, and runs one GNRE operation for a guide code.
 * The window's fiscal setup calls CriaComponentesGNRE once to link the printer and set defaults.
 * ExecutaOperacaoGNRE then prepares the folders, refills the guide list from the data module and,
 * by option, sends, consults or prints through TOperacaoGNRE. It reports where the window should
 * show the result.
 */
#include "app/gnre/componentes_gnre.h"

#include "app/gnre/espera_atendendo_janela.h"
#include "app/gnre/gera_guia_gnre.h"
#include "app/gnre/operacao_gnre.h"
#include "dfe/criar.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/fisc_gnre_guia_rl.h"
#include "services/gnre/gnre_ret_recepcao.h"
#include "services/gnre/guias.h"
#include "services/gnre/web_services.h"
#include "dfe/ssl/dfe_ssl.h"

namespace quenlo {

// These deleters are defined where the GNRE classes are fully included, so deleting through the
// pointer types runs the complete destructors.
void TApagaFiscGNRE::operator()(TFiscGNRE* componente) const { delete componente; }
void TApagaFiscGNREGuiaRL::operator()(TFiscGNREGuiaRL* impressora) const { delete impressora; }

void CriaComponentesGNRE(TFiscGNREPtr& componente, TFiscGNREGuiaRLPtr& impressora) {
  componente.reset(Criar<TFiscGNRE>().release());
  impressora.reset(new TFiscGNREGuiaRL());
  componente->SetGNREGuia(impressora.get());
  // The result consult's waits keep the window answering Escape.
  static TEsperaAtendendoJanela espera;
  componente->SSL().SetSleeper(&espera);
  TWebServicesConf& webServices = componente->Configuracoes().WebServices();
  webServices.SetUF("SP");
  // A zero wait is set at creation; Configura later copies the remaining web-service settings.
  webServices.SetAguardarConsultaRet(0);
  webServices.SetQuebradeLinha("|");
}

// Builds an operation without result pages, only to create the folders; it returns the guide's
// folder.
std::string PreparaPastasGNRE(Tdtm_DFE& dtm, TFiscGNRE& componente, const std::string& sPathGNRE,
                              const std::string& codigoGuia) {
  return TOperacaoGNRE(dtm, componente, sPathGNRE, codigoGuia, nullptr, nullptr, nullptr).PreparaPastasGNRE();
}

TResultadoGNRE ExecutaOperacaoGNRE(Tdtm_DFE& dtm, TFiscGNRE& componente, const std::string& sPathGNRE,
                                   const std::string& codigoGuia, const std::string& opcao,
                                   QPlainTextEdit* memoDados, QPlainTextEdit* memoResp,
                                   QPlainTextEdit* memoRespWS) {
  TResultadoGNRE resultado;
  const std::string pasta = PreparaPastasGNRE(dtm, componente, sPathGNRE, codigoGuia);
  // The guide list is cleared before refilling so a previous run's guide is never sent again.
  componente.Guias().Clear();
  PreencheGuiaGNRE(dtm, componente, codigoGuia);
  TOperacaoGNRE operacao(dtm, componente, sPathGNRE, codigoGuia, memoDados, memoResp, memoRespWS);
  // "1" sends and "3" consults, and both show the reply. "2" prints and closes the window. Any
  // other option returns the result unchanged.
  if (opcao == "1" || opcao == "3") {
    if (opcao == "1")
      operacao.EnviaGNRE();
    else
      operacao.ConsultaGNRE();
    resultado.destino = TDestinoGNRE::MostraResposta;
    resultado.pastaLog = pasta + "\\LOG";
    // The protocol is taken from the reply of the web service just called.
    resultado.protocolo = componente.WebServices().Retorno().protocolo;
  } else if (opcao == "2") {
    operacao.ImprimeGNRE();
    resultado.destino = TDestinoGNRE::FechaJanela;
  }
  return resultado;
}

}  // namespace quenlo
