#pragma once
// The twelve cargo types of a CIOT operation, in the order whose position
// (1 to 12) is the ANTT code; the names are what the Ailog API takes.
#include <array>
#include <string_view>

namespace quenlo {

inline constexpr std::array<std::string_view, 12> kTiposCargaCiot = {
    "GRANEL_SOLIDO",
    "GRANEL_LIQUIDO",
    "FRIGORIFICADA_OU_AQUECIDA",
    "CONTEINERIZADA",
    "CARGA_GERAL",
    "NEOGRANEL",
    "PERIGOSA_GRANEL_SOLIDO",
    "PERIGOSA_GRANEL_LIQUIDO",
    "PERIGOSA_FRIGORIFICADA_OU_AQUECIDA",
    "PERIGOSA_CONTEINERIZADA",
    "PERIGOSA_CARGA_GERAL",
    "CARGA_GRANEL_PRESSURIZADA",
};

}  // namespace quenlo
