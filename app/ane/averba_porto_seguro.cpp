/*
 * Endorses the command line's CT-e through the Porto Seguro portal. AverbaPortoSeguro finds the
 * row and resolves the XML file, asking the user to pick one when the expected file is missing. It
 * uploads the file and then calls ConsultaAverbaPortoSeguro. That function asks the portal for the
 * protocol, lists it in the result page and stores it as the endorsement number. Each function
 * builds its own portal client, so the upload and the query log in separately.
 */
#include "app/ane/averba_porto_seguro.h"

#include <QPlainTextEdit>
#include <QString>

#include "app/ane/porto_seguro_indy.h"
#include "app/ane/textos_averbacao.h"
#include "app/dtm_dfe.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

void Mostra(const std::string& texto) { platform::CurrentUi().Message(texto, platform::MessageKind::Plain); }

void Linha(QPlainTextEdit& memo, const std::string& texto) { memo.appendPlainText(QString::fromStdString(texto)); }

// Portal messages use ';' as a line break; the memo and the message box get '\r' in its place.
std::string QuebrasDeLinha(std::string texto) {
  for (char& c : texto)
    if (c == ';') c = '\r';
  return texto;
}

}  // namespace

void AverbaPortoSeguro(Tdtm_DFE& dtm, const TelaPortoSeguro& tela) {
  const std::string documento = dtm.sCte_No + " - " + dtm.sCte_Serie;
  if (!dtm.Busca_Cte(dtm.sCte_No, dtm.sCte_Serie, "")) {
    Mostra("Documento: " + documento + "\rNão encontrado");
    return;
  }
  dtm.sCte_Chave = dtm.ads_SICRTC.FieldByName("CH_CTE").AsString();
  dtm.sCTe_Arq_XML = PastaComDelimitador(dtm.sPath_Empresa) + "CTE\\XML\\" + dtm.sCte_Chave + "-cte.XML";
  if (!platform::FileExists(platform::ToNativePath(dtm.sCTe_Arq_XML))) {
    const platform::Answer resposta = platform::CurrentUi().Question(
        "Documento:" + documento + "\rXML: " + dtm.sCTe_Arq_XML + "\r\rNão encontrado. Deseja buscar manualmente");
    if (resposta != platform::Answer::Yes) return;
    platform::FileDialogOptions padrao;
    // Without a dialog in tela, a local default options object is filled and used for this call
    // only.
    platform::FileDialogOptions& dialogo = tela.OpenDialog1 ? *tela.OpenDialog1 : padrao;
    dialogo.title = "Selecione o CTe";
    dialogo.filter = "Arquivos XML (*.XML)|*.XML|Todos os Arquivos (*.*)|*.*";
    const std::string escolhido = platform::CurrentUi().OpenFile(dialogo);
    // A cancelled dialog keeps the missing path: the upload then fails on it
    // and the user is told which file was not there.
    if (!escolhido.empty()) {
      dtm.sCTe_Arq_XML = escolhido;
      // The key is the name before its first "-", looked for in the file
      // name only so a folder with a "-" can't give a wrong key.
      const std::string nome = platform::ExtractFileName(escolhido);
      const auto traco = nome.find('-');
      if (traco != std::string::npos)
        dtm.sCte_Chave = nome.substr(traco >= 44 ? traco - 44 : 0, traco >= 44 ? 44 : traco);
    }
  }

  TPortoSeguroIndy cliente;
  // An empty urlPortal keeps the client's default endpoint.
  if (!tela.urlPortal.empty()) cliente.SetURL(tela.urlPortal);
  cliente.SetUserName(dtm.sSEGURADORA_User);
  cliente.SetPassword(dtm.sSEGURADORA_PSW);
  // UpLoad raises on every failure, so the query below runs only after an accepted upload.
  cliente.UpLoad(dtm.sCTe_Arq_XML);
  ConsultaAverbaPortoSeguro(dtm, tela);
}

void ConsultaAverbaPortoSeguro(Tdtm_DFE& dtm, const TelaPortoSeguro& tela) {
  TPortoSeguroIndy cliente;
  if (!tela.urlPortal.empty()) cliente.SetURL(tela.urlPortal);
  cliente.SetUserName(dtm.sSEGURADORA_User);
  cliente.SetPassword(dtm.sSEGURADORA_PSW);
  cliente.SetChave(dtm.sCte_Chave);
  // A false Consulta leaves the memo and the row untouched and shows no message.
  if (!cliente.Consulta(dtm.sCTe_Arq_XML)) return;

  const std::string protocolo = platform::Trim(cliente.Protocolo());
  const std::string mensagem = QuebrasDeLinha(cliente.MensagemRetorno());
  QPlainTextEdit& memo = *tela.MemoDados;
  Linha(memo, "Resultado da Consulta");
  Linha(memo, "Protocolo => " + protocolo);
  Linha(memo, "Chave     => " + cliente.Chave());
  Linha(memo, mensagem);
  Linha(memo, "Número da Averbação:" + protocolo);
  Mostra(mensagem);

  // An empty trimmed protocol clears NO_AVERBACAO and skips the row update; otherwise a failed
  // lookup with the number only shows a message.
  dtm.sAverbacao.NO_AVERBACAO = protocolo;
  if (!dtm.sAverbacao.NO_AVERBACAO.empty() &&
      !dtm.Busca_Cte(dtm.sCte_No, dtm.sCte_Serie, dtm.sAverbacao.NO_AVERBACAO))
    Mostra("Documento: " + dtm.sCte_No + "\rNão Gravou o No da Averbação no CT-e");
}

}  // namespace quenlo
