/*
 * Sends each Ailog CIOT v3 action to its path under the environment's base URL and logs it. Every
 * public action takes the caller's JSON or, when that is empty, the builder's JSON through
 * Requisicao. Executa then records the request in UltimoJsonEnvio (except for the fleet consult),
 * writes it to ArquivoEnvioJson, sends it through Envia with the token header, pretty-prints the
 * reply and writes that to ArquivoRetornoJson. The four unit-state strings are shared by every
 * call, so the token and file names must be set before an action. The SQL helpers position the
 * datasets the builders read, and GravarRetornoCIOT stores a reply's members in the operation row
 * inside one Edit/Post.
 */
#include "app/rest/ailog_ciot_api.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "app/rest/arquivo_utf8.h"
#include "app/rest/ciot_gravacao_campo.h"
#include "app/rest/envio_rest.h"
#include "app/rest/json_limitado.h"
#include "app/rest/rest_urls.h"
#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/number.h"

namespace quenlo {

// Starts as the placeholder, so a call made before the token is set sends that text in chaveAcesso
// rather than an empty header value.
std::string TokenCIOT{kTokenCiotNaoInformado};
std::string ArquivoEnvioJson;
std::string ArquivoRetornoJson;
// Written by Executa before the send, so it holds the latest request even when the send then
// raises.
std::string UltimoJsonEnvio;

namespace {

using Json = nlohmann::ordered_json;

// Renames the joined columns (NOME_CONTA, NOME_DEST, ...) to the names the builders look up. The
// LEFT JOINs keep the operation row when a code has no match; the joined columns are then null,
// which Linha treats as absent.
constexpr std::string_view kSqlOperacao =
    "SELECT OT.NO_LAN, OT.NO_REG, OT.TIPO_REG, OT.TIPOVIAG, OT.DOCCONTR, OT.RNTRCCONTR, "
    "OT.COD_CONTR, OT.NOMECONTR, OT.COD_CONTRN, OT.DOCCONTA, OT.RNTRCCONTA, OT.COD_CIOT, "
    "OT.DOCDEST, OT.COD_DEST, OT.RNTRCDEST, OT.CODCARGA, OT.PESO, OT.DTINI, OT.DTFIM, OT.DIST, "
    "OT.DISTRET, OT.ALTODESEMP, OT.FRETERET, OT.VLRPED, OT.VLRCOMB, OT.VLRTAR, OT.VLRIMP, "
    "OT.VLRFRETE, OT.QTDTAR, OT.CEPORIG, OT.CEPDEST, OT.CEPRET, OT.CIDORI, OT.UFORI, OT.PAISORI, "
    "OT.IBGEORI, OT.CIDDEST, OT.UFDEST, OT.PAISDEST, OT.IBGEDEST, OT.USUARIO, OT.OPERADOR, "
    "OT.PROTOCOLO, OT.DT_EMISSAO, OT.STATUS, OT.MOT_CAN, OT.SITUAC, OT.PLACA, OT.RNTRC, "
    "OT.PLACA2, OT.PLACA3, OT.PLACA4, OT.PLACA5, OT.RNTRC2, OT.RNTRC3, OT.RNTRC4, OT.RNTRC5, "
    "OT.NO_EIXOS, OT.NO_EIXOS2, OT.NO_EIXOS3, OT.NO_EIXOS4, OT.NO_EIXOS5, OT.COMP_VEIC, "
    "OT.TIPO_CARGA, CR.NOME_MOT, "
    "CT.NOME_CLI AS NOME_CONTA, CT.PAIS_CLI AS PAIS_CONTA, CT.ESTADO_CLI AS UF_CONTA, "
    "CT.CIDADE_CLI AS CIDADE_CONTA, CT.COD_MUN AS MUN_CONTA, CT.END_CLI AS END_CONTA, "
    "CT.NRO_CLI AS NRO_CONTA, CT.COMPL_CLI AS COMPL_CONTA, CT.CEP_CLI AS CEP_CONTA, "
    "CT.BAIRRO_CLI AS BAIRRO_CONTA, "
    "DE.NOME_CLI AS NOME_DEST, DE.PAIS_CLI AS PAIS_DEST, DE.CIDADE_CLI AS CIDADE_DEST, "
    "DE.COD_MUN AS MUN_DEST, DE.END_CLI AS END_DEST, DE.NRO_CLI AS NRO_DEST, "
    "DE.COMPL_CLI AS COMPL_DEST, DE.CEP_CLI AS CEP_DEST, DE.BAIRRO_CLI AS BAIRRO_DEST "
    "FROM SOPTRANS OT "
    "LEFT JOIN SIMOTOR CR ON OT.COD_CONTR = CR.CODIGO_MOT "
    "LEFT JOIN CLIENTES CT ON OT.COD_CONTRN = CT.CODIGO_CLI "
    "LEFT JOIN CLIENTES DE ON OT.COD_DEST = DE.CODIGO_CLI "
    "WHERE OT.NO_LAN = :xnolan";

// SELECT * keeps every payment column; the builders look up TPPAGTO, IND_PAG, VR_PARC and others
// by name.
constexpr std::string_view kSqlPagamentos = "SELECT PG.* FROM SOPTPAG PG WHERE PG.COD_REG = :xcod_reg";

// A header value can't carry line breaks into the request.
std::string SemQuebras(std::string valor) {
  // Removes every CR and LF, wherever it sits, so a token pasted with a trailing newline still
  // gives one header line; "abc\r\n" becomes "abc".
  std::erase_if(valor, [](char c) { return c == '\r' || c == '\n'; });
  return valor;
}

// The reply body is converted by TextoUtf8 without looking at the HTTP status, so an error reply
// comes back as text like any other.
std::string Envia(TAilogAmbiente ambiente, std::string_view caminho, const std::string& requisicao) {
  RequisicaoRest pedido;
  pedido.url = TAilogCiotApiV3::UrlBase(ambiente) + std::string(caminho);
  pedido.cabecalhos = {"Content-Type: application/json; charset=utf-8", "Accept: application/json",
                       "chaveAcesso: " + SemQuebras(TokenCIOT)};
  pedido.corpo = requisicao;
  return TextoUtf8(EnviaRest(pedido).corpo);
}

// The call every action shares; the fleet consult doesn't record its request.
std::string Executa(TAilogAmbiente ambiente, std::string_view caminho, const std::string& requisicao,
                    bool registraUltimoEnvio = true) {
  // Set before the file write and the send, so it keeps this request even if either of them
  // raises.
  if (registraUltimoEnvio) UltimoJsonEnvio = requisicao;
  // The request reaches its file before sending, so a failed send still leaves the request on
  // disk.
  GravaArquivoUtf8ComBom(ArquivoEnvioJson, requisicao);
  // FormatarJSON returns text that doesn't parse as it came, so an empty or non-JSON error body is
  // still logged and returned.
  const std::string resposta = TAilogCiotApiV3::FormatarJSON(Envia(ambiente, caminho, requisicao));
  GravaArquivoUtf8ComBom(ArquivoRetornoJson, resposta);
  return resposta;
}

// Only an empty AJson runs the builder; any other text, even whitespace, is sent as given without
// a JSON check.
std::string Requisicao(const std::string& AJson, const std::function<std::string()>& construtor) {
  return AJson.empty() ? construtor() : AJson;
}

// A member's value as text: strings as they are, anything else as JSON.
std::string TextoDe(const Json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  // Indent -1 gives compact text, and replace turns invalid UTF-8 into U+FFFD instead of throwing;
  // the number 123 becomes "123" and true becomes "true".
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
    if (consulta.IsEmpty()) return mensagemSemLinha;
    return "";
  } catch (const platform::Exception& e) {
    return e.what();
  }
}

}  // namespace

