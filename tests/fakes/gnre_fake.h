#pragma once
// Replies of a fake national GNRE service: the SOAP 1.2 envelopes of the
// batch reception, batch result and state configuration operations, and a
// FakeServer scripted at their paths.
#include <string>
#include <vector>

#include "tests/fakes/fake_server.h"

namespace quenlo::testing {

inline constexpr const char* kGnrePathRecepcao = "/gnreWS/services/GnreLoteRecepcao";
inline constexpr const char* kGnrePathResultado = "/gnreWS/services/GnreResultadoLote";
inline constexpr const char* kGnrePathConfigUF = "/gnreWS/services/GnreConfigUF";

// A SOAP 1.2 envelope whose body holds `elemento` (in the operation's
// namespace) wrapping `conteudo`.
std::string GnreEnvelope(const std::string& operacao, const std::string& elemento,
                         const std::string& conteudo);

// The reception reply ("processarResponse") with a status and a receipt.
std::string GnreReciboLote(int codigo, const std::string& descricao, const std::string& recibo,
                           int tempoEstimadoProc);

// The result reply ("gnreRespostaMsg"); `resultado` is the content of the
// result element: layout-1 lines, or layout-2.00 `ns1:guia` elements (then
// `versao200`).
std::string GnreResultadoLote(int codigo, const std::string& descricao, const std::string& recibo,
                              const std::string& resultado, bool versao200);

// The state configuration reply ("gnreRespostaMsg") holding `configUf`.
std::string GnreConfigUF(const std::string& configUf);

// An endpoint list pointing both GNRE sections at `baseUrl` (a fake server).
std::string GnreListaEnderecos(const std::string& baseUrl);

}  // namespace quenlo::testing
