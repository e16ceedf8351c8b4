#include "app/gnre/operacao_gnre.h"

#include <QPlainTextEdit>
#include <QString>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/dtm_dfe.h"
#include "app/gnre/gera_guia_gnre.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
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

// The result code of a processed batch.
constexpr int kLoteProcessado = 402;
// Codes of a batch the service refused or failed: it issued nothing.
constexpr int kLoteComPendencia = 403;
constexpr int kLoteComErro = 404;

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

void TOperacaoGNRE::MoveArquivoGNRE(const std::string& arquivo, const std::string& destino) {
  const std::string para = platform::JoinPath(destino, fs::path(arquivo).filename().string());
  std::error_code erro;
  // The source goes only once its copy is in place.
  fs::copy_file(arquivo, para, fs::copy_options::overwrite_existing, erro);
  if (!erro) fs::remove(arquivo, erro);
  if (erro) throw platform::Exception("Não foi possível mover " + arquivo + " para " + para + ": " + erro.message());
}

void TOperacaoGNRE::MoveArquivosGNRE(const std::string& origem, const std::string& destino,
                                     std::string_view padrao) {
  if (!padrao.empty() && padrao.front() == '*') padrao.remove_prefix(1);
  const std::string pastaOrigem = PastaNativaGNRE(origem);
  const std::string pastaDestino = PastaNativaGNRE(destino);
  // A folder that was never made holds nothing to move; one that can't be
  // read is a failure.
  if (!platform::DirectoryExists(pastaOrigem)) return;
  std::error_code erro;
  std::vector<std::string> arquivos;
  for (fs::directory_iterator i(pastaOrigem, erro), fim; !erro && i != fim; i.increment(erro)) {
    if (i->is_directory()) continue;
    if (TerminaCom(i->path().filename().string(), padrao)) arquivos.push_back(i->path().string());
  }
  if (erro) throw platform::Exception("Não foi possível ler a pasta " + pastaOrigem + ": " + erro.message());
  for (const std::string& arquivo : arquivos) MoveArquivoGNRE(arquivo, pastaDestino);
}

std::string TOperacaoGNRE::PastaMes(const std::string& mes) const { return sPathGNRE_ + "\\" + mes; }

std::string TOperacaoGNRE::PreparaPastasGNRE() {
  const std::string pasta =
      fisc_.Configuracoes().Arquivos().SepararPorMes() ? PastaMes(MesReferenciaGNRE()) : sPathGNRE_;
  CriaPastasGNRE(pasta);
  return pasta;
}