std::string TAilogCiotApiV3::UrlBase(TAilogAmbiente AAmbiente) {
  // Only aaProducao selects the production default; any other value, even one cast from an
  // out-of-range integer, selects homologation.
  return UrlRestInformada(AAmbiente == TAilogAmbiente::aaProducao ? kUrlAilogProducao : kUrlAilogHomologacao);
}

std::string TAilogCiotApiV3::EmitirCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet,
                                        DataSet& ADatasetPagamentos, const std::string& AJson) {
  // Emission is the only action whose builder also reads a payment dataset, which must be open on
  // this operation's payments for parcelasPagamento to be filled.
  return Executa(AAmbiente, "/api/ciot/v3/emitir", Requisicao(AJson, [&] {
                   return JsonExemploEmitirCiot(ADataSet, ADatasetPagamentos);
                 }));
}

std::string TAilogCiotApiV3::RetificarCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet,
                                           const std::string& AJson) {
  return Executa(AAmbiente, "/api/ciot/v3/retificar",
                 Requisicao(AJson, [&] { return JsonExemploRetificarCiot(ADataSet); }));
}

std::string TAilogCiotApiV3::EncerrarCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet,
                                          const std::string& AJson) {
  return Executa(AAmbiente, "/api/ciot/v3/encerrar",
                 Requisicao(AJson, [&] { return JsonExemploEncerrarCiot(ADataSet); }));
}

