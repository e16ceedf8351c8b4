/*
 * Client of the ANTT CIOT service that authenticates with a client certificate. Each action takes
 * the caller's JSON or, when that is empty, the builder's. Envia attaches either a certificate
 * loaded from a PFX file or, when no PFX path but a serial is given, one chosen from the current
 * user's "My" store. The serial reaches SelecionaCertificado through the thread_local
 * AnttCertSerialThread, which SerialDaRequisicao holds for one Envia call. Declaration, consult,
 * closing and cancelling go through ChamadaRegistrada, which logs to files and refuses non-JSON
 * requests; the carrier consults use ChamadaTransportador, which writes no files.
 */
#include "app/rest/antt_ciot_api.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/rest/arquivo_utf8.h"
#include "app/rest/certificado_cliente.h"
#include "app/rest/ciot_gravacao_campo.h"
#include "app/rest/envio_rest.h"
#include "app/rest/json_limitado.h"
#include "app/rest/rest_urls.h"
#include "platform/certstore/cert_store.h"
#include "platform/certstore/certificate_fields.h"
#include "platform/clock/clock.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo {

std::string AnttArquivoEnvioJson;
std::string AnttArquivoRetornoJson;
// Set only after a reply arrives, so a send that raises, or a refused request, leaves the previous
// request here.
std::string AnttUltimoJsonEnvio;
std::string AnttCnpjInteressado;
std::string AnttCaminhoWrapper;
std::string AnttCaminhoDllGerador;
// Each thread has its own copy, so requests sent in parallel on different threads each look for
// their own serial.
thread_local std::string AnttCertSerialThread;

std::string AnttUrlProducao() { return UrlRestInformada(kUrlAnttProducao); }
std::string AnttUrlHomologacao() { return UrlRestInformada(kUrlAnttHomologacao); }

