#pragma once
// Enumerations of the GTIN consult component and their text conversions.
// The version and schema enumerations are scoped: other families use the
// same value names (ve100, schErro).
#include <string>

namespace quenlo {

enum TStatusFiscGTIN { stGTINIdle, stGTINConsulta, stGTINEnvioWebService };

enum class TVersaoGTIN { ve100 };

enum class TSchemaGTIN { schErro, schconsGTIN };

enum TLayOutGTIN { LayGTINConsulta };

// "GTINConsulta".
std::string LayOutGTINToServico(TLayOutGTIN layout);
// The layout of a service text; any other text raises EFiscGTINException
// "Valor string inválido para TLayOutGTIN: " + text.
TLayOutGTIN ServicoToLayOutGTIN(const std::string& servico);
TSchemaGTIN LayOutGTINToSchema(TLayOutGTIN layout);
// The enumeration name without "sch": "consGTIN", "Erro".
std::string SchemaGTINToStr(TSchemaGTIN schema);
// 1.00.
double VersaoGTINToDbl(TVersaoGTIN versao);

}  // namespace quenlo
