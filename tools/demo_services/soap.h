#pragma once
// SOAP envelopes of the demo services' replies.
#include <string>
#include <string_view>

namespace quenlo::demo {

inline constexpr std::string_view kTipoSoap12 = "application/soap+xml; charset=utf-8";
inline constexpr std::string_view kTipoSoap11 = "text/xml; charset=utf-8";

// A SOAP 1.2 envelope whose Body holds `corpo`.
std::string EnvelopeSoap12(std::string_view corpo);
// A SOAP 1.1 envelope whose Body holds `corpo`.
std::string EnvelopeSoap11(std::string_view corpo);
// A SOAP 1.2 Fault (sender's fault) with this reason, for requests the service cannot read.
std::string FalhaSoap12(std::string_view motivo);
// A SOAP 1.1 Fault (client's fault) with this reason.
std::string FalhaSoap11(std::string_view motivo);

}  // namespace quenlo::demo
