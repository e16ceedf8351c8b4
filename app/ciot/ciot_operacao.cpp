/*
 * Runs the CIOT actions for one transport operation through the Ailog or the ANTT API.
 * ExecutaOperacaoCIOT clears this run's request logs and creates the log folders. For most actions
 * it lets the operation's provider row override the provider, then hands off to one branch. Each
 * branch sets the API's globals (log file paths, token, wrapper and DLL paths) before its calls,
 * writes replies into MemoDados and the request JSON into memoLog. Once SOPTRANS may be open, a
 * FechaAoSair guard closes it on every exit.
 */
#include "app/ciot/ciot_operacao.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <exception>

#include "app/dtm_dfe.h"
#include "app/frm_dfe_principal.h"
#include "app/rest/ailog_ciot_api.h"
#include "app/rest/antt_ciot_api.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"

namespace quenlo {
namespace {

// The tab page made current when the run starts.
constexpr int kPaginaXmlResposta = 1;

std::string Texto(const QPlainTextEdit* memo) { return memo->toPlainText().toStdString(); }
void Define(QPlainTextEdit* memo, const std::string& texto) { memo->setPlainText(QString::fromStdString(texto)); }
// Appends by reading the whole text and setting it again.
void Acrescenta(QPlainTextEdit* memo, const std::string& texto) { Define(memo, Texto(memo) + texto); }

// Closes SOPTRANS when the action ends, however it ends.
class FechaAoSair {
 public:
  explicit FechaAoSair(platform::db::Table& tabela) : tabela_(tabela) {}
  // Closing in the destructor covers returns and exceptions alike.
  ~FechaAoSair() { tabela_.Close(); }
  FechaAoSair(const FechaAoSair&) = delete;
  FechaAoSair& operator=(const FechaAoSair&) = delete;

