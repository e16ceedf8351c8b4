#pragma once
// The endorsement result of a run, filled by the endorsement routines and
// stored into the CT-e or MDF-e row by the data module.
#include <string>

#include "platform/text/money.h"

namespace quenlo {

struct TAVERBACAO {
  std::string PROTOCOLO;
  std::string DATA_HORA;
  std::string CHANCELA_DATA_HORA;
  std::string TIPO_DOC;
  std::string NO_AVERBACAO;
  std::string CNPJ_SEGURADORA;
  std::string NOME_SEGURADORA;
  std::string NO_APOLICE;
  platform::Money VR_AVERBADO;
  std::string RAMO_AVERBADO;
  std::string TIPO_MOV;
  std::string TIPO_DDR;
};

}  // namespace quenlo
