#pragma once
// The namespace of the published GNRE schemas: the default namespace of every
// GNRE message and the base of the GNRE service namespaces.

namespace quenlo {

inline constexpr const char* kNamespaceGNRE = "http://www.gnre.pe.gov.br";

}  // namespace quenlo