 private:
  platform::db::Table& tabela_;
};

struct ArquivosLog {
  std::string envio, retorno;
};

// Request and reply log files of an action; none for other actions.
ArquivosLog ArquivosDaAcao(const Tdtm_DFE& dtm, const std::string& acao, const std::string& numero,
                           bool antt) {
  const std::string log = platform::JoinPath(platform::ToNativePath(dtm.sPath_Empresa), "DFE/CIOT/LOG");
  const std::string envio = platform::JoinPath(log, "Envio");
  const std::string retorno = platform::JoinPath(log, "Retorno");
  // For action "2" and number "123", this builds Envio/JsonEnvConsultaCIOT_123.json and
  // Retorno/JsonRetConsultaCIOT_123.json.
  auto par = [&](const std::string& nomeEnvio, const std::string& nomeRetorno) {
    return ArquivosLog{platform::JoinPath(envio, nomeEnvio + numero + ".json"),
                       platform::JoinPath(retorno, nomeRetorno + numero + ".json")};
  };
  // Only the emit request's file name differs between the two providers.
  if (acao == "1") return par(antt ? "JsonEnviaCIOT_" : "JsonEnvioCIOT_", "JsonRetEnvioCIOT_");
  if (acao == "2") return par("JsonEnvConsultaCIOT_", "JsonRetConsultaCIOT_");
  if (acao == "3") return par("JsonEnvEncerraCIOT_", "JsonRetEncerraCIOT_");
  if (acao == "4") return par("JsonEnvCancelaCIOT_", "JsonRetCancelaCIOT_");
  // Other actions, such as "5", get empty paths.
  return {};
}

void DefineArquivosAilog(const ArquivosLog& arquivos) {
  // These globals are where the Ailog API takes its log file paths from.
  ArquivoEnvioJson = arquivos.envio;
  ArquivoRetornoJson = arquivos.retorno;
}

void DefineArquivosAntt(const ArquivosLog& arquivos) {
  AnttArquivoEnvioJson = arquivos.envio;
  AnttArquivoRetornoJson = arquivos.retorno;
}

// "Erro: " + the failure's message, once: transport failures already start
// with it ("Erro: 12002 - ...").
std::string MensagemDeErro(const std::exception& falha) {
  const std::string mensagem = falha.what();
  // rfind from position 0 tests for the prefix, so the result carries "Erro: " exactly once.
  return mensagem.rfind("Erro: ", 0) == 0 ? mensagem : "Erro: " + mensagem;
}

std::string ContextoDoErro(const std::string& acao) {
  if (acao == "1") return "\rAo enviar a operação de transporte ";
  if (acao == "2") return "\rAo Consultar a operação de transporte ";
  if (acao == "3") return "\rAo Encerrar a operação de transporte ";
  // Every action other than "1" to "3" gets the cancel wording; callers pass only "1" to "4".
  return "\rAo Cancelar a operação de transporte ";
}

void RamoAilog(TfrmDfePrincipal& janela, Tdtm_DFE& dtm) {
  QPlainTextEdit* memo = janela.MemoDados;
  const std::string& numero = janela.sOperacao_Doc_no;
  const std::string& acao = janela.sAcaoCIOT;
  const TAilogAmbiente ambiente = janela.eTipoEnvioCIOT;
  // An empty token stops the branch before any SQL runs.
  if (TokenCIOT.empty()) {
    Define(memo,
           "Token não preenchido, preencha o Token informado pela empresa em Tabrix7>Dados Empresa>"
           "Diversos(F8)>Documentos>Integrações>CIOT>Token");
  } else if (const std::string erro = TAilogCiotApiV3::ExecutaSQLEmitirCIOTAiLog(dtm.adsq_Auxiliar, numero);
             !erro.empty()) {
    Define(memo, erro);
  } else {
    // The guard is built before the locate, so SOPTRANS, which LocalizaOperacaoTransporte may
    // open, is closed however this block ends.
    FechaAoSair fecha(dtm.adst_SOPTRANS);
    if (LocalizaOperacaoTransporte(janela, dtm)) {
      if (acao == "1" || acao == "2" || acao == "3" || acao == "4") {
        std::string erroPagamento;
        // Only emitting needs the payment forms query.
        if (acao == "1") erroPagamento = TAilogCiotApiV3::ExecutaSQLFormasPagamentoCIOT(dtm.adsq_formas, numero);
        if (!erroPagamento.empty()) {
          Define(memo, erroPagamento);
        } else {
          try {
            DefineArquivosAilog(ArquivosDaAcao(dtm, acao, numero, false));
            if (acao == "1") {
              const std::string resposta =
                  TAilogCiotApiV3::EmitirCiot(ambiente, dtm.adsq_Auxiliar, dtm.adsq_formas, "");
              // The stored status is "A" for emit; close and cancel below store "E" and "C".
              TAilogCiotApiV3::GravarRetornoCIOT(resposta, dtm.adst_SOPTRANS, "A");
              std::string mensagens = TAilogCiotApiV3::FormatarMensagensJson(resposta);
              // Replaces the escaped "\r\n" sequences in the messages with real line breaks.
              platform::ReplaceAll(mensagens, "\\r\\n", "\r\n");
              Define(memo, mensagens);
            } else if (acao == "2") {
              Define(memo, TAilogCiotApiV3::ConsultarCiot(ambiente, dtm.adsq_Auxiliar, ""));
            } else {
              const bool encerra = acao == "3";
              const std::string resposta = encerra
                                               ? TAilogCiotApiV3::EncerrarCiot(ambiente, dtm.adsq_Auxiliar, "")
                                               : TAilogCiotApiV3::CancelarCiot(ambiente, dtm.adsq_Auxiliar, "");
              TAilogCiotApiV3::GravarRetornoCIOT(resposta, dtm.adst_SOPTRANS, encerra ? "E" : "C");
              Define(memo, resposta);
            }
          } catch (const std::exception& falha) {
            // Covers failures from the log setup, the API calls and the storing; for example
            // "Erro: x\rAo Consultar a operação de transporte 123".
            Define(memo, MensagemDeErro(falha) + ContextoDoErro(acao) + numero);
          }
        }
      } else if (acao.empty()) {
        Define(memo, "Nenhuma ação enviada\r");
      }
    }
  }
  // Runs on every path through the branch, so the Log page always shows the request JSON,
  // formatted, that this run last recorded.
  Define(janela.memoLog, TAilogCiotApiV3::FormatarJSON(UltimoJsonEnvio));
}

// Stores an ANTT reply; a failure to store it is reported before the reply.
void GravaRetornoAntt(TfrmDfePrincipal& janela, Tdtm_DFE& dtm, const std::string& resposta,
                      const std::string& situacao) {
  // A storing failure is caught so that the caller still appends the reply after the error text.
  try {
    TAnttCiotApi::GravarRetornoCIOT(resposta, dtm.adst_SOPTRANS, situacao);
  } catch (const std::exception& falha) {
    Define(janela.MemoDados, std::string("Erro ao gravar retorno. \r") + falha.what());
  }
}

void RamoAntt(TfrmDfePrincipal& janela, Tdtm_DFE& dtm) {
  QPlainTextEdit* memo = janela.MemoDados;
  const std::string& numero = janela.sOperacao_Doc_no;
  const std::string& acao = janela.sAcaoCIOT;
  const TAnttAmbiente ambiente = janela.eTipoEnvioANTT;
  const std::string& pfx = dtm.sCertificadoPFX_Path;
  const std::string& senha = dtm.sCertificadoPFX_Pass;
  const std::string& serie = dtm.sCertificado_No_Serie;

  // The generator lives in the ERP root, known only for a company folder
  // below a "FIRMA" folder.
  if (dtm.AdsConnectionRaiz.Path().empty()) {
    Define(memo, "Não foi possível localizar a pasta raiz do ERP a partir da pasta da empresa \"" +
                     platform::ToNativePath(dtm.sPath_Empresa) +
                     "\": a integração CIOT com a ANTT precisa dela (a pasta da empresa deve ficar numa pasta "
                     "FIRMA sob a raiz do ERP).");
    return;
  }
  const std::string raiz = platform::ToNativePath(dtm.AdsConnectionRaiz.Path());
  // These globals are set before any action, action "5" included.
  AnttCaminhoWrapper = platform::JoinPath(raiz, "WrapperCIOT.exe");
  AnttCaminhoDllGerador = platform::JoinPath(raiz, ambiente == TAnttAmbiente::aaProducao
                                                       ? "GeradorCIOTShared_Producao.dll"
                                                       : "GeradorCIOTShared_Homologacao.dll");
  AnttCnpjInteressado = dtm.sEmitente_CNPJ;

  // The transporter consult needs no SOPTRANS row, so it returns before the guard and brings the
  // window to the front.
  if (acao == "5") {
    if (const std::string erro = TAnttCiotApi::ExecutaSQLTransportador(dtm.adsq_Auxiliar, numero); !erro.empty()) {
      Define(memo, erro);
      return;
    }
    Define(memo, TAnttCiotApi::ConsultarSituacaoTransportador(ambiente, dtm.adsq_Auxiliar, "", pfx, senha, serie));
    Define(janela.memoLog, AnttUltimoJsonEnvio);
    janela.raise();
    return;
  }
  if (const std::string erro = TAnttCiotApi::ExecutaSQLEmitirCIOTANTT(dtm.adsq_Auxiliar, numero); !erro.empty()) {
    Define(memo, erro);
    return;
  }
  // Guards SOPTRANS from here on, including while an exception propagates out of the consult,
  // close and cancel actions.
  FechaAoSair fecha(dtm.adst_SOPTRANS);
  if (!LocalizaOperacaoTransporte(janela, dtm)) return;
  if (acao == "1") {
    // Only the emit action catches its failures here; the others propagate.
    try {
      if (const std::string erro = TAnttCiotApi::ExecutaSQLFormasPagamentoCIOTANTT(dtm.adsq_formas, numero);
          !erro.empty()) {
        Define(memo, erro);
        return;
      }
      DefineArquivosAntt(ArquivosDaAcao(dtm, acao, numero, true));
      const std::string resposta = TAnttCiotApi::DeclaracaoOperacaoTransporte(
          ambiente, dtm.adsq_Auxiliar, dtm.adsq_formas, "", pfx, senha, serie);
      Define(janela.memoLog, AnttUltimoJsonEnvio);
      GravaRetornoAntt(janela, dtm, resposta, "A");
      // Appends after whatever MemoDados holds, such as a storing error written by
      // GravaRetornoAntt.
      Acrescenta(memo, resposta);
    } catch (const std::exception& falha) {
      Acrescenta(memo, MensagemDeErro(falha) + ContextoDoErro(acao) + numero);
    }
  } else if (acao == "2") {
    DefineArquivosAntt(ArquivosDaAcao(dtm, acao, numero, true));
    const std::string resposta = TAnttCiotApi::ConsultarCIOTGerado(ambiente, dtm.adsq_Auxiliar, "", pfx, senha, serie);
    Define(janela.memoLog, AnttUltimoJsonEnvio);
    Acrescenta(memo, resposta);
  } else if (acao == "3" || acao == "4") {
    DefineArquivosAntt(ArquivosDaAcao(dtm, acao, numero, true));
    const bool encerra = acao == "3";
    const std::string resposta =
        encerra ? TAnttCiotApi::EncerramentoOperacaoTransporte(ambiente, dtm.adsq_Auxiliar, "", pfx, senha, serie)
                : TAnttCiotApi::CancelamentoOperacaoTransporte(ambiente, dtm.adsq_Auxiliar, "", pfx, senha, serie);
    Define(janela.memoLog, AnttUltimoJsonEnvio);
    GravaRetornoAntt(janela, dtm, resposta, encerra ? "E" : "C");
    Acrescenta(memo, resposta);
  }
}

}  // namespace

void CriaPastasCIOT(const Tdtm_DFE& dtm) {
  const std::string empresa = platform::ToNativePath(dtm.sPath_Empresa);
  // Parents come before their children, so each folder is checked after the one above it.
  for (const char* pasta : {"DFE", "DFE/CIOT", "DFE/CIOT/LOG", "DFE/CIOT/LOG/Envio", "DFE/CIOT/LOG/Retorno"}) {
    const std::string caminho = platform::JoinPath(empresa, pasta);
    if (!platform::DirectoryExists(caminho)) platform::ForceDirectories(caminho);
  }
}

bool LocalizaOperacaoTransporte(TfrmDfePrincipal& janela, Tdtm_DFE& dtm) {
  if (!dtm.adst_SOPTRANS.Active()) dtm.adst_SOPTRANS.Open();
  // The table is left open and positioned on the match; callers that must close it use
  // FechaAoSair.
  if (dtm.adst_SOPTRANS.Locate("NO_LAN", {platform::db::FieldValue::FromText(janela.sOperacao_Doc_no)}))
    return true;
  Define(janela.MemoDados, "Registro de Operação de transporte " + janela.sOperacao_Doc_no + " não localizado.");
  return false;
}

void CarregaIntegradorCIOT(TfrmDfePrincipal& janela, Tdtm_DFE& dtm) {
  if (!LocalizaOperacaoTransporte(janela, dtm)) return;
  platform::db::Field* campo = dtm.adst_SOPTRANS.FindField("INTEGRADOR");
  if (campo == nullptr) return;
  const std::string texto = platform::Trim(campo->AsString());
  if (texto.empty()) return;
  // The text is trimmed first. Digits only and at most 9 of them keep std::stoi within int range;
  // anything else throws instead of being ignored.
  if (!platform::AllDigits(texto) || texto.size() > 9)
    throw platform::Exception("Integrador CIOT inválido na operação de transporte " + janela.sOperacao_Doc_no +
                              ": '" + texto + "'");
  const int integrador = std::stoi(texto);
  // An empty or zero provider leaves the window's provider, environment and token unchanged.
  if (integrador == 0) return;

  platform::db::Table& provedores = dtm.adst_CIOTPSP;
  if (!provedores.Active()) provedores.Open();
  // The same holds when no CIOTPSP row has this NO_LAN.
  if (!provedores.Locate("NO_LAN", {platform::db::FieldValue::FromInteger(integrador)})) return;
  const std::int64_t tipo = provedores.FieldByName("TIPO_IPEF").AsInteger();
  // TIPO_IPEF 1 means Ailog and 2 means ANTT; any other value turns integration off.
  janela.eIntegraCIOT = tipo == 1 ? TIntegraCIOT::eAilog : tipo == 2 ? TIntegraCIOT::eANTT : TIntegraCIOT::eSemIntegracao;
  // Only "P" means production; any other value means homologation.
  const bool producao = provedores.FieldByName("AMBIENTE").AsString() == "P";
  if (janela.eIntegraCIOT == TIntegraCIOT::eAilog) {
    // For Ailog, the environment comes from the provider row and the row's token replaces the
    // company's.
    janela.eTipoEnvioCIOT = producao ? TAilogAmbiente::aaProducao : TAilogAmbiente::aaHomologacao;
    // Trailing pad of the column is no part of the token.
    TokenCIOT = platform::TrimRight(provedores.FieldByName("HASH_IPEF").AsString());
  } else if (janela.eIntegraCIOT == TIntegraCIOT::eANTT) {
    janela.eTipoEnvioANTT = producao ? TAnttAmbiente::aaProducao : TAnttAmbiente::aaHomologacao;
  }
}

void ExecutaOperacaoCIOT(TfrmDfePrincipal& janela, Tdtm_DFE& dtm) {
  // The label comes from the window's Ailog environment as it stands before CarregaIntegradorCIOT
  // runs.
  janela.MostraAmbiente(janela.eTipoEnvioCIOT == TAilogAmbiente::aaProducao ? "Produção" : "Homologação");
  // The company token is set first, so an Ailog provider row can still replace it.
  TokenCIOT = platform::Trim(dtm.sCIOT_HASH);
  // The request logs belong to this run only.
  UltimoJsonEnvio.clear();
  AnttUltimoJsonEnvio.clear();
  janela.pgRespostas->setVisible(true);
  janela.pgRespostas->setCurrentIndex(kPaginaXmlResposta);
  janela.pgRespostas->setTabVisible(janela.pgRespostas->indexOf(janela.tabs_Log), true);
  CriaPastasCIOT(dtm);
  // This is a text comparison: "", "1" to "4", and texts such as "10" pass, while "5" keeps the
  // window's provider.
  if (janela.sAcaoCIOT <= "4") CarregaIntegradorCIOT(janela, dtm);

  switch (janela.eIntegraCIOT) {
    case TIntegraCIOT::eAilog:
      RamoAilog(janela, dtm);
      break;
    case TIntegraCIOT::eANTT:
      RamoAntt(janela, dtm);
      break;
    // eFrete and no integration only write a message.
    case TIntegraCIOT::eFrete:
      Define(janela.MemoDados, "eFrete ainda não implementado!");
      break;
    case TIntegraCIOT::eSemIntegracao:
      Define(janela.MemoDados, "Nenhum modelo CIOT configurado");
      break;
  }
}

}  // namespace quenlo
