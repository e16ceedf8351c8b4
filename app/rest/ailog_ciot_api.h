#pragma once
// Client of the Ailog CIOT REST API, version 3. Builds the JSON request of
// each action from the ERP rows of one transport operation (SOPTRANS with the
// carrier in SIMOTOR, contracting party and recipient in CLIENTES, payments
// in SOPTPAG), posts it with the access token, logs request and reply to
// files and writes what the reply says back into the SOPTRANS row.
//
// Every method is static: what a call needs beyond its arguments lives in the
// unit state below, which the CIOT operation sets just before each call.
#include <string>
#include <string_view>

#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/text/money.h"

namespace quenlo {

enum class TAilogAmbiente { aaHomologacao = 0, aaProducao = 1 };

// Placeholder the token starts with; it is no valid token.
inline constexpr std::string_view kTokenCiotNaoInformado = "INFORME_O_TOKEN_DE_ACESSO_CIOT";

// Unit state (one copy per process).
extern std::string TokenCIOT;           // sent in the header "chaveAcesso"
extern std::string ArquivoEnvioJson;    // file that receives the next request text
extern std::string ArquivoRetornoJson;  // file that receives the next (formatted) reply
extern std::string UltimoJsonEnvio;     // last request sent (not by the fleet consult)

class TAilogCiotApiV3 {
 public:
  using DataSet = platform::db::Query;

  // Actions: post AJson, or the request built from the rows when AJson is
  // empty, and return the formatted reply whatever its HTTP status. Failures
  // of the log files and of the transport raise.
  static std::string EmitirCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet,
                                DataSet& ADatasetPagamentos, const std::string& AJson);
  static std::string RetificarCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet, const std::string& AJson);
  static std::string EncerrarCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet, const std::string& AJson);
  static std::string CancelarCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet, const std::string& AJson);
  static std::string ConsultarCiot(TAilogAmbiente AAmbiente, DataSet& ADataSet, const std::string& AJson);
  static std::string ConsultarSituacaoTransportador(TAilogAmbiente AAmbiente, DataSet& ADataSet,
                                                    const std::string& AJson);
  static std::string ConsultarFrotaTransportador(TAilogAmbiente AAmbiente, DataSet& ADataSet,
                                                 const std::string& AJson);

  // Request builders (pretty-printed, indentation 2, characters outside
  // printable ASCII escaped as \u sequences).
  static std::string JsonExemploEmitirCiot(DataSet& ADataSet, DataSet& ADatasetPagamentos);
  static std::string JsonExemploRetificarCiot(DataSet& ADataSet);
  static std::string JsonExemploEncerrarCiot(DataSet& ADataSet);
  static std::string JsonExemploCancelarCiot(DataSet& ADataSet);
  static std::string JsonExemploConsultarCiot(DataSet& ADataSet);
  static std::string JsonExemploConsultarSituacaoTransportador(DataSet& ADataSet);
  static std::string JsonExemploConsultarFrotaTransportador(DataSet& ADataSet);

  // Run the operation / payment query on aQuery; an error text, empty on success.
  static std::string ExecutaSQLEmitirCIOTAiLog(DataSet& aQuery, const std::string& no_lan);
  static std::string ExecutaSQLFormasPagamentoCIOT(DataSet& aQuery, const std::string& cod_reg);

  // Stores a reply in the SOPTRANS row ATabela is positioned on; situac is
  // "A" (emitted), "E" (closed) or "C" (cancelled). Raises platform::Exception
  // "JSON invalido" when the reply is no JSON object (the row is untouched).
  static void GravarRetornoCIOT(const std::string& AJson, platform::db::Table& ATabela,
                                const std::string& situac);

  // The text pretty-printed with indentation 2; unchanged when it doesn't parse.
  static std::string FormatarJSON(const std::string& AJson);
  // The reply prepared for display (indentation 4), see the .cpp.
  static std::string FormatarMensagensJson(const std::string& AJson);
  // "0.00" with '.' and no thousands separator.
  static std::string FormataValor(platform::Money aValor);

  // Base URL of the environment (QuenloREST.ini may replace the defaults).
  static std::string UrlBase(TAilogAmbiente AAmbiente);
};

}  // namespace quenlo