std::string TAilogCiotApiV3::CancelarCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet,
                                          const std::string& AJson) {
  return Executa(AAmbiente, "/api/ciot/v3/cancelar",
                 Requisicao(AJson, [&] { return JsonExemploCancelarCiot(ADataSet); }));
}

std::string TAilogCiotApiV3::ConsultarCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet,
                                           const std::string& AJson) {
  return Executa(AAmbiente, "/api/ciot/v3/consultar",
                 Requisicao(AJson, [&] { return JsonExemploConsultarCiot(ADataSet); }));
}

std::string TAilogCiotApiV3::ConsultarSituacaoTransportador(TAilogAmbiente AAmbiente,
                                                            DataSet& ADataSet,
                                                            const std::string& AJson) {
  return Executa(AAmbiente, "/api/ciot/v3/transportador/consultar", Requisicao(AJson, [&] {
                   return JsonExemploConsultarSituacaoTransportador(ADataSet);
                 }));
}

std::string TAilogCiotApiV3::ConsultarFrotaTransportador(TAilogAmbiente AAmbiente,
                                                         DataSet& ADataSet,
                                                         const std::string& AJson) {
  // Unlike the other actions, this one leaves UltimoJsonEnvio as it was, though its request and
  // reply are still written to the files.
  return Executa(AAmbiente, "/api/ciot/v3/transportador/frota/consultar",
                 Requisicao(AJson, [&] { return JsonExemploConsultarFrotaTransportador(ADataSet); }),
                 /*registraUltimoEnvio=*/false);
}

std::string TAilogCiotApiV3::ExecutaSQLEmitirCIOTAiLog(DataSet& aQuery, const std::string& no_lan) {
  // On success aQuery is left on the operation row the builders read.
  return ExecutaConsulta(aQuery, kSqlOperacao, "xnolan", no_lan,
                         "Operacao de transporte " + no_lan + " nao encontrada!");
}

std::string TAilogCiotApiV3::ExecutaSQLFormasPagamentoCIOT(DataSet& aQuery, const std::string& cod_reg) {
  return ExecutaConsulta(aQuery, kSqlPagamentos, "xcod_reg", cod_reg,
                         "Pagamento da Operação de transporte " + cod_reg + " não encontrado!");
}

