/*
 * Converts the GNRE enumerations to and from their text or numeric forms. Layouts and guide kinds
 * go through pairs of parallel arrays handed to the shared conversion templates, so entry i of a
 * text array stands for entry i of its enum array. Schemas and versions use switches, each with a
 * fallback after it for a value outside the enum's named cases.
 */
#include "services/gnre/gnre_conversao.h"

#include <array>

#include "dfe/enum_conversion.h"

namespace quenlo {

namespace {

// Parallel to kLayOuts. Reordering one array without the other would swap service names between
// layouts.
constexpr std::array<std::string_view, 3> kServicos = {"GNRERecepcao", "GNRERetRecepcao",
                                                       "GNREConsultaConfigUF"};
constexpr std::array<TLayOutGNRE, 3> kLayOuts = {LayGNRERecepcao, LayGNRERetRecepcao,
                                                 LayGNREConsultaConfigUF};

// These are the tipoGnre codes of layout 2.00: tgSimples is "0", tgMultiplosDoc "1" and
// tgMultiplasReceitas "2".
constexpr std::array<std::string_view, 3> kTiposTexto = {"0", "1", "2"};
constexpr std::array<TTipoGNRE, 3> kTipos = {tgSimples, tgMultiplosDoc, tgMultiplasReceitas};

}  // namespace

std::string LayOutToServico(TLayOutGNRE layOut) {
  return EnumeradoParaTexto<TLayOutGNRE>(layOut, kServicos, kLayOuts);
}

TLayOutGNRE ServicoToLayOut(bool& ok, std::string_view servico) {
  return TextoParaEnumerado<TLayOutGNRE>(ok, servico, kServicos, kLayOuts);
}

TSchemaGNRE LayOutToSchema(TLayOutGNRE layOut) {
  // No layout maps to schprocGNRE.
  switch (layOut) {
    case LayGNRERecepcao: return schGNRE;
    case LayGNRERetRecepcao: return schretGNRE;
    case LayGNREConsultaConfigUF: return schconsReciGNRE;
  }
  // Reached only by a value outside the three named layouts, such as one cast from an integer.
  return schErro;
}

std::string SchemaGNREToStr(TSchemaGNRE schema) {
  switch (schema) {
    case schErro: return "Erro";
    case schGNRE: return "GNRE";
    case schretGNRE: return "retGNRE";
    case schprocGNRE: return "procGNRE";
    case schconsReciGNRE: return "consReciGNRE";
  }
  return {};
}

double VersaoGNREToDbl(TVersaoGNRE versao) {
  switch (versao) {
    case ve100: return 1.0;
    case ve200: return 2.0;
  }
  return 0;
}

std::string TipoGNREToStr(TTipoGNRE tipo) {
  return EnumeradoParaTexto<TTipoGNRE>(tipo, kTiposTexto, kTipos);
}

TTipoGNRE StrToTipoGNRE(bool& ok, std::string_view codigo) {
  return TextoParaEnumerado<TTipoGNRE>(ok, codigo, kTiposTexto, kTipos);
}

}  // namespace quenlo
