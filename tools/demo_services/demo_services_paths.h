#pragma once
// Where the demo services answer. The program listens on one HTTPS port (every
// service but the product pictures) and one plain HTTP port (the pictures);
// each constant is the text to append to "https://127.0.0.1:<port>" or
// "http://127.0.0.1:<port>" to get what the program's configuration expects:
//
//   - the endpoint-list override files (FiscGNREServicos.ini, FiscGTINServicos.ini,
//     FiscANeServicos.ini beside the executable) take full service URLs:
//       https base + kCaminhoGnreRecepcao, ...
//   - QuenloREST.ini (section "REST") takes base addresses to which the clients
//     append their own paths ("/api/ciot/v3/emitir", "/api/gtin/<GTIN>", ...):
//       AilogProducao / AilogHomologacao   = https base + kBaseAilog
//       AnttProducao / AnttHomologacao     = https base + kBaseAntt
//       ClassTrib                          = https base + kBaseClassTrib
//       PortoSeguroPortal                  = https base + kBasePortoSeguroPortal
//       ImagensProdutos                    = http base + kBaseImagensProdutos
//
// The paths copy the real services' own paths, so only the host changes.
#include <string_view>

namespace quenlo::demo {

// GNRE (client certificate demanded): SOAP 1.2, sections [GNRE_PE_P]/[GNRE_PE_H]
// keys GnreRecepcao_*, GnreRetRecepcao_*, GnreConsultaConfigUF_*.
inline constexpr std::string_view kCaminhoGnreRecepcao = "/gnreWS/services/GnreLoteRecepcao";
inline constexpr std::string_view kCaminhoGnreResultado = "/gnreWS/services/GnreResultadoLote";
inline constexpr std::string_view kCaminhoGnreConfigUF = "/gnreWS/services/GnreConfigUF";

// GTIN consult (client certificate demanded): SOAP 1.2, sections
// [GTIN_SVRS_P]/[GTIN_SVRS_H] key GTINConsulta_1.00.
inline constexpr std::string_view kCaminhoGtinConsulta = "/ws/ccgConsGTIN/ccgConsGTIN.asmx";

// Endorsement (no client certificate; the insurers authenticate by the
// message): sections [ATM], [ELT], [PortoSeguro] keys ProEnviar/HomEnviar.
inline constexpr std::string_view kCaminhoAtm = "/20/index.soap";
inline constexpr std::string_view kCaminhoElt = "/ELTAverbaService/ELTAverbaService.svc";
inline constexpr std::string_view kCaminhoPortoSeguro = "/php/conn.php";

// Porto Seguro portal (operation 3): the client appends "/php/conn.php", the
// same path as the [PortoSeguro] endpoint above.
inline constexpr std::string_view kBasePortoSeguroPortal = "";

// CIOT: Ailog (token in the "chaveAcesso" header) and ANTT (client
// certificate demanded).
inline constexpr std::string_view kBaseAilog = "/AilogBankService";
inline constexpr std::string_view kBaseAntt = "/pefServices/api";

// Tax-classification table (client certificate demanded); the client appends
// "/api/v1/consultas/classTrib".
inline constexpr std::string_view kBaseClassTrib = "";

// Product pictures, on the plain HTTP port; the client appends "/api/gtin/<GTIN>".
inline constexpr std::string_view kBaseImagensProdutos = "";

}  // namespace quenlo::demo