void TAilogCiotApiV3::GravarRetornoCIOT(const std::string& AJson, platform::db::Table& ATabela,
                                        const std::string& situac) {
  const Json resposta = LeJsonLimitado(AJson);
  // Checked before Edit, so an array, a plain value or unparseable text raises without touching
  // the row.
  if (!resposta.is_object()) throw platform::Exception("JSON invalido");

  ATabela.Edit();
  // Any exception after Edit cancels the edit and is rethrown, so the row is never left half
  // written in edit mode.
  try {
    if (resposta.contains("idOperacaoTransporte"))
      GravaTextoSeExistir(ATabela, "COD_CIOT", TextoDe(resposta["idOperacaoTransporte"]));
    if (resposta.contains("protocolo")) {
      // The protocol column follows the action: "C" goes to PROT_CAN, "E" to PROT_ENC and anything
      // else, such as "A", to PROTOCOLO. SITUAC is written only when a protocol came back.
      const std::string coluna = situac == "C" ? "PROT_CAN" : situac == "E" ? "PROT_ENC" : "PROTOCOLO";
      GravaTextoSeExistir(ATabela, coluna, TextoDe(resposta["protocolo"]));
      GravaTextoSeExistir(ATabela, "SITUAC", situac);
    }
    if (resposta.contains("dataHoraEmissao"))
      GravaTextoSeExistir(ATabela, "DT_EMISSAO", PrimeirosCaracteres(TextoDe(resposta["dataHoraEmissao"]), 10));

    std::string mensagem;
    // A string or numeric mensagem wins. Otherwise the first element of a non-empty mensagens
    // array is used, as JSON text if it isn't a string.
    if (resposta.contains("mensagem") &&
        (resposta["mensagem"].is_string() || resposta["mensagem"].is_number())) {
      mensagem = TextoDe(resposta["mensagem"]);
    } else if (resposta.contains("mensagens") && resposta["mensagens"].is_array() &&
               !resposta["mensagens"].empty()) {
      mensagem = TextoDe(resposta["mensagens"][0]);
    }
    // status, when present, fills STATUS even if there is a message; the message is used only in
    // its absence, and an empty one writes nothing.
    if (resposta.contains("status")) {
      GravaTextoSeExistir(ATabela, "STATUS", TextoDe(resposta["status"]));
    } else if (!mensagem.empty()) {
      GravaTextoSeExistir(ATabela, "STATUS", mensagem);
    }
    ATabela.Post();
  } catch (...) {
    ATabela.Cancel();
    throw;
  }
}

std::string TAilogCiotApiV3::FormatarJSON(const std::string& AJson) {
  const Json json = LeJsonLimitado(AJson);
  // Text that LeJsonLimitado marks as discarded comes back unchanged, so non-JSON replies are
  // shown as received.
  if (json.is_discarded()) return AJson;
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string TAilogCiotApiV3::FormatarMensagensJson(const std::string& AJson) {
  Json json = LeJsonLimitado(AJson);
  if (!json.is_object()) return AJson;
  // Only a non-empty mensagem array is touched. Its first entry gets a line break before each
  // ".Rejeição:" and moves to the end. ["a.Rejeição: x", "b"] becomes ["b", "a.\r\nRejeição: x"],
  // and the dump writes the break as the escape \r\n.
  if (json.contains("mensagem") && json["mensagem"].is_array() && !json["mensagem"].empty()) {
    Json& mensagens = json["mensagem"];
    std::string primeira = TextoDe(mensagens[0]);
    platform::ReplaceAll(primeira, ".Rejeição:", ".\r\nRejeição:");
    mensagens.erase(mensagens.begin());
    mensagens.push_back(primeira);
  }
  return json.dump(4, ' ', false, Json::error_handler_t::replace);
}

std::string TAilogCiotApiV3::FormataValor(platform::Money aValor) {
  // Goes through a double with two decimals, so 1234.5 becomes "1234.50".
  return platform::FormatFixed(aValor.ToDouble(), 2, '.');
}

}  // namespace quenlo
