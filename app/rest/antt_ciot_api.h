#pragma once
// Client of the ANTT CIOT REST API. Builds each request from the ERP rows of
// one transport operation (SOPTRANS with SIMOTOR, CLIENTES and SOPTPAG) or of
// one transporter (SIESTTRA), posts it with the company's client certificate
// (a PFX file, or a certificate of the system store chosen by serial number)
// and writes what the reply says into the SOPTRANS row. An operation without
// a CIOT number gets one from the external generator (gerador_ciot.h).
//
// Every method is static; the unit state below is set by the CIOT operation
// just before each call.
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/text/money.h"

namespace quenlo {

enum class TAnttAmbiente { aaHomologacao = 0, aaProducao = 1 };

// What the request methods return, instead of sending, for a request that is
// not valid JSON.
inline constexpr std::string_view kAnttJsonInvalido = "Json Inválido\r";

// Unit state (one copy per process).
extern std::string AnttArquivoEnvioJson;    // file for the next logged request
extern std::string AnttArquivoRetornoJson;  // file for the next logged (formatted) reply
extern std::string AnttUltimoJsonEnvio;     // last request sent
extern std::string AnttCnpjInteressado;     // CPF/CNPJ of the interested party (the emitter)
extern std::string AnttCaminhoWrapper;      // generator program ("" = default place)
extern std::string AnttCaminhoDllGerador;   // generator library ("" = default place)
// The certificate serial wanted by the request under way on this thread.
extern thread_local std::string AnttCertSerialThread;

// Base URLs (QuenloREST.ini may replace the defaults).
std::string AnttUrlProducao();
std::string AnttUrlHomologacao();

class TAnttCiotApi {
 public:
  using DataSet = platform::db::Query;

  // Requests: AJson, or the request built from the rows when AJson is empty.
  // The client certificate comes from APfxPath (opened with APfxPassword)
  // or, without a PFX, from the store certificate whose serial matches
  // ACertSerial. Return the formatted reply whatever its HTTP status, or
  // kAnttJsonInvalido for a request that is no JSON (nothing is sent).
  static std::string DeclaracaoOperacaoTransporte(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                  DataSet& ADataSetformas, const std::string& AJson,
                                                  const std::string& APfxPath,
                                                  const std::string& APfxPassword,
                                                  const std::string& ACertSerial);
  static std::string ConsultarCIOTGerado(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                         const std::string& AJson, const std::string& APfxPath,
                                         const std::string& APfxPassword, const std::string& ACertSerial);
  static std::string CancelamentoOperacaoTransporte(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                    const std::string& AJson, const std::string& APfxPath,
                                                    const std::string& APfxPassword,
                                                    const std::string& ACertSerial);
  static std::string EncerramentoOperacaoTransporte(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                    const std::string& AJson, const std::string& APfxPath,
                                                    const std::string& APfxPassword,
                                                    const std::string& ACertSerial);
  // Transporter consults (ADataSet = SIESTTRA row): not logged to files.
  static std::string ConsultarSituacaoTransportador(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                    const std::string& AJson, const std::string& APfxPath,
                                                    const std::string& APfxPassword,
                                                    const std::string& ACertSerial);
  static std::string ConsultarFrotaTransportador(TAnttAmbiente AAmbiente, DataSet& ADataSet,
                                                 const std::string& AJson, const std::string& APfxPath,
                                                 const std::string& APfxPassword,
                                                 const std::string& ACertSerial);

  // Request builders (line-built text, CR LF line ends).
  static std::string JsonExemploDeclaracaoOperacaoTransporte(DataSet& ADataSet, DataSet& ADataSetformas);
  static std::string JsonExemploConsultarCIOTGerado(DataSet& ADataSet);
  static std::string JsonExemploCancelamentoOperacaoTransporte(DataSet& ADataSet);
  static std::string JsonExemploEncerramentoOperacaoTransporte(DataSet& ADataSet);
  static std::string JsonExemploConsultarSituacaoTransportador(DataSet& ADataSet);
  static std::string JsonExemploConsultarFrotaTransportador(DataSet& ADataSet);

  // Queries: an error text, empty on success.
  static std::string ExecutaSQLEmitirCIOTANTT(DataSet& aQuery, const std::string& no_lan);
  static std::string ExecutaSQLFormasPagamentoCIOTANTT(DataSet& aQuery, const std::string& cod_reg);
  static std::string ExecutaSQLTransportador(DataSet& aQuery, const std::string& codigo_Tra);

  // Stores a reply in the SOPTRANS row; raises platform::Exception
  // "JSON inválido" for a reply that is no JSON object.
  static void GravarRetornoCIOT(const std::string& AJson, platform::db::Table& ATabela,
                                const std::string& situac);

  // "0.00" with '.' and no thousands separator.
  static std::string FormataValor(platform::Money AValor);

  // The client-certificate choice: the index of the first offered serial that
  // matches AnttCertSerialThread (upper-cased, letters and digits only), or -1.
  static int SelecionaCertificado(const std::vector<std::string>& seriaisOferecidos);
};

}  // namespace quenlo
