#pragma once
// Enumerations of the GNRE service and their text conversions. The ordinal
// order is what configuration INI files store (VersaoDF).
#include <string>
#include <string_view>

namespace quenlo {

enum TStatusFiscGNRE {
  stGNREIdle,
  stGNRERecepcao,
  stGNRERetRecepcao,
  stGNREConsulta,
  stGNREConsultaConfigUF,
  stGNREEmail,
  stEnvioWebService
};

enum TLayOutGNRE { LayGNRERecepcao, LayGNRERetRecepcao, LayGNREConsultaConfigUF };

enum TVersaoGNRE { ve100, ve200 };

enum TSchemaGNRE { schErro, schGNRE, schretGNRE, schprocGNRE, schconsReciGNRE };

enum TTipoGNRE { tgSimples, tgMultiplosDoc, tgMultiplasReceitas };

// "GNRERecepcao", "GNRERetRecepcao", "GNREConsultaConfigUF"; "" for a value
// without a row.
std::string LayOutToServico(TLayOutGNRE layOut);
// The layout of a service name (compared without case); no match gives
// LayGNRERecepcao with ok false.
TLayOutGNRE ServicoToLayOut(bool& ok, std::string_view servico);
// Recepcao -> schGNRE, RetRecepcao -> schretGNRE, ConsultaConfigUF ->
// schconsReciGNRE, anything else schErro.
TSchemaGNRE LayOutToSchema(TLayOutGNRE layOut);
// The value's name without "sch": "Erro", "GNRE", "retGNRE", ...
std::string SchemaGNREToStr(TSchemaGNRE schema);
// ve100 1.0, ve200 2.0, anything else 0.
double VersaoGNREToDbl(TVersaoGNRE versao);
// "0", "1", "2".
std::string TipoGNREToStr(TTipoGNRE tipo);
// "0", "1", "2" to the three kinds; anything else tgSimples with ok false.
TTipoGNRE StrToTipoGNRE(bool& ok, std::string_view codigo);

}  // namespace quenlo