void TOperacaoGNRE::CriaPastasGNRE(const std::string& pasta) {
  const std::string nativa = PastaNativaGNRE(pasta);
  for (const std::string& caminho : {nativa, platform::JoinPath(nativa, "XML"), platform::JoinPath(nativa, "LOG")})
    if (!platform::DirectoryExists(caminho) && !platform::ForceDirectories(caminho))
      throw platform::Exception("Não foi possível criar a pasta " + caminho);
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

bool TOperacaoGNRE::GuiaEmitida() const {
  const TGNRERetRecepcao& retorno = fisc_.WebServices().Retorno();
  return retorno.codigo == kLoteProcessado && retorno.GNRERetorno().resGuia.Count() > 0;
}

std::vector<std::string> TOperacaoGNRE::DocumentosEnviados() {
  std::vector<std::string> arquivos;
  TGuias& guias = fisc_.Guias();
  for (std::size_t i = 0; i < guias.Count(); ++i) {
    try {
      arquivos.push_back(PastaNativaGNRE(guias.Items(i)->CalcularNomeArquivoCompleto()));
    } catch (const std::exception&) {
      // A guide without an id was never saved.
    }
  }
  return arquivos;
}

bool TOperacaoGNRE::LocalizaLinhaGuia() {
  auto& t = dtm_.adst_GNRE;
  if (!t.Active()) t.Open();
  const auto numero = platform::TryParseInt(codigoGuia_);
  return numero && t.Locate("CODIGO_GNR", {platform::db::FieldValue::FromInteger(*numero)});
}

void TOperacaoGNRE::RegistraGuiaEmitida(platform::DateTime agora) {
  const TGNRERetRecepcao& retorno = fisc_.WebServices().Retorno();
  const TGuiaCollectionItem& primeira = retorno.GNRERetorno().resGuia[0];
  auto& t = dtm_.adst_GNRE;
  if (!LocalizaLinhaGuia()) {
    t.Close();
    throw platform::Exception("Guia GNRE " + codigoGuia_ + " não encontrada em LFGNRE: recibo " +
                              retorno.numeroRecibo + " não gravado.");
  }
  t.Edit();
  t.FieldByName("RECIBO").SetAsString(retorno.numeroRecibo);
  t.FieldByName("CHAVE_GNR").SetAsString(primeira.CodigoBarras);
  t.FieldByName("NUM_GNRE").SetAsString(primeira.NumeroControle);
  t.FieldByName("DATA_AUT").SetAsDateTime(agora);
  t.Post();
  t.Close();
}

std::string TOperacaoGNRE::ArquivaArquivosEnvio(const std::string& pasta,
                                                const std::vector<std::string>& enviados) {
  const std::string pastaXml = pasta + "\\XML\\";
  const std::string pastaLog = pasta + "\\LOG\\";
  MoveArquivosGNRE(pasta, pastaXml, "-guia.xml");
  for (const char* padrao : {"*-rec.xml", "*-lot.xml", "*-gnre.xml"}) MoveArquivosGNRE(pasta, pastaLog, padrao);

  // The component saves a guide in the folder of its due-date month, which
  // need not be this one: each file of this send joins the others here.
  for (const std::string& enviado : enviados)
    if (platform::FileExists(enviado)) MoveArquivoGNRE(platform::ResolveCase(enviado), PastaNativaGNRE(pastaLog));
  const auto& guias = fisc_.WebServices().Retorno().GNRERetorno().resGuia;
  std::string ultima;
  for (int i = 0; i < guias.Count(); ++i) {
    const std::string nome = SoNome(guias[i].NomeArq);
    ultima = pastaXml + nome;
    // Still where the component saved it: another month's folder.
    const std::string salva = PastaNativaGNRE(guias[i].NomeArq);
    if (!nome.empty() && platform::FileExists(salva)) MoveArquivoGNRE(salva, PastaNativaGNRE(pastaXml));
    Anota(MemoDados, "Guia salva em: " + PastaNativaGNRE(ultima));
  }
  return ultima;
}

void TOperacaoGNRE::ImprimeUltimaGuia(const std::string& caminho) {
  fisc_.Guias().Clear();
  fisc_.GuiasRetorno().Clear();
  fisc_.GuiasRetorno().LoadFromFile(PastaNativaGNRE(caminho));
  fisc_.GuiasRetorno().Imprimir();
}

void TOperacaoGNRE::EnviaGNRE() {
  const platform::DateTime agora = dtm_.Relogio().Now();
  const std::string pasta =
      fisc_.Configuracoes().Arquivos().SepararPorMes() ? PastaMes(agora.Format("yyyymm")) : sPathGNRE_;
  // The folders this send writes to, whatever month the dispatcher prepared.
  CriaPastasGNRE(pasta);

  // Once the batch is processed the guide is issued: a failure after that
  // (saving, printing) must not keep its numbers from the guide's row.
  std::exception_ptr falhaComponente;
  try {
    fisc_.Enviar(true);
  } catch (...) {
    if (!GuiaEmitida()) {
      // A batch the service processed and rejected: its code and reply are
      // shown with the failure.
      if (fisc_.WebServices().Retorno().codigo != 0) {
        MostraRespostaWS();
        AnotaResultado("Envio GNRE");
      }
      RegistraReciboPendente();
      throw;
    }
    falhaComponente = std::current_exception();
  }
  MostraRespostaWS();
  AnotaResultado("Envio GNRE");

  // Without a returned guide there is nothing to print or record: the
  // guide's row stays as it was.
  if (fisc_.WebServices().Retorno().GNRERetorno().resGuia.Count() == 0)
    throw platform::Exception("Nenhuma guia GNRE retornada no resultado do lote.");
  const std::vector<std::string> enviados = DocumentosEnviados();
  RegistraGuiaEmitida(agora);

  try {
    const std::string ultima = ArquivaArquivosEnvio(pasta, enviados);
    if (!falhaComponente) ImprimeUltimaGuia(ultima);
  } catch (...) {
    // The component's failure came first and explains what followed.
    if (!falhaComponente) throw;
  }
  if (falhaComponente) std::rethrow_exception(falhaComponente);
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
  // A batch still processing when it was sent kept only its receipt; once
  // the service has issued its guide, the guide's row gets it now, as the
  // send would have done, so it is neither lost nor sent a second time.
  if (GuiaEmitida() && GuiaSemRegistro(retorno.numeroRecibo)) {
    const platform::DateTime agora = dtm_.Relogio().Now();
    const std::string pasta =
        fisc_.Configuracoes().Arquivos().SepararPorMes() ? PastaMes(agora.Format("yyyymm")) : sPathGNRE_;
    CriaPastasGNRE(pasta);
    RegistraGuiaEmitida(agora);
    ArquivaArquivosEnvio(pasta, {});
  }
}

bool TOperacaoGNRE::GuiaSemRegistro(const std::string& recibo) {
  if (platform::Trim(recibo).empty()) return false;
  auto& t = dtm_.adst_GNRE;
  const bool semRegistro = LocalizaLinhaGuia() &&
                           platform::Trim(t.FieldByName("RECIBO").AsString()) == platform::Trim(recibo) &&
                           platform::Trim(t.FieldByName("NUM_GNRE").AsString()).empty();
  t.Close();
  return semRegistro;
}

void TOperacaoGNRE::RegistraReciboPendente() {
  // The service accepted the batch and gave its receipt, but had not
  // finished it (or its result could not be read): the guide may still be
  // issued, so the receipt is kept for a later consult. A refused batch
  // issued nothing and leaves the row as it was.
  const std::string recibo = fisc_.WebServices().Enviar().numero;
  const int codigo = fisc_.WebServices().Retorno().codigo;
  if (recibo.empty() || codigo == kLoteComPendencia || codigo == kLoteComErro) return;
  auto& t = dtm_.adst_GNRE;
  if (LocalizaLinhaGuia()) {
    t.Edit();
    t.FieldByName("RECIBO").SetAsString(recibo);
    t.Post();
  }
  t.Close();
}

}  // namespace quenlo