namespace {

using Json = nlohmann::ordered_json;

// NOME_MOT comes out as NOME_CONTR, and a LEFT JOIN on SOPTPAG adds payment columns. An operation
// with several payment rows therefore returns one row per payment.
constexpr std::string_view kSqlOperacao =
    "SELECT OT.NO_LAN, OT.NO_REG, OT.TIPO_REG, OT.TIPOVIAG, OT.DOCCONTR, OT.RNTRCCONTR, "
    "OT.COD_CONTR, OT.COD_CONTRN, OT.DOCCONTA, OT.RNTRCCONTA, OT.COD_CIOT, "
    "OT.DOCDEST, OT.COD_DEST, OT.RNTRCDEST, OT.CODCARGA, OT.PESO, OT.DTINI, OT.DTFIM, OT.DIST, "
    "OT.DISTRET, OT.ALTODESEMP, OT.FRETERET, OT.VLRPED, OT.VLRCOMB, OT.VLRTAR, OT.VLRIMP, "
    "OT.VLRFRETE, OT.QTDTAR, OT.CEPORIG, OT.CEPDEST, OT.CEPRET, OT.CIDORI, OT.UFORI, OT.PAISORI, "
    "OT.IBGEORI, OT.CIDDEST, OT.UFDEST, OT.PAISDEST, OT.IBGEDEST, OT.USUARIO, OT.OPERADOR, "
    "OT.PROTOCOLO, OT.DT_EMISSAO, OT.STATUS, OT.MOT_CAN, OT.SITUAC, OT.PLACA, OT.RNTRC, "
    "OT.PLACA2, OT.PLACA3, OT.PLACA4, OT.PLACA5, OT.RNTRC2, OT.RNTRC3, OT.RNTRC4, OT.RNTRC5, "
    "OT.NO_EIXOS, OT.NO_EIXOS2, OT.NO_EIXOS3, OT.NO_EIXOS4, OT.NO_EIXOS5, OT.COMP_VEIC, "
    "OT.TIPO_CARGA, CR.NOME_MOT AS NOME_CONTR, "
    "CT.NOME_CLI AS NOME_CONTA, CT.PAIS_CLI AS PAIS_CONTA, CT.ESTADO_CLI AS UF_CONTA, "
    "CT.CIDADE_CLI AS CIDADE_CONTA, CT.COD_MUN AS MUN_CONTA, CT.END_CLI AS END_CONTA, "
    "CT.NRO_CLI AS NRO_CONTA, CT.COMPL_CLI AS COMPL_CONTA, CT.CEP_CLI AS CEP_CONTA, "
    "CT.BAIRRO_CLI AS BAIRRO_CONTA, "
    "DE.NOME_CLI AS NOME_DEST, DE.PAIS_CLI AS PAIS_DEST, DE.CIDADE_CLI AS CIDADE_DEST, "
    "DE.COD_MUN AS MUN_DEST, DE.END_CLI AS END_DEST, DE.NRO_CLI AS NRO_DEST, "
    "DE.COMPL_CLI AS COMPL_DEST, DE.CEP_CLI AS CEP_DEST, DE.BAIRRO_CLI AS BAIRRO_DEST, "
    "PG.TPPAGTO, PG.BANCO, PG.AGENCIA, PG.CONTA, PG.CPFCONT "
    "FROM SOPTRANS OT "
    "LEFT JOIN SIMOTOR CR ON OT.COD_CONTR = CR.CODIGO_MOT "
    "LEFT JOIN CLIENTES CT ON OT.COD_CONTRN = CT.CODIGO_CLI "
    "LEFT JOIN CLIENTES DE ON OT.COD_DEST = DE.CODIGO_CLI "
    "LEFT JOIN SOPTPAG PG ON OT.NO_LAN = PG.COD_REG "
    "WHERE OT.NO_LAN = :xnolan";

constexpr std::string_view kSqlPagamentos = "SELECT PG.* FROM SOPTPAG PG WHERE PG.COD_REG = :xcod_reg";
// The carrier by code, all SIESTTRA columns.
constexpr std::string_view kSqlTransportador =
    "SELECT TR.* FROM SIESTTRA TR WHERE TR.CODIGO_TRA = :xcodigo_tra";

std::string NormalizaSerial(std::string_view serial) {
  // Trims, upper-cases and keeps only letters and digits, so " 0a:1b " and "0A1B" compare equal.
  return platform::OnlyLettersAndDigits(platform::UpperAscii(platform::Trim(serial)));
}

// The store certificate the serial names, chosen the way the server's
// certificate request would have been answered; empty when none matches.
platform::http::ClientCertificate CertificadoDaLoja() {
  namespace certstore = platform::certstore;
  // The entries stay in this vector so the index SelecionaCertificado returns points at the same
  // entry.
  std::vector<certstore::StoreEntry> entradas;
  try {
    entradas = certstore::CertStore::Open(certstore::StoreScope::CurrentUser, "My").Entries();
  } catch (const platform::Exception&) {
    return {};  // no store: no certificate, the server's answer decides
  }
  std::vector<std::string> seriais;
  // One serial per entry in store order, so seriais[i] belongs to entradas[i].
  for (const certstore::StoreEntry& entrada : entradas)
    seriais.push_back(certstore::SerialTextDer(entrada.context.Certificate()));
  // -1 when this thread wants no serial or none matches; the request then carries no client
  // certificate.
  const int indice = TAnttCiotApi::SelecionaCertificado(seriais);
  if (indice < 0) return {};
  return CertificadoDaEntrada(entradas[static_cast<std::size_t>(indice)]);
}

// Clears the wanted serial of this thread when the request ends, however it ends.
class SerialDaRequisicao {
 public:
  // Construction stores the serial, possibly empty, and destruction clears it even when EnviaRest
  // throws. Copying is deleted so only this object clears it.
  explicit SerialDaRequisicao(const std::string& serial) { AnttCertSerialThread = serial; }
  ~SerialDaRequisicao() { AnttCertSerialThread.clear(); }
  SerialDaRequisicao(const SerialDaRequisicao&) = delete;
  SerialDaRequisicao& operator=(const SerialDaRequisicao&) = delete;
};

std::string Envia(TAnttAmbiente ambiente, std::string_view caminho, const std::string& requisicao,
                  const std::string& pfx, const std::string& senha, const std::string& serial) {
  RequisicaoRest pedido;
  pedido.url = (ambiente == TAnttAmbiente::aaProducao ? AnttUrlProducao() : AnttUrlHomologacao()) +
               std::string(caminho);
  pedido.cabecalhos = {"Content-Type: application/json", "Accept: application/json"};
  pedido.corpo = requisicao;

  // A PFX path wins over a serial; with neither, the request carries no client certificate.
  const bool porSerial = pfx.empty() && !serial.empty();
  // Created before the store is searched so SelecionaCertificado sees the serial; when a PFX is
  // used, the thread's serial is set to empty.
  SerialDaRequisicao serialDaRequisicao(porSerial ? serial : std::string());
  if (!pfx.empty()) {
    pedido.certificado = CertificadoDoPfx(pfx, senha);
  } else if (porSerial) {
    pedido.certificado = CertificadoDaLoja();
  }
  // The guard is destroyed only after EnviaRest returns, so the serial stays set for the whole
  // send.
  return TextoUtf8(EnviaRest(pedido).corpo);
}

std::string Formata(const std::string& texto) {
  const Json json = LeJsonLimitado(texto);
  // Text that LeJsonLimitado marks as discarded is returned unchanged, so non-JSON replies are
  // shown as received.
  if (json.is_discarded()) return texto;
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

// A CIOT number is written bare and may start with zeros ("000111222333"),
// which strict JSON forbids in a number; the service reads it, so such a
// request is valid and goes out as it stands.
bool RequisicaoValida(const std::string& requisicao) {
  // The depth is checked first. accept runs on the text NumerosSemZerosAEsquerda returns, while
  // ChamadaRegistrada sends the unchanged request.
  return ProfundidadeJsonAceitavel(requisicao) && Json::accept(NumerosSemZerosAEsquerda(requisicao));
}

std::string Requisicao(const std::string& AJson, const std::function<std::string()>& construtor) {
  // Only an empty AJson runs the builder; other text goes to the checks as given.
  return AJson.empty() ? construtor() : AJson;
}

// Declaration, consult, closing and cancelling: logged to files, and refused
// without sending when the request is no JSON.
std::string ChamadaRegistrada(TAnttAmbiente ambiente, std::string_view caminho,
                              const std::string& requisicao, const std::string& pfx,
                              const std::string& senha, const std::string& serial) {
  // Written before the check, so even a refused request can be read from the file.
  GravaArquivoUtf8ComBom(AnttArquivoEnvioJson, requisicao);
  // A refused request returns kAnttJsonInvalido without sending, leaving AnttUltimoJsonEnvio and
  // the reply file as they were.
  if (!RequisicaoValida(requisicao)) return std::string(kAnttJsonInvalido);
  const std::string resposta = Formata(Envia(ambiente, caminho, requisicao, pfx, senha, serial));
  AnttUltimoJsonEnvio = requisicao;
  GravaArquivoUtf8ComBom(AnttArquivoRetornoJson, resposta);
  return resposta;
}

std::string ChamadaTransportador(TAnttAmbiente ambiente, std::string_view caminho,
                                 const std::string& requisicao, const std::string& pfx,
                                 const std::string& senha, const std::string& serial) {
  // Carrier consults skip the JSON check and write no files, but still record the request after
  // the reply.
  const std::string resposta = Formata(Envia(ambiente, caminho, requisicao, pfx, senha, serial));
  AnttUltimoJsonEnvio = requisicao;
  return resposta;
}

std::string TextoDe(const Json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  return valor.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Reports the outcome as text: the database exception's message, mensagemSemLinha when no row
// matches, or an empty string when a row is current.
std::string ExecutaConsulta(platform::db::Query& consulta, std::string_view sql,
                            std::string_view parametro, const std::string& valor,
                            const std::string& mensagemSemLinha) {
  try {
    // Closed first so the new SQL and parameter apply even when the query is still open from an
    // earlier operation.
    consulta.Close();
    consulta.SetSql(std::string(sql));
    consulta.ParamByName(parametro).SetAsString(valor);
    consulta.Open();
    return consulta.IsEmpty() ? mensagemSemLinha : "";
  } catch (const platform::Exception& e) {
    return e.what();
  }
}

}  // namespace

std::string TAnttCiotApi::DeclaracaoOperacaoTransporte(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                       DataSet& ADataSetformas, const std::string& AJson,
                                                       const std::string& APfxPath,
                                                       const std::string& APfxPassword,
                                                       const std::string& ACertSerial) {
  // The declaration's builder is the only one given the payment-forms dataset as well as the
  // operation.
  return ChamadaRegistrada(AAmbiente, "/DeclaracaoOperacaoTransporte", Requisicao(AJson, [&] {
                             return JsonExemploDeclaracaoOperacaoTransporte(ADataSet, ADataSetformas);
                           }),
                           APfxPath, APfxPassword, ACertSerial);
}

std::string TAnttCiotApi::ConsultarCIOTGerado(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                              const std::string& AJson, const std::string& APfxPath,
                                              const std::string& APfxPassword,
                                              const std::string& ACertSerial) {
  return ChamadaRegistrada(AAmbiente, "/ConsultarCIOTGerado",
                           Requisicao(AJson, [&] { return JsonExemploConsultarCIOTGerado(ADataSet); }),
                           APfxPath, APfxPassword, ACertSerial);
}

std::string TAnttCiotApi::CancelamentoOperacaoTransporte(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                         const std::string& AJson,
                                                         const std::string& APfxPath,
                                                         const std::string& APfxPassword,
                                                         const std::string& ACertSerial) {
  return ChamadaRegistrada(
      AAmbiente, "/CancelamentoOperacaoTransporte",
      Requisicao(AJson, [&] { return JsonExemploCancelamentoOperacaoTransporte(ADataSet); }), APfxPath,
      APfxPassword, ACertSerial);
}

std::string TAnttCiotApi::EncerramentoOperacaoTransporte(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                         const std::string& AJson,
                                                         const std::string& APfxPath,
                                                         const std::string& APfxPassword,
                                                         const std::string& ACertSerial) {
  return ChamadaRegistrada(
      AAmbiente, "/EncerramentoOperacaoTransporte",
      Requisicao(AJson, [&] { return JsonExemploEncerramentoOperacaoTransporte(ADataSet); }), APfxPath,
      APfxPassword, ACertSerial);
}

std::string TAnttCiotApi::ConsultarSituacaoTransportador(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                         const std::string& AJson,
                                                         const std::string& APfxPath,
                                                         const std::string& APfxPassword,
                                                         const std::string& ACertSerial) {
  return ChamadaTransportador(
      AAmbiente, "/ConsultarSituacaoTransportador",
      Requisicao(AJson, [&] { return JsonExemploConsultarSituacaoTransportador(ADataSet); }), APfxPath,
      APfxPassword, ACertSerial);
}

std::string TAnttCiotApi::ConsultarFrotaTransportador(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                      const std::string& AJson, const std::string& APfxPath,
                                                      const std::string& APfxPassword,
                                                      const std::string& ACertSerial) {
  return ChamadaTransportador(
      AAmbiente, "/ConsultarFrotaTransportador",
      Requisicao(AJson, [&] { return JsonExemploConsultarFrotaTransportador(ADataSet); }), APfxPath,
      APfxPassword, ACertSerial);
}

std::string TAnttCiotApi::ExecutaSQLEmitirCIOTANTT(DataSet& aQuery, const std::string& no_lan) {
  // On success aQuery is left on the operation row the builders read.
  return ExecutaConsulta(aQuery, kSqlOperacao, "xnolan", no_lan,
                         "Operação de transporte " + no_lan + " não encontrada!");
}

std::string TAnttCiotApi::ExecutaSQLFormasPagamentoCIOTANTT(DataSet& aQuery, const std::string& cod_reg) {
  return ExecutaConsulta(aQuery, kSqlPagamentos, "xcod_reg", cod_reg,
                         "Pagamento da Operação de transporte " + cod_reg + " não encontrado!");
}

std::string TAnttCiotApi::ExecutaSQLTransportador(DataSet& aQuery, const std::string& codigo_Tra) {
  return ExecutaConsulta(aQuery, kSqlTransportador, "xcodigo_tra", codigo_Tra,
                         "Transportador " + codigo_Tra + " não encontrado!");
}

void TAnttCiotApi::GravarRetornoCIOT(const std::string& AJson, platform::db::Table& ATabela,
                                     const std::string& situac) {
  // Member names differ in case from the Ailog reply (IdOperacaoTransporte, Mensagem, Protocolo,
  // Codigo). Every column is reached through FieldByName.
  const Json resposta = LeJsonLimitado(AJson);
  // Checked before Edit, so a reply that is no JSON object raises without touching the row.
  if (!resposta.is_object()) throw platform::Exception("JSON inválido");

  ATabela.Edit();
  // Any exception after Edit, including a failed field lookup, cancels the edit and is rethrown.
  try {
    if (resposta.contains("IdOperacaoTransporte"))
      GravaTextoNoCampo(ATabela.FieldByName("COD_CIOT"), TextoDe(resposta["IdOperacaoTransporte"]));
    if (resposta.contains("Mensagem"))
      GravaTextoNoCampo(ATabela.FieldByName("STATUS"), TextoDe(resposta["Mensagem"]));
    if (resposta.contains("dataHoraEmissao"))
      GravaTextoNoCampo(ATabela.FieldByName("DT_EMISSAO"),
                        PrimeirosCaracteres(TextoDe(resposta["dataHoraEmissao"]), 10));
    if (resposta.contains("Protocolo")) {
      // "C" goes to PROT_CAN, "E" to PROT_ENC, and anything else to PROTOCOLO.
      const char* coluna = situac == "C" ? "PROT_CAN" : situac == "E" ? "PROT_ENC" : "PROTOCOLO";
      GravaTextoNoCampo(ATabela.FieldByName(coluna), TextoDe(resposta["Protocolo"]));
      // dataHoraEmissao is written before this block, so today's date as dd/mm/yyyy fills
      // DT_EMISSAO only when the reply brought no date and the row had none.
      platform::db::Field& emissao = ATabela.FieldByName("DT_EMISSAO");
      if (platform::Trim(emissao.AsString()).empty())
        GravaTextoNoCampo(emissao, platform::DefaultClock().Now().Format("dd/mm/yyyy"));
    }
    if (resposta.contains("Codigo")) {
      const std::string codigo = TextoDe(resposta["Codigo"]);
      // Compared as text, so a numeric Codigo 110 dumped by TextoDe matches too. Any other code
      // leaves SITUAC unchanged.
      if (codigo == "110" || codigo == "111") GravaTextoNoCampo(ATabela.FieldByName("SITUAC"), situac);
    }
    ATabela.Post();
  } catch (...) {
    ATabela.Cancel();
    throw;
  }
}

std::string TAnttCiotApi::FormataValor(platform::Money AValor) {
  // Goes through a double with two decimals and a dot, so 1234.5 becomes "1234.50".
  return platform::FormatFixed(AValor.ToDouble(), 2, '.');
}

int TAnttCiotApi::SelecionaCertificado(const std::vector<std::string>& seriaisOferecidos) {
  // Both sides are normalised before comparing, so a wanted "0a 1b" matches an offered "0A1B". The
  // index of the first match is returned.
  const std::string procurado = NormalizaSerial(AnttCertSerialThread);
  // An empty wanted serial never matches, so a request using a PFX, or sent without a serial,
  // selects nothing even when the store holds certificates.
  if (procurado.empty()) return -1;
  for (std::size_t i = 0; i < seriaisOferecidos.size(); ++i)
    if (NormalizaSerial(seriaisOferecidos[i]) == procurado) return static_cast<int>(i);
  return -1;
}

}  // namespace quenlo
