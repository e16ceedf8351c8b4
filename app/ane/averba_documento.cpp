/*
 * Endorses one CT-e or MDF-e. Averba_Documento finds the ERP row and builds the XML path under the
 * company folder. It then loads that file into a freshly cleared component document, together with
 * the configured credentials, and hands over to EnviarAverbacao. EnviarAverbacao sends the
 * document and fills the result pages. It then copies the reply into dtm.sAverbacao and, when a
 * protocol or endorsement number came back, looks the document up again with it. The component's
 * document list is cleared before loading and again after listing, so each send carries only the
 * document built here.
 */
#include "app/ane/averba_documento.h"

#include <QPlainTextEdit>
#include <QString>

#include "app/ane/listar_averbacao.h"
#include "app/ane/textos_averbacao.h"
#include "app/dtm_dfe.h"
#include "platform/path/path.h"
#include "platform/ui/ui.h"
#include "services/ane/fisc_ane.h"

namespace quenlo {

namespace {

void Mostra(const std::string& texto) { platform::CurrentUi().Message(texto, platform::MessageKind::Plain); }

void Linha(QPlainTextEdit& memo, const std::string& texto) { memo.appendPlainText(QString::fromStdString(texto)); }

bool ArquivoExiste(const std::string& caminhoErp) {
  return platform::FileExists(platform::ToNativePath(caminhoErp));
}

}  // namespace

// Timestamps are logged around the run; every early return below leaves out the closing "Depois"
// entry.
bool Averba_Documento(Tdtm_DFE& dtm, TFiscANe& ane, const TelaAverbacao& tela, int tipo) {
  dtm.adicionaTempoLogGeral("Antes Averba_Documento");
  std::string arquivoXml;
  if (tipo == 1) {
    const std::string documento = dtm.sCte_No + " - " + dtm.sCte_Serie;
    if (!dtm.Busca_Cte(dtm.sCte_No, dtm.sCte_Serie, "")) {
      Mostra("Documento: " + documento + "\rNão encontrado");
      return false;
    }
    dtm.sCte_Chave = dtm.ads_SICRTC.FieldByName("CH_CTE").AsString();
    // The key must have exactly 44 characters; any other length is reported and stops the run
    // before the key becomes part of the file path.
    if (dtm.sCte_Chave.size() != 44) {
      Mostra("Documento: " + documento + "\rChave: " + dtm.sCte_Chave + "\rIncorreta");
      return false;
    }
    // The path is kept in the ERP's backslash form; ToNativePath converts it only where the file
    // system is touched.
    dtm.sCTe_Arq_XML = PastaComDelimitador(dtm.sPath_Empresa) + "CTE\\XML\\" + dtm.sCte_Chave + "-cte.XML";
    if (!ArquivoExiste(dtm.sCTe_Arq_XML)) {
      Mostra("Documento:" + documento + "\rXML: " + dtm.sCTe_Arq_XML + "\r\rNão encontrado");
      return false;
    }
    arquivoXml = dtm.sCTe_Arq_XML;
  } else {
    const std::string documento = dtm.sMDFe_No + " - " + dtm.sMDFe_Serie;
    if (!dtm.Busca_MDFe(dtm.sMDFe_No, dtm.sMDFe_Serie, "")) {
      Mostra("Documento: " + documento + "\rNão encontrado");
      return false;
    }
    dtm.sMDFe_Arq_XML = PastaComDelimitador(dtm.sPath_Empresa) + "MDFE\\XML\\" + dtm.sMDFe_Chave + "-mdfe.XML";
    if (!ArquivoExiste(dtm.sMDFe_Arq_XML)) {
      Mostra("Documento:" + documento + "\rXML: " + dtm.sMDFe_Arq_XML + "\r\rNão encontrado");
      return false;
    }
    arquivoXml = dtm.sMDFe_Arq_XML;
  }

  // The XML text goes to the component as read, while NomeArq gets only the file name of the
  // native path, without folders.
  const std::string texto = LeArquivoTextoComoLinhas(arquivoXml);
  // Clearing first leaves the document from New() as the only one, so the send in EnviarAverbacao
  // carries this XML alone.
  ane.Documentos().Clear();
  TANe& dados = ane.Documentos().New().ANe();
  const TGeralConfANe& geral = ane.Configuracoes().Geral();
  dados.usuario = geral.Usuario();
  dados.senha = geral.Senha();
  dados.codatm = geral.CodATM();
  dados.NomeArq = platform::ExtractFileName(platform::ToNativePath(arquivoXml));
  dados.CNPJ = geral.CNPJEmitente();
  dados.xmlDFe = texto;

  // The result passes through unchanged; it is true once the send ran, whatever the insurer
  // answered.
  const bool resultado = EnviarAverbacao(dtm, ane, tela);
  dtm.adicionaTempoLogGeral("Depois Averba_Documento");
  return resultado;
}

bool EnviarAverbacao(Tdtm_DFE& dtm, TFiscANe& ane, const TelaAverbacao& tela) {
  dtm.adicionaTempoLogGeral("Antes Enviar Averbação(WebService)");
  ane.Enviar();
  dtm.adicionaTempoLogGeral("Depois Enviar Averbação(WebService) " + dtm.sSEGURADORA_TIPO);

  const TANeEnviarResponse& envio = ane.WebService().Enviar();
  // Both reply pages are replaced rather than appended to, so they show only this reply.
  tela.MemoResp->setPlainText(QString::fromStdString(envio.XmlRetorno()));
  tela.memoRespWS->setPlainText(QString::fromStdString(envio.ArquivoRetorno));

  QPlainTextEdit& memo = *tela.MemoDados;
  TAVERBACAO& averbacao = dtm.sAverbacao;
  const TGeralConfANe& geral = ane.Configuracoes().Geral();
  Linha(memo, "");
  Linha(memo, "Retorno da solicitação de Averbação");
  // With the ELT insurer, the reply fills the date, the insurer CNPJ and the protocol. With any
  // other insurer it fills the document type and, depending on the configured document type,
  // either the stamp time (MDF-e) or the endorsement time.
  if (geral.Seguradora() == segELT) {
    averbacao.DATA_HORA = DataHoraComoTexto(envio.DataHora);
    averbacao.CNPJ_SEGURADORA = envio.CNPJCliente;
    averbacao.PROTOCOLO = envio.Protocolo;
    Linha(memo, "CNPJ     : " + averbacao.CNPJ_SEGURADORA);
    Linha(memo, "CTE      : " + envio.CTe);
    Linha(memo, "Data/Hora: " + averbacao.DATA_HORA);
    Linha(memo, "Arquivo  : " + envio.NomeArq);
    Linha(memo, "Doc      : " + envio.tpDoc);
    Linha(memo, "Codigo   : " + envio.CodigoVerificacao);
    Linha(memo, "Protocolo: " + averbacao.PROTOCOLO);
    Linha(memo, "Status   : " + envio.Status);
  } else {
    Linha(memo, "Numero   : " + envio.Numero);
    Linha(memo, "Serie    : " + envio.Serie);
    Linha(memo, "Filial   : " + envio.Filial);
    Linha(memo, "CNPJ     : " + envio.CNPJCliente);
    averbacao.TIPO_DOC = envio.tpDoc;
    Linha(memo, "Tipo Doc : " + averbacao.TIPO_DOC);
    if (geral.TipoDoc() == tdMDFe) {
      averbacao.PROTOCOLO = envio.Protocolo;
      averbacao.CHANCELA_DATA_HORA = DataHoraComoTexto(envio.DataHora);
      Linha(memo, "Chancel. : " + averbacao.CHANCELA_DATA_HORA);
      Linha(memo, "Protocolo: " + averbacao.PROTOCOLO);
    } else {
      averbacao.DATA_HORA = DataHoraComoTexto(envio.DataHora);
      averbacao.PROTOCOLO = envio.Protocolo;
      Linha(memo, "Averbado : " + averbacao.DATA_HORA);
      Linha(memo, "Protocolo: " + averbacao.PROTOCOLO);
    }
  }
  // ListarDadosSeguro may overwrite NO_AVERBACAO and CNPJ_SEGURADORA from the insurance items, so
  // it must run before the emptiness test below.
  ListarDadosSeguro(memo, envio.DadosSeguro, averbacao);
  ListarInformacoes(memo, envio.Info);
  ListarErros(memo, envio.Erros);
  ListarAlertas(memo, envio.Alertas);
  // Cleared after listing, so the component holds no document once the reply has been processed.
  ane.Documentos().Clear();

  // With neither a protocol nor an endorsement number there is nothing to store, yet the result is
  // still true.
  if (averbacao.PROTOCOLO.empty() && averbacao.NO_AVERBACAO.empty()) return true;
  // The store is chosen by the configured document type, not by the `tipo` given to
  // Averba_Documento. A CT-e row is looked up with NO_AVERBACAO and an MDF-e row with PROTOCOLO. A
  // failed lookup only shows a message, and the result stays true.
  switch (geral.TipoDoc()) {
    case tdCTe:
      if (!dtm.Busca_Cte(dtm.sCte_No, dtm.sCte_Serie, averbacao.NO_AVERBACAO))
        Mostra("Documento: " + dtm.sCte_No + "\rNão Gravou o No da Averbação no CT-e");
      break;
    case tdMDFe:
      if (!dtm.Busca_MDFe(dtm.sMDFe_No, dtm.sMDFe_Serie, averbacao.PROTOCOLO))
        Mostra("Documento: " + dtm.sCte_No + "\rNão Gravou o No da Averbação no CT-e");
      break;
    case tdNFe:
      Mostra("Gravação da Averbação Não desenvolvida");
      break;
    default:
      break;
  }
  return true;
}

}  // namespace quenlo
