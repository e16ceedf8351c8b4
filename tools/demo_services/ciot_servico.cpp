// The CIOT freight-payment APIs: Ailog (JSON, access token in "chaveAcesso")
// and ANTT (JSON, client certificate demanded).
#include <nlohmann/json.hpp>

#include <string>

#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"
#include "tools/demo_services/servicos.h"
#include "tools/demo_services/servidor_demo.h"

namespace quenlo::demo {
namespace {

using Json = nlohmann::ordered_json;
// Content type of every reply Responder writes, success and refusal alike.
constexpr const char* kTipoJson = "application/json; charset=utf-8";
// Fixed issue moment shared by the Ailog emission and the ANTT declaration, so repeated runs get
// identical answers.
constexpr std::string_view kDataHoraEmissao = "02/06/2025 10:00:00";

// Sets status and serialized body together; every handler below finishes through this call,
// directly or through Objeto.
void Responder(httplib::Response& resposta, int status, const Json& corpo) {
  resposta.status = status;
  resposta.set_content(corpo.dump(), kTipoJson);
}

// The request as a JSON object; answers 400 and returns nothing otherwise.
std::optional<Json> Objeto(const httplib::Request& pedido, httplib::Response& resposta,
                           const Json& recusa) {
  // Exceptions are off, so malformed or empty text yields a discarded value instead of throwing;
  // that value, and any valid array, number or string, fails is_object and gets the 400 with the
  // caller's refusal body.
  Json corpo = Json::parse(pedido.body, nullptr, false);
  if (corpo.is_object()) return corpo;
  Responder(resposta, 400, recusa);
  return std::nullopt;
}

// Reads a member as text: absent gives an empty string, a string is returned as is, anything else
// is serialized, so {"documento": 123} gives "123".
std::string Texto(const Json& objeto, const char* membro) {
  if (!objeto.contains(membro)) return {};
  const Json& valor = objeto[membro];
  return valor.is_string() ? valor.get<std::string>() : valor.dump();
}

// ---- Ailog ------------------------------------------------------------------

using AcaoAilog = Json (*)(const Json& pedido);

Json AilogEmitir(const Json&) {
  // Ignores the request: every accepted emission gets the same CIOT and protocol from the catalog.
  return Json{{"idOperacaoTransporte", kAilogCiot},
              {"protocolo", kAilogProtocolo},
              {"dataHoraEmissao", kDataHoraEmissao},
              {"status", "EMITIDO"},
              {"mensagem", "CIOT emitido com sucesso"}};
}
Json AilogConsultar(const Json& pedido) {
  // Echoes the id the caller sent, empty when absent, and always reports it as issued.
  return Json{{"idOperacaoTransporte", Texto(pedido, "idOperacaoTransporte")},
              {"status", "EMITIDO"},
              {"mensagem", "Operacao de transporte encontrada"}};
}
Json AilogRetificar(const Json& pedido) {
  return Json{{"idOperacaoTransporte", Texto(pedido, "idOperacaoTransporte")},
              {"mensagem", "Operacao de transporte retificada"}};
}
Json AilogEncerrar(const Json& pedido) {
  return Json{{"idOperacaoTransporte", Texto(pedido, "idOperacaoTransporte")},
              {"protocolo", kAilogProtocoloEncerramento},
              {"status", "ENCERRADO"},
              {"mensagem", "Operacao de transporte encerrada"}};
}
Json AilogCancelar(const Json& pedido) {
  return Json{{"idOperacaoTransporte", Texto(pedido, "idOperacaoTransporte")},
              {"protocolo", kAilogProtocoloCancelamento},
              {"status", "CANCELADO"},
              {"mensagem", "Operacao de transporte cancelada"}};
}
Json AilogTransportador(const Json& pedido) {
  // Every document is reported regular with an active RNTRC, whatever it holds.
  return Json{{"documento", Texto(pedido, "documento")},
              {"rntrcAtivo", true},
              {"situacao", "REGULAR"},
              {"mensagem", "Transportador em situacao regular"}};
}
Json AilogFrota(const Json& pedido) {
  Json placas = Json::array();
  // A missing or non-array "placas" answers an empty list; each plate is echoed as text,
  // non-strings serialized, and marked regular.
  if (pedido.contains("placas") && pedido["placas"].is_array())
    for (const auto& placa : pedido["placas"])
      placas.push_back(Json{{"placa", placa.is_string() ? placa.get<std::string>() : placa.dump()},
                            {"situacao", "REGULAR"}});
  return Json{{"placas", placas}, {"mensagem", "Frota consultada"}};
}

void RegistrarAilog(httplib::Server& servidor) {
  // Path suffix and handler pairs; the loop below builds one POST route per entry, all behind the
  // same token check.
  static constexpr std::pair<const char*, AcaoAilog> kAcoes[] = {
      {"/api/ciot/v3/emitir", AilogEmitir},
      {"/api/ciot/v3/retificar", AilogRetificar},
      {"/api/ciot/v3/encerrar", AilogEncerrar},
      {"/api/ciot/v3/cancelar", AilogCancelar},
      {"/api/ciot/v3/consultar", AilogConsultar},
      {"/api/ciot/v3/transportador/consultar", AilogTransportador},
      {"/api/ciot/v3/transportador/frota/consultar", AilogFrota},
  };
  for (const auto& [caminho, acao] : kAcoes) {
    // The route is the Ailog base plus the suffix; the init-capture copies the function pointer
    // out of the structured binding, which a C++17 lambda cannot capture directly.
    servidor.Post(std::string(kBaseAilog) + caminho,
                  [acao = acao](const httplib::Request& pedido, httplib::Response& resposta) {
                    // The token is checked before the body, so a wrong or absent header answers
                    // 401 even when the JSON is also invalid.
                    if (pedido.get_header_value("chaveAcesso") != kAilogToken) {
                      Responder(resposta, 401, Json{{"mensagens", {"Chave de acesso invalida"}}});
                      return;
                    }
                    const auto corpo =
                        Objeto(pedido, resposta, Json{{"mensagens", {"JSON invalido"}}});
                    // When corpo is empty, Objeto has already written the 400 reply.
                    if (corpo) Responder(resposta, 200, acao(*corpo));
                  });
  }
}

// ---- ANTT -------------------------------------------------------------------

using AcaoAntt = Json (*)(const Json& pedido);

Json AnttDeclarar(const Json& pedido) {
  // The declaration keeps the operation id the caller sent and adds the catalog protocol and the
  // fixed issue moment.
  return Json{{"Codigo", "110"},
              {"Mensagem", "Operacao de transporte declarada com sucesso"},
              {"IdOperacaoTransporte", Texto(pedido, "IdOperacaoTransporte")},
              {"Protocolo", kAnttProtocolo},
              {"dataHoraEmissao", kDataHoraEmissao}};
}
Json AnttConsultar(const Json& pedido) {
  // The id is read from "CodigoIdentificacaoOperacao" but answered under "IdOperacaoTransporte".
  return Json{{"Codigo", "200"},
              {"Mensagem", "CIOT encontrado"},
              {"IdOperacaoTransporte", Texto(pedido, "CodigoIdentificacaoOperacao")}};
}
// Cancel and close ignore the request and differ only in message and protocol; both answer Codigo
// "111".
Json AnttCancelar(const Json&) {
  return Json{{"Codigo", "111"},
              {"Mensagem", "Operacao de transporte cancelada"},
              {"Protocolo", kAnttProtocoloCancelamento}};
}
Json AnttEncerrar(const Json&) {
  return Json{{"Codigo", "111"},
              {"Mensagem", "Operacao de transporte encerrada"},
              {"Protocolo", kAnttProtocoloEncerramento}};
}
Json AnttTransportador(const Json& pedido) {
  return Json{{"Codigo", "200"},
              {"Mensagem", "Transportador em situacao regular"},
              {"CpfCnpjTransportador", Texto(pedido, "CpfCnpjTransportador")},
              {"RNTRCAtivo", true}};
}
Json AnttFrota(const Json& pedido) {
  // "Placas" is echoed exactly as sent, of any JSON type; only its absence becomes an empty array.
  return Json{{"Codigo", "200"},
              {"Mensagem", "Frota consultada"},
              {"Placas", pedido.contains("Placas") ? pedido["Placas"] : Json::array()}};
}

void RegistrarAntt(httplib::Server& servidor) {
  // Same scheme as the Ailog table, under the ANTT base; there is no token, the client certificate
  // is the gate.
  static constexpr std::pair<const char*, AcaoAntt> kAcoes[] = {
      {"/DeclaracaoOperacaoTransporte", AnttDeclarar},
      {"/ConsultarCIOTGerado", AnttConsultar},
      {"/CancelamentoOperacaoTransporte", AnttCancelar},
      {"/EncerramentoOperacaoTransporte", AnttEncerrar},
      {"/ConsultarSituacaoTransportador", AnttTransportador},
      {"/ConsultarFrotaTransportador", AnttFrota},
  };
  for (const auto& [caminho, acao] : kAcoes) {
    servidor.Post(std::string(kBaseAntt) + caminho,
                  [acao = acao](const httplib::Request& pedido, httplib::Response& resposta) {
                    // Without an accepted client certificate the handler stops before reading the
                    // body.
                    if (!ExigeCertificadoCliente(pedido, resposta)) return;
                    // ANTT refusals use their own shape, Codigo "999", instead of Ailog's message
                    // list.
                    const auto corpo = Objeto(pedido, resposta,
                                              Json{{"Codigo", "999"}, {"Mensagem", "Requisicao invalida"}});
                    if (corpo) Responder(resposta, 200, acao(*corpo));
                  });
  }
}

}  // namespace

void RegistrarCiot(httplib::Server& servidor) {
  // Both sets go on one server; their bases differ, so no route is registered twice.
  RegistrarAilog(servidor);
  RegistrarAntt(servidor);
}

}  // namespace quenlo::demo
