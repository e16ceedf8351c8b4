#include "app/gnre/operacao_gnre.h"

#include <QPlainTextEdit>
#include <QString>
#include <filesystem>
#include <system_error>

#include "app/dtm_dfe.h"
#include "app/gnre/gera_guia_gnre.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/number.h"
#include "platform/ui/ui.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/gnre_ret_recepcao.h"
#include "services/gnre/guias.h"
#include "services/gnre/guias_retorno.h"
#include "services/gnre/result_lote_gnre.h"
#include "services/gnre/web_services.h"

namespace quenlo {
namespace {

namespace fs = std::filesystem;

void Mensagem(const std::string& texto) { platform::CurrentUi().Message(texto); }

void Anota(QPlainTextEdit* memo, const std::string& linha) {
  if (memo) memo->appendPlainText(QString::fromStdString(linha));
}

// The file name part of a path written with either separator.
std::string SoNome(const std::string& caminho) {
  const auto barra = caminho.find_last_of("/\\");
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

bool TerminaCom(const std::string& texto, std::string_view fim) {
  return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

}  // namespace

std::string PastaNativaGNRE(const std::string& pastaErp) {
  return platform::ResolveCase(platform::ToNativePath(pastaErp));
}

TOperacaoGNRE::TOperacaoGNRE(Tdtm_DFE& dtm, TFiscGNRE& fiscGNRE, std::string sPathGNRE, std::string codigoGuia,
                             QPlainTextEdit* memoDados, QPlainTextEdit* memoResp, QPlainTextEdit* memoRespWS)
    : dtm_(dtm),
      fisc_(fiscGNRE),
      sPathGNRE_(std::move(sPathGNRE)),
      codigoGuia_(std::move(codigoGuia)),
      MemoDados(memoDados),
      MemoResp(memoResp),
      memoRespWS(memoRespWS) {}

std::string TOperacaoGNRE::MesReferenciaGNRE() {
  std::string mes;
  try {
    auto& q = dtm_.adsq_Auxiliar;
    q.Close();
    q.SetSql("SELECT * FROM LFGNRE WHERE CODIGO_GNR = :CODIGO");
    VinculaCodigoGuia(q, codigoGuia_);
    q.Open();
    const platform::DateTime hoje = dtm_.Relogio().Now();
    if (q.IsEmpty()) {
      mes = hoje.Format("yyyymm");
    } else {
      const platform::DateTime autorizada = q.FieldByName("DATA_AUT").AsDateTime();
      mes = (autorizada == platform::DateTime{} ? hoje : autorizada).Format("yyyymm");
    }
    q.Close();
  } catch (const std::exception& falha) {
    Mensagem(std::string("Erro ao consultar mês referência da GNRE. ") + falha.what());
  }
  return mes;
}

std::string TOperacaoGNRE::NomeArquivoGuiaGNRE() {
  std::string nome;
  try {
    auto& q = dtm_.adsq_Auxiliar;
    q.Close();
    q.SetSql("SELECT * FROM LFGNRE WHERE CODIGO_GNR = :CODIGO");
    VinculaCodigoGuia(q, codigoGuia_);
    q.Open();
    if (!q.IsEmpty()) nome = q.FieldByName("NUM_GNRE").AsString() + "-guia.xml";
  } catch (const std::exception& falha) {
    Mensagem(std::string("Erro ao consultar GNRE ") + falha.what());
  }
  return nome;
}

void TOperacaoGNRE::MoveArquivosGNRE(const std::string& origem, const std::string& destino,
                                     std::string_view padrao) {
  if (!padrao.empty() && padrao.front() == '*') padrao.remove_prefix(1);
  const std::string pastaOrigem = PastaNativaGNRE(origem);
  const std::string pastaDestino = PastaNativaGNRE(destino);
  std::error_code erro;
  std::vector<std::string> nomes;
  for (const auto& entrada : fs::directory_iterator(pastaOrigem, erro)) {
    if (entrada.is_directory(erro)) continue;
    const std::string nome = entrada.path().filename().string();
    if (TerminaCom(nome, padrao)) nomes.push_back(nome);
  }
  for (const std::string& nome : nomes) {
    const std::string de = platform::JoinPath(pastaOrigem, nome);
    const std::string para = platform::JoinPath(pastaDestino, nome);
    // The source goes only once its copy is in place.
    if (fs::copy_file(de, para, fs::copy_options::overwrite_existing, erro) && !erro) fs::remove(de, erro);
  }
}

std::string TOperacaoGNRE::PastaMes(const std::string& mes) const { return sPathGNRE_ + "\\" + mes; }

std::string TOperacaoGNRE::PreparaPastasGNRE() {
  const std::string pasta =
      fisc_.Configuracoes().Arquivos().SepararPorMes() ? PastaMes(MesReferenciaGNRE()) : sPathGNRE_;
  const std::string nativa = PastaNativaGNRE(pasta);
  for (const std::string& caminho : {nativa, platform::JoinPath(nativa, "XML"), platform::JoinPath(nativa, "LOG")})
    if (!platform::DirectoryExists(caminho)) platform::ForceDirectories(caminho);
  return pasta;
}

void TOperacaoGNRE::MostraRespostaWS() {
  const QString resposta = QString::fromUtf8(fisc_.WebServices().Retorno().RetWS());
  if (MemoResp) MemoResp->setPlainText(resposta);
  if (memoRespWS) memoRespWS->setPlainText(resposta);
}

void TOperacaoGNRE::AnotaResultado(const std::string& titulo) {
  const TGNRERetRecepcao& r = fisc_.WebServices().Retorno();
  const std::string ambiente = r.Ambiente == taProducao ? "1" : "2";
  Anota(MemoDados, "");
  Anota(MemoDados, titulo);
  Anota(MemoDados, "ambiente: " + ambiente + (ambiente == "1" ? " - Produção" : " - Homologação"));
  Anota(MemoDados, "codigo: " + std::to_string(r.codigo));
  Anota(MemoDados, "descricao: " + r.descricao);
  Anota(MemoDados, "Recibo: " + r.numeroRecibo);
  Anota(MemoDados, "Protocolo: " + r.protocolo);
  Anota(MemoDados, "");
}

void TOperacaoGNRE::EnviaGNRE() {
  fisc_.Enviar(true);
  MostraRespostaWS();
  AnotaResultado("Envio GNRE");

  const platform::DateTime agora = dtm_.Relogio().Now();
  const std::string pasta =
      fisc_.Configuracoes().Arquivos().SepararPorMes() ? PastaMes(agora.Format("yyyymm")) : sPathGNRE_;
  MoveArquivosGNRE(pasta, pasta + "\\XML\\", "-guia.xml");
  for (const char* padrao : {"*-rec.xml", "*-lot.xml", "*-gnre.xml"})
    MoveArquivosGNRE(pasta, pasta + "\\LOG\\", padrao);

  const TGNRERetRecepcao& retorno = fisc_.WebServices().Retorno();
  const auto& guias = retorno.GNRERetorno().resGuia;
  std::string ultima;
  for (int i = 0; i < guias.Count(); ++i) {
    ultima = pasta + "\\XML\\" + SoNome(guias[i].NomeArq);
    Anota(MemoDados, "Guia salva em: " + ultima);
  }
  // Without a returned guide there is nothing to print or record: the
  // guide's row stays as it was.
  if (guias.Count() == 0) throw platform::Exception("Nenhuma guia GNRE retornada no resultado do lote.");

  fisc_.Guias().Clear();
  fisc_.GuiasRetorno().Clear();
  fisc_.GuiasRetorno().LoadFromFile(PastaNativaGNRE(ultima));
  fisc_.GuiasRetorno().Imprimir();

  auto& t = dtm_.adst_GNRE;
  if (!t.Active()) t.Open();
  const auto numero = platform::TryParseInt(codigoGuia_);
  if (!numero || !t.Locate("CODIGO_GNR", {platform::db::FieldValue::FromInteger(*numero)})) {
    t.Close();
    throw platform::Exception("Guia GNRE " + codigoGuia_ + " não encontrada em LFGNRE: recibo " +
                              retorno.numeroRecibo + " não gravado.");
  }
  const auto& primeira = guias[0];
  t.Edit();
  t.FieldByName("RECIBO").SetAsString(retorno.numeroRecibo);
  t.FieldByName("CHAVE_GNR").SetAsString(primeira.CodigoBarras);
  t.FieldByName("NUM_GNRE").SetAsString(primeira.NumeroControle);
  t.FieldByName("DATA_AUT").SetAsDateTime(agora);
  t.Post();
  t.Close();
}

void TOperacaoGNRE::ImprimeGNRE() {
  std::string pasta = PastaMes(MesReferenciaGNRE());
  const std::string nome = NomeArquivoGuiaGNRE();
  if (nome.empty() || !platform::FileExists(PastaNativaGNRE(pasta + "\\XML\\" + nome))) pasta = sPathGNRE_;
  try {
    fisc_.Guias().Clear();
    fisc_.GuiasRetorno().Clear();
    fisc_.GuiasRetorno().LoadFromFile(PastaNativaGNRE(pasta + "\\XML\\" + nome));
    fisc_.GuiasRetorno().Imprimir();
  } catch (const std::exception& falha) {
    Mensagem(std::string("Erro ao imprimir GNRE ") + falha.what());
  }
}

void TOperacaoGNRE::ConsultaGNRE() {
  auto& retorno = fisc_.WebServices().Retorno();
  retorno.numeroRecibo = BuscaReciboGNRE(dtm_, codigoGuia_);
  retorno.Executar();
  AnotaResultado("Consulta GNRE");
  MostraRespostaWS();
}

}  // namespace quenlo
